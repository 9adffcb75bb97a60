#pragma once

#include "picture/picture.h"
#include "util/byte_string.h"
#include "util/refusal.h"

namespace titleimport {

// Any WebP, through libwebp: lossy and lossless, with or without alpha, still or animated.
// - Colours as libwebp decodes them (its YUV to RGB conversion and upsampling: the same pixels
//   as dwebp's), alpha composited over black in one rounding, as every other format's. An ICC
//   profile is not applied.
// - An animation gives the frame DecodeOptions::frame asks for (the first by default), composed
//   on the canvas as libwebp's animation decoder composes it (as Pillow and browsers show it:
//   the background colour left transparent, so black here); the facts count its frames.
// - The EXIF chunk's orientation turns the picture upright, as for JPEG and PNG.
// - A still picture is decoded at libwebp's reduced scale when the caller needs no more (the
//   same 1/2, 1/4 and 1/8 as a JPEG's), through libwebp's own resampler.
// - The canvas's size is checked against the limits before anything is allocated; libwebp's
//   failures are refusals with codes, and it prints nothing.

// Whether the file is a RIFF container of type WEBP.
bool sniff_webp(const ByteString& file);
// The container's chunks and the first frame's header: the facts, no pixel.
Read<PictureFacts> describe_webp(const ByteString& file, const DecodeOptions& options = {});
// Every row to `sink`.
Read<PictureFacts> decode_webp(const ByteString& file, const DecodeOptions& options, RowSink& sink);
// The picture, held.
Read<Picture> decode_webp(const ByteString& file, const DecodeOptions& options = {});

}  // namespace titleimport
