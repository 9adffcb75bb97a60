#pragma once

#include <string_view>

#include "picture/picture.h"
#include "util/byte_string.h"
#include "util/refusal.h"

namespace titleimport {

// Any picture titlekit reads, by what its first bytes say it is; the name is never asked.

PictureFormat sniff_picture_format(const ByteString& file);

// The format's own name, a value in refusals ("no frame 2 in this PNG"): "PNG", "JPEG",
// "IFF PBM"; the kit says them in sentences.
std::string_view picture_format_name(PictureFormat format);

// The header only, by the decoder of the format its content shows: the facts, no pixel.
Read<PictureFacts> describe_picture(const ByteString& file, const DecodeOptions& options = {});

// Every row to `sink`, by the decoder of the format its content shows.
Read<PictureFacts> decode_picture(const ByteString& file, const DecodeOptions& options,
                                  RowSink& sink);

// The file decoded: a bitmap's rows read where they lie in the file, which the picture keeps;
// any other picture held.
Read<Picture> read_picture(ByteString file, const DecodeOptions& options = {});

}  // namespace titleimport
