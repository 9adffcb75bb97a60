// Draws the bundled example title screen: a 320 x 200, 16-colour bitmap in the standard EGA
// palette. Run as `make_title_picture OUT.BMP`; the output is the same on every run.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Paints a scene into an array of colour numbers, encodes it as an uncompressed 4-bit bitmap and
// writes it out. The painting goes from back to front: sky, stars, moon, mountains, ground, title
// and frame, each covering what lies beneath, so the order of the steps is part of the picture.
// The shapes use only fixed numbers and a fixed seed. The file is built completely in memory
// before the output is opened.
constexpr int width = 320;
constexpr int height = 200;

// EGA colour numbers.
enum Colour : std::uint8_t {
    // The values, 0 for black to 15 for white, are indexes into ega_rgb and are also stored as the
    // pixel values. The order here and in that table must stay the same.
    black,
    blue,
    green,
    cyan,
    red,
    magenta,
    brown,
    light_grey,
    dark_grey,
    light_blue,
    light_green,
    light_cyan,
    light_red,
    light_magenta,
    yellow,
    white
};

// The 16 EGA colours as red, green, blue.
constexpr std::uint8_t ega_rgb[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// 5 x 7 letters for the title.
struct Glyph {
    char letter;
    // Seven strings from top to bottom, each of five characters; '#' marks a set cell. draw_text
    // relies on both sizes.
    const char* rows[7];
};
// Holds just the letters the title uses. A new title needs its missing letters added here.
constexpr Glyph font[] = {
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'I', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
};

using Picture = std::vector<std::uint8_t>;  // colour numbers, top row first

void plot(Picture& picture, int x, int y, std::uint8_t colour) {
    // Clips instead of failing, so shapes may reach over the edges.
    if (x >= 0 && x < width && y >= 0 && y < height) picture[y * width + x] = colour;
}

void draw_text(Picture& picture, const char* text, int left, int top, int scale) {
    for (int index = 0; text[index] != 0; ++index) {
        // A character without a glyph draws nothing but still takes up its place, since the
        // position comes from index.
        for (const Glyph& glyph : font) {
            if (glyph.letter != text[index]) continue;
            for (int row = 0; row < 7; ++row) {
                for (int column = 0; column < 5; ++column) {
                    if (glyph.rows[row][column] != '#') continue;
                    for (int dy = 0; dy < scale; ++dy) {
                        for (int dx = 0; dx < scale; ++dx) {
                            // A letter takes six cells, five for the glyph and one for the gap. At
                            // scale 7 that is 42 pixels, so the title's letters start at x = 34,
                            // 76, 118, 160, 202 and 244.
                            int x = left + index * 6 * scale + column * scale + dx;
                            int y = top + row * scale + dy;
                            // The shadow lies two pixels right and down, a spot the loops reach
                            // later. If the letter covers that spot too, its own colour overwrites
                            // the shadow.
                            plot(picture, x + 2, y + 2, black);  // shadow
                            // At scale 7 the upper three lines of each cell are yellow and the
                            // lower four brown.
                            plot(picture, x, y, dy < scale / 2 ? yellow : brown);
                        }
                    }
                }
            }
        }
    }
}

Picture draw() {
    Picture picture(width * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Night sky, dithered from blue to magenta towards the horizon.
            bool dither = (x + y) % 2 == 0;
            // In the dithered bands, rows 40 to 69 and 100 to 119, the two colours alternate like
            // a chessboard.
            std::uint8_t sky = y < 40    ? black
                               : y < 70  ? (dither ? blue : black)
                               : y < 100 ? blue
                               : y < 120 ? (dither ? magenta : blue)
                                         : magenta;
            picture[y * width + x] = sky;
        }
    }
    // Stars from a fixed linear congruential sequence.
    std::uint32_t seed = 12345;
    for (int star = 0; star < 90; ++star) {
        seed = seed * 1103515245u + 12345u;
        // The shift drops the lowest bits, which repeat after short periods in such a generator.
        // It also leaves 24 bits, so the conversion to int can't turn negative.
        int x = static_cast<int>(seed >> 8) % width;
        seed = seed * 1103515245u + 12345u;
        int y = static_cast<int>(seed >> 8) % 110;
        plot(picture, x, y, star % 3 == 0 ? white : light_grey);
    }
    // A moon.
    for (int y = -18; y <= 18; ++y) {
        for (int x = -18; x <= 18; ++x) {
            // A disc of radius 18 around (262, 38). Its lower right part, where x + y is 8 or
            // more, is light grey as shading.
            if (x * x + y * y <= 18 * 18)
                plot(picture, 262 + x, 38 + y, x + y < 8 ? white : light_grey);
        }
    }
    // Two mountain ranges and the ground.
    for (int x = 0; x < width; ++x) {
        // The far ridge lies between rows 82 and 130 and the near one between 128 and 150; a
        // smaller number is higher up.
        int far =
            120 - static_cast<int>(28 * std::fabs(std::sin(x / 37.0)) + 10 * std::sin(x / 11.0));
        int near = 150 - static_cast<int>(22 * std::fabs(std::sin(x / 53.0 + 1.0)));
        // Each layer is filled down to the bottom edge and the next one paints over it, so far,
        // near and ground must keep this order. The first few rows of a ridge get a lighter edge.
        for (int y = far; y < height; ++y)
            plot(picture, x, y, y < far + 4 ? light_grey : dark_grey);
        for (int y = near; y < height; ++y) plot(picture, x, y, y < near + 3 ? light_green : green);
        for (int y = 178; y < height; ++y)
            plot(picture, x, y, (x / 4 + y) % 5 == 0 ? brown : black);
    }
    draw_text(picture, "ZORIDA", 34, 60, 7);
    // A frame in light cyan and cyan.
    for (int x = 0; x < width; ++x) {
        // Even positions are light cyan and odd ones cyan. At the top and left the light line is
        // therefore the outer one (0), at the bottom and right the inner one (198 and 318).
        for (int edge : {0, 1, height - 2, height - 1})
            plot(picture, x, edge, edge % 2 ? cyan : light_cyan);
    }
    for (int y = 0; y < height; ++y) {
        for (int edge : {0, 1, width - 2, width - 1})
            plot(picture, edge, y, edge % 2 ? cyan : light_cyan);
    }
    return picture;
}

