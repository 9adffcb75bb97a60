#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bitmap/palette_match.h"
#include "picture/picture.h"
#include "util/byte_string.h"

namespace titleimport {

// A header field of a bitmap titleimport takes that it reads its own way, or not at all, as the
// game's tools did: there the kit's stricter decoder may refuse what the import reads.
struct ImportOddity {
    enum class Kind {
        no_signature,          // it does not begin with "BM": the import does not read it
        odd_info_header,       // value: the info header's size, one no Windows bitmap has
        planes,                // value: the planes field, not 1: the import does not read it
        bits_field,            // value: the bits field, above 255: the import reads its low byte
        negative_compression,  // value: the compression field, below 0: taken as uncompressed
        no_palette,            // the pixels start right after the header: the numbers as they are
    };
    Kind kind = Kind::no_signature;
    std::int64_t value = 0;

    bool operator==(const ImportOddity&) const = default;
};

// What titleimport makes of a bitmap, found by running its own checks muted in memory: whether
// it takes it, the error screen's code when it does not, and the lines it would write to
// standard error (its advice, in its own words).
struct ImportVerdict {
    bool taken = false;
    std::int16_t code = 0;
    std::string advice;
    // A bitmap it takes: its size and how its palette matched the EGA colours.
    std::int64_t width = 0;
    std::int64_t height = 0;
    PaletteMatch match;
    std::vector<ImportOddity> oddities;
    // Its info header is one a Windows bitmap has, so that its palette is where the import
    // reads it (else the entries read may be any bytes).
    bool palette_where_expected = true;
};

struct ImportReading {
    ImportVerdict verdict;
    // A bitmap it takes: the colour numbers it puts into the archive (after the palette match),
    // top row first. Each number's palette entry is the colour the file paints it, or the EGA
    // colour of that number where the match renumbered the pixels or the file lists none.
    Picture picture;
};

// The bitmap `file`, named `name`, as the import reads it.
ImportReading read_as_the_import_does(const std::string& name, const ByteString& file);

// The verdict alone, the import's checks run on `file` itself, which is handed back whether
// the import takes it or not: a copy would cost as much as reading the file.
ImportVerdict check_as_the_import_does(const std::string& name, ByteString& file);

}  // namespace titleimport
