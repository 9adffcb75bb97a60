#pragma once

#include "picture/picture.h"
#include "util/byte_string.h"
#include "util/refusal.h"

namespace titleimport {

// An IFF picture as Amiga and DOS paint programs save it (.LBM, .IFF), ByteRun1 or uncompressed:
// FORM ILBM of every standard kind, or FORM PBM (a byte a pixel, as DOS paint programs save).
//
// - 1 to 8 bit planes are colour numbers; the CMAP is the palette (a number past its end shows
//   black); without one the numbers are read as greys from black to white.
// - Extra Half-Brite (6 planes): numbers 32 to 63 are 0 to 31 at half brightness.
// - HAM (hold-and-modify) of 3 to 8 planes, HAM6 and HAM8 among them: true colour, each pixel a
//   base colour or the last one with one part changed.
// - HAM and Extra Half-Brite are read from the CAMG's mode; without a CAMG, six planes over a
//   CMAP of 16 colours are HAM and over 32 Extra Half-Brite, as Amiga paint programs left them.
// - 24 planes are true colour (8 each of red, green and blue), 32 planes add 8 of alpha, over
//   black; a DCOL chunk's direct colour of 1 to 8 bits each is scaled to 8.
// - A mask plane is passed over, and a transparent colour (masking 2, or lasso, 3) is shown as
//   its colour, as ilbmtoppm shows them: the picture is whole.
// - Bytes after the FORM chunk are ignored; a FORM cut short is refused.
// - Memory: the BODY is counted whole first, then one row of planes is unpacked at a time.
// - The chunk walk, the BMHD and the BODY's layout are the ILBM reader's, which export uses too.

// Whether the file starts with a FORM of type ILBM or PBM.
bool sniff_lbm(const ByteString& file);
// The chunk walk, the BMHD, the display mode and the CMAP: the facts, no pixel.
Read<PictureFacts> describe_lbm(const ByteString& file, const DecodeOptions& options = {});
// Every row to `sink`, as the BODY holds it.
Read<PictureFacts> decode_lbm(const ByteString& file, const DecodeOptions& options, RowSink& sink);
// The picture, held.
Read<Picture> decode_lbm(const ByteString& file, const DecodeOptions& options = {});

}  // namespace titleimport
