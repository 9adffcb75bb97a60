/*
 * Has a picture decoded a second time by a Python script run through the shell, and compares that
 * result with the program's own decoding. The script's standard output carries a text line with
 * the width and height, then three bytes a pixel. A run that fails or sends a wrong number of
 * bytes gives nullopt, so a comparison starts from a complete picture.
 */
#include "support/picture_oracle.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace titleimport::testing {

namespace {

std::string hex(std::uint32_t colour) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(colour));
    return text;
}

}  // namespace

// Pillow is looked for in /usr/bin/python3, the interpreter oracle_decode runs, as another Python
// on the path may have other packages.
bool picture_oracle_available() {
    return std::system(
               "command -v pngtopam >/dev/null 2>&1 && /usr/bin/python3 -c 'import PIL' "
               ">/dev/null 2>&1") == 0;
}

std::optional<OraclePicture> oracle_decode(const std::string& kind, const std::string& path) {
    const std::string command = std::string("/usr/bin/python3 '") + PICTURE_ORACLE_SCRIPT + "' " +
                                kind + " '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string output;
    char buffer[65536];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
    // The script's exit status is known once the pipe is closed, so output of a failed run is
    // dropped here.
    if (pclose(pipe) != 0) return std::nullopt;
    const std::size_t end = output.find('\n');
    if (end == std::string::npos) return std::nullopt;
    OraclePicture picture;
    std::istringstream(output.substr(0, end)) >> picture.width >> picture.height;
    const std::size_t pixels = static_cast<std::size_t>(picture.width * picture.height);
    // For "37 23" the newline is at 5, so the output must hold 5 + 1 + 3 * 851 = 2559 bytes.
    if (output.size() != end + 1 + 3 * pixels) return std::nullopt;
    const auto* rgb = reinterpret_cast<const unsigned char*>(output.data() + end + 1);
    picture.colours.resize(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        picture.colours[i] =
            std::uint32_t{rgb[3 * i]} << 16 | std::uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    }
    return picture;
}

std::string first_mismatch(const Picture& ours, const OraclePicture& theirs) {
    if (ours.width() != theirs.width || ours.height() != theirs.height) {
        return "size: ours " + std::to_string(ours.width()) + " x " +
               std::to_string(ours.height()) + ", theirs " + std::to_string(theirs.width) + " x " +
               std::to_string(theirs.height);
    }
    // One row's buffer serves the whole picture, each read_colours call overwriting the row
    // before.
    std::vector<std::uint32_t> row(static_cast<std::size_t>(ours.width()));
    for (std::int64_t y = 0; y < ours.height(); ++y) {
        ours.read_colours(y, row.data());
        for (std::int64_t x = 0; x < ours.width(); ++x) {
            const std::uint32_t want =
                theirs.colours[static_cast<std::size_t>(y * ours.width() + x)];
            if (row[static_cast<std::size_t>(x)] != want) {
                return "at (" + std::to_string(x) + ", " + std::to_string(y) + "): ours " +
                       hex(row[static_cast<std::size_t>(x)]) + ", theirs " + hex(want);
            }
        }
    }
    return "";
}

}  // namespace titleimport::testing
