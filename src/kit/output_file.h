#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "kit/kit.h"
#include "util/refusal.h"

namespace titleimport {

// Writes `pieces`, one after another, as the file `output` the archive writer's way: whole or
// not at all, never over an existing file unless `force`, and never over `input` under any of
// its names, unless `in_place` asks for exactly that (output is then input). Or why it did not.
Read<Done> write_output(const Kit& kit, const std::string& input, const std::string& output,
                        bool force, std::span<const std::span<const std::uint8_t>> pieces,
                        bool in_place = false);

// Whether a file name ends in ".png", in any case.
bool ends_in_png(const std::string& name);

}  // namespace titleimport
