#pragma once

#include <cstdint>
#include <vector>

#include "support/bitmap_fixture.h"

namespace titleimport::testing {

// The FORM ILBM chunk and the whole ZORIDAZ.CMP for a picture, written field by field straight
// from its pixels (width a multiple of 8), independently of the product's planes and buffers.
Bytes reference_form(std::int32_t width, std::int32_t height,
                     const std::vector<std::uint8_t>& pixels);
Bytes reference_archive(std::int32_t width, std::int32_t height,
                        const std::vector<std::uint8_t>& pixels);

// Decodes the BODY of a FORM chunk back into colour numbers, top row first.
std::vector<std::uint8_t> decode_body(const Bytes& form, std::int32_t width, std::int32_t height);

}  // namespace titleimport::testing
