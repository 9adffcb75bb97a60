#pragma once

#include "picture/picture.h"
#include "util/byte_string.h"
#include "util/refusal.h"

namespace titleimport {

// The first frame of a GIF (87a or 89a), placed on its logical screen.
//
// - The frame's colour table (its own, else the global one) becomes the palette; a frame with
//   neither reads its numbers as greys, as other readers do.
// - The screen outside the frame is the background colour, or black when the frame has a
//   transparent colour (that part of the screen is then see-through, as viewers show it).
//   Transparent pixels are black: colour 0 of the screen they are composited over.
// - A frame reaching past the screen widens the screen to hold it.
// - The picture stays indexed when the black or background colour it needs is in the palette
//   or can be added to it (fewer than 256 entries); else it is true colour.
// - The LZW data must fill the frame: a frame cut short is refused, whatever it holds. A whole
//   frame is read whether or not its end code, block terminator or trailer follow.
// - Memory: the frame is held as its data decodes, so a small file claiming a large frame
//   holds no more than it really decodes; the screen may be larger than its frame by at most
//   2^24 pixels.

// Whether the file starts with a GIF signature ("GIF87a" or "GIF89a").
bool sniff_gif(const ByteString& file);
// The header, the colour tables and the first frame's descriptor: the facts, no pixel.
Read<PictureFacts> describe_gif(const ByteString& file, const DecodeOptions& options = {});
// Every row of the first frame on its screen to `sink`.
Read<PictureFacts> decode_gif(const ByteString& file, const DecodeOptions& options, RowSink& sink);
// The picture, held.
Read<Picture> decode_gif(const ByteString& file, const DecodeOptions& options = {});

}  // namespace titleimport
