#pragma once

#include "picture/picture.h"
#include "util/byte_string.h"
#include "util/refusal.h"

namespace titleimport {

// Any 8-bit JPEG, through libjpeg-turbo: baseline, extended, progressive, arithmetic-coded.
// - Greyscale comes out indexed against a 256-entry grey ramp; YCbCr and RGB as colours, with
//   libjpeg's own accurate integer DCT and upsampling (the same pixels as djpeg's defaults).
// - CMYK and YCCK become RGB as ink over white, R = round((255 - C) (255 - K) / 255) and so
//   on, inverted first when an Adobe marker says the file stores 255 - ink (as Photoshop
//   does). No colour profile is applied. Other colour spaces are refused by name.
// - Warnings that change no pixel (bytes between markers, a missing end marker) are read, and
//   kept in the picture's warnings; a warning that pixels are missing or damaged (data cut
//   short, a bad Huffman or arithmetic code, lost restart markers) is a refusal, as is every
//   error. libjpeg prints nothing.
// - The size is checked against the limits before anything is allocated, libjpeg's own
//   memory is capped at 64 MiB + 64 bytes for each byte of the file (a progressive picture
//   keeps all its coefficients) and at most 1000 scans are read. Rows go to the sink as libjpeg
//   makes them.

// Whether the file starts with a JPEG's start-of-image marker.
bool sniff_jpeg(const ByteString& file);
// The markers up to the first scan: the facts, no pixel.
Read<PictureFacts> describe_jpeg(const ByteString& file, const DecodeOptions& options = {});
// Every row to `sink`, as libjpeg makes it.
Read<PictureFacts> decode_jpeg(const ByteString& file, const DecodeOptions& options, RowSink& sink);
// The picture, held.
Read<Picture> decode_jpeg(const ByteString& file, const DecodeOptions& options = {});

}  // namespace titleimport
