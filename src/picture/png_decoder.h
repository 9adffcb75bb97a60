#pragma once

#include "picture/picture.h"
#include "util/byte_string.h"
#include "util/refusal.h"

namespace titleimport {

// Any PNG, through libpng: every colour type and bit depth, palettes, tRNS, interlacing.
// - Colour values are taken as stored: gAMA, cHRM, sRGB and iCCP are not applied.
// - 16-bit samples become 8 bits correctly rounded: (v * 255 + 32767) / 65535.
// - Transparency (an alpha channel or tRNS) is composited over black in one rounding:
//   round(colour * alpha * 255 / (largest * largest)), largest being 255 or 65535.
// - Palette PNGs stay indexed: the colour numbers as stored, the palette's entries composited
//   over black by their tRNS alpha (a fully transparent entry becomes black, so the numbers
//   keep their meaning and transparent pixels show black like every other format's).
// - Greyscale PNGs of any depth are indexed too, against a grey ramp of 2, 4, 16 or 256
//   entries; a pixel of the tRNS grey is colour number 0, black.
// - The claimed size is checked against the limits, and against what the file's IDAT chunks
//   can inflate to (deflate yields at most 1032 bytes a byte), before anything is allocated.
// - Rows go to the sink as libpng inflates them; an interlaced picture is held at its stored
//   depth until its last pass.
// - A picture whose pixels all arrived but whose end is missing or damaged is read, with a
//   warning; every other libpng error is a refusal, and libpng prints nothing.

// Whether the file starts with the PNG signature.
bool sniff_png(const ByteString& file);
// The header chunks up to the pixels: the facts, no pixel.
Read<PictureFacts> describe_png(const ByteString& file, const DecodeOptions& options = {});
// Every row to `sink`, as it is inflated.
Read<PictureFacts> decode_png(const ByteString& file, const DecodeOptions& options, RowSink& sink);
// The picture, held.
Read<Picture> decode_png(const ByteString& file, const DecodeOptions& options = {});

}  // namespace titleimport
