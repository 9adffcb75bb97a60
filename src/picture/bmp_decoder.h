#pragma once

#include "picture/picture.h"
#include "util/byte_string.h"
#include "util/refusal.h"

namespace titleimport {

// Any Windows or OS/2 bitmap a paint program writes, to colours. Unlike the title bitmap
// reader, which takes only what the game's tools took, this one reads every common layout:
// 1, 4 and 8 bits with a palette (a number past its end shows black), 16 and 32 bits with any
// contiguous bit fields (alpha ignored), 24 bits; RLE8 and RLE4; OS/2 1.x and Windows headers
// of 40, 52, 56, 108 and 124 bytes; rows stored either way up. Data after the pixels is ignored.
// A file that is not a bitmap is refused by what it is: "a PNG image, not a BMP bitmap".
//
// In steps, in the order the file is read: the headers, the palette or the masks, the pixel
// data's size, the pixels.

// Whether the file starts as a bitmap does ("BM").
bool sniff_bmp(const ByteString& file);

// The headers, the palette or the masks, and (uncompressed) the pixel data's size, checked:
// what decode would read, without a pixel.
Read<PictureFacts> describe_bmp(const ByteString& file, const DecodeOptions& options = {});

// The picture, its uncompressed rows read where they lie in `file`, which it keeps; run-length
// pixels are decoded once, a colour number a pixel, and the file let go.
Read<Picture> decode_bmp(ByteString file, const DecodeOptions& options = {});

// Every row to `sink`, read from `file`.
Read<PictureFacts> decode_bmp(const ByteString& file, const DecodeOptions& options, RowSink& sink);

}  // namespace titleimport
