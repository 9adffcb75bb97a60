#pragma once

#include "picture/picture.h"
#include "util/byte_string.h"
#include "util/refusal.h"

namespace titleimport {

// A PCX picture, as the DOS paint programs wrote them: 1, 2, 4 or 8 bits in one plane, 1 bit in
// 2 to 4 planes (EGA's 16 colours), 8 bits in three planes (24-bit colour) or four (the fourth,
// alpha, composited over black); run-length encoded (encoding 1) or stored (0).
//
// - Palettes: the 16-colour one in the header; for 8 bits, the 256-colour one after a 0x0C at
//   769 bytes from the end (without it the numbers are read as greys). A 1-bit picture whose two
//   header entries are the same colour (writers often leave them zero) is black and white. A
//   version 3 file (ZSoft's "without palette") whose entries are all black gets the standard EGA
//   colours; with others it is read by them, as Pillow and pcxtoppm read it.
// - Runs continue across row and plane ends, as the format's writers let them; a run past the
//   last row is cut at the picture's end. Rows of any byte count (odd ones too) are taken; the
//   bytes past the picture's width are ignored.
// - The data must fill every row: a file cut short is refused. The data is counted before the
//   picture is allocated, so memory is bounded by what the file holds.

// Whether the file starts as the ZSoft programs' PCX files do, stored or run-length encoded.
bool sniff_pcx(const ByteString& file);
// The header and the palette: the facts, no pixel.
Read<PictureFacts> describe_pcx(const ByteString& file, const DecodeOptions& options = {});
// Every row to `sink`, as it is decoded.
Read<PictureFacts> decode_pcx(const ByteString& file, const DecodeOptions& options, RowSink& sink);
// The picture, held.
Read<Picture> decode_pcx(const ByteString& file, const DecodeOptions& options = {});

}  // namespace titleimport
