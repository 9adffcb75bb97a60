#pragma once

#include "picture/picture.h"
#include "util/byte_string.h"
#include "util/refusal.h"

namespace titleimport {

// A frame of a GIF (87a or 89a), placed on its logical screen: the first, or the one
// DecodeOptions::frame asks for, composed as viewers compose it.
//
// - The frame's colour table (its own, else the global one) becomes the palette; a frame with
//   neither reads its numbers as greys, as other readers do.
// - The screen outside the frame is the background colour, or black when the frame has a
//   transparent colour (that part of the screen is then see-through, as viewers show it).
//   Transparent pixels are black: colour 0 of the screen they are composited over.
// - A frame reaching past the screen widens the screen to hold it.
// - Frames: every frame is counted (PictureFacts::frames) by walking the blocks, without decoding
//   them. A later frame is drawn over the frames before it as their disposal methods leave the
//   screen: 0 and 1 keep a frame, 2 clears its place to see-through (black, as ImageMagick and
//   the browsers clear it), 3 puts back what was under it; its own transparent pixels leave what
//   is under them. The screen stays colour numbers while the frames' colours fit in 256.
// - The picture stays indexed when the black or background colour it needs is in the palette
//   or can be added to it (fewer than 256 entries); else it is true colour.
// - The LZW data must fill the frame: a frame cut short is refused, whatever it holds. A whole
//   frame is read whether or not its end code, block terminator or trailer follow.
// - Memory: the frame is held as its data decodes, so a small file claiming a large frame
//   holds no more than it really decodes; the screen's rows are made one at a time from it. A
//   later frame is composed on a screen held a byte a pixel (four when its colours do not fit in
//   256). The screen may be larger than its largest frame by at most 2^24 pixels.

// Whether the file starts with a GIF signature ("GIF87a" or "GIF89a").
bool sniff_gif(const ByteString& file);
// The header, the colour tables, the descriptor of the frame asked for, and how many frames
// there are: the facts, no pixel.
Read<PictureFacts> describe_gif(const ByteString& file, const DecodeOptions& options = {});
// Every row of the frame asked for, on its screen, to `sink`.
Read<PictureFacts> decode_gif(const ByteString& file, const DecodeOptions& options, RowSink& sink);
// The picture, held.
Read<Picture> decode_gif(const ByteString& file, const DecodeOptions& options = {});

}  // namespace titleimport
