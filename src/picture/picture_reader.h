#pragma once

#include <string_view>

#include "picture/picture.h"
#include "util/byte_string.h"
#include "util/refusal.h"

namespace titleimport {

enum class PictureFormat { bmp, png, jpeg, gif, pcx, ilbm, pbm, archive, other };

// What the file's first bytes say it is; the name is never asked.
PictureFormat sniff_picture_format(const ByteString& file);

// "PNG", "JPEG", "IFF PBM", "the game's archive", ...
std::string_view picture_format_name(PictureFormat format);

// The file decoded by the decoder of the format its content shows.
Read<Picture> read_picture(ByteString file, const PictureLimits& limits = {});

}  // namespace titleimport