// Appends the lowest bytes of value, low byte first: 320 in 4 bytes becomes 40 01 00 00 in hex.
void put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_title_picture OUT.BMP\n");
        return 2;
    }
    const Picture picture = draw();
    // Two pixels per byte give 160, a multiple of 4 as the format demands, so the rows need no
    // padding. Another width may need some.
    const std::uint32_t row_bytes = width / 2;
    // File header, info header and palette make 118 bytes; with 32000 pixel bytes the file has
    // 32118.
    const std::uint32_t pixel_offset = 14 + 40 + 16 * 4;
    const std::uint32_t pixel_bytes = row_bytes * height;
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put(out, pixel_offset + pixel_bytes, 4);
    put(out, 0, 4);
    put(out, pixel_offset, 4);
    put(out, 40, 4);  // info header
    put(out, width, 4);
    put(out, height, 4);  // positive: bottom row stored first
    put(out, 1, 2);
    put(out, 4, 2);
    put(out, 0, 4);  // no compression
    put(out, pixel_bytes, 4);
    // Horizontal and vertical resolution in pixels per metre.
    put(out, 2835, 4);
    put(out, 2835, 4);
    put(out, 16, 4);
    put(out, 16, 4);
    // The palette stores blue, green, red and a zero byte, the reverse of the order in ega_rgb.
    for (const auto& rgb : ega_rgb) out.insert(out.end(), {rgb[2], rgb[1], rgb[0], 0});
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; x += 2) {
            // The left pixel goes into the high nibble: colours 1 and 14 give 0x1E.
            out.push_back(static_cast<std::uint8_t>(picture[y * width + x] << 4 |
                                                    picture[y * width + x + 1]));
        }
    }
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // fclose writes out what is still buffered, so it can fail even after a full fwrite. It's
    // tested first so that the file is closed in either case.
    if (std::fclose(file) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
