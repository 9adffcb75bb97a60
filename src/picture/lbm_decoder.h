#pragma once

#include "picture/picture.h"
#include "util/byte_string.h"
#include "util/refusal.h"

namespace titleimport {

// An IFF picture as Amiga and DOS paint programs save it (.LBM, .IFF): FORM ILBM of 1 to 8 bit
// planes, or FORM PBM (a byte a pixel, as DOS paint programs save), ByteRun1 or uncompressed.
//
// - The CMAP is the palette (a number past its end shows black); without one the numbers are
//   read as greys from black to white.
// - A mask plane is passed over, and a transparent colour is shown as its colour.
// - HAM and Extra Half-Brite pictures are refused by name: by their CAMG mode, or without one,
//   by six planes over a CMAP of 16 (HAM) or 32 (EHB) colours.
// - Bytes after the FORM chunk are ignored; a FORM cut short is refused.
// - The chunk walk, the BMHD and the BODY are the ILBM reader's, which export uses too.

// Whether the file starts with a FORM of type ILBM or PBM.
bool sniff_lbm(const ByteString& file);
// The chunk walk and the BMHD: the facts, no pixel.
Read<PictureFacts> describe_lbm(const ByteString& file, const DecodeOptions& options = {});
// Every row to `sink`, as the BODY holds it.
Read<PictureFacts> decode_lbm(const ByteString& file, const DecodeOptions& options, RowSink& sink);
// The picture, held.
Read<Picture> decode_lbm(const ByteString& file, const DecodeOptions& options = {});

}  // namespace titleimport
