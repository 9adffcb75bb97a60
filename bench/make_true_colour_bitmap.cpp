// Writes a 24-bit bitmap for timing `titlekit fix`: `make_true_colour_bitmap KIND WIDTH HEIGHT
// OUT.BMP`. KIND "photo" is smooth colour gradients with a little noise, as a photo or a scan
// has (hundreds of thousands of colours, neighbours alike); "noise" is random bytes, every pixel
// its own colour, the worst case for a colour cache. The same output on every run.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void put32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint8_t clamp(double value) {
    return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 || (std::strcmp(argv[1], "photo") != 0 && std::strcmp(argv[1], "noise") != 0)) {
        std::fprintf(stderr, "usage: make_true_colour_bitmap photo|noise WIDTH HEIGHT OUT.BMP\n");
        return 2;
    }
    const bool photo = std::strcmp(argv[1], "photo") == 0;
    const long width = std::strtol(argv[2], nullptr, 10);
    const long height = std::strtol(argv[3], nullptr, 10);
    if (width < 1 || height < 1 || width > 65535 || height > 65535) return 2;
    const std::size_t row_bytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    std::uint8_t header[54] = {'B', 'M'};
    put32(header + 2,
          static_cast<std::uint32_t>(54 + row_bytes * static_cast<std::size_t>(height)));
    put32(header + 10, 54);
    put32(header + 14, 40);
    put32(header + 18, static_cast<std::uint32_t>(width));
    put32(header + 22, static_cast<std::uint32_t>(height));
    header[26] = 1;
    header[28] = 24;
    put32(header + 34, static_cast<std::uint32_t>(row_bytes * static_cast<std::size_t>(height)));
    std::FILE* out = std::fopen(argv[4], "wb");
    if (out == nullptr || std::fwrite(header, 1, sizeof header, out) != sizeof header) return 1;

    // Gradients as sums of a term in x and a term in y, so each is a table lookup.
    std::vector<double> red_x(static_cast<std::size_t>(width)), green_x(red_x), blue_x(red_x);
    for (long x = 0; x < width; ++x) {
        red_x[static_cast<std::size_t>(x)] = 60 * std::sin(x / 310.0);
        green_x[static_cast<std::size_t>(x)] = 60 * std::cos(x / 170.0);
        blue_x[static_cast<std::size_t>(x)] = 50 * std::sin(x / 90.0 + 1);
    }
    std::uint64_t state = 0x9E3779B97F4A7C15;
    std::vector<std::uint8_t> row(row_bytes, 0);
    for (long y = 0; y < height; ++y) {
        const double red_y = 128 + 60 * std::cos(y / 240.0);
        const double green_y = 128 + 60 * std::sin(y / 410.0);
        const double blue_y = 128 + 60 * std::cos(y / 130.0 + 2);
        for (long x = 0; x < width; ++x) {
            state = state * 6364136223846793005 + 1442695040888963407;
            const std::uint8_t* noise = reinterpret_cast<const std::uint8_t*>(&state);
            std::uint8_t* p = row.data() + 3 * x;
            if (!photo) {
                p[0] = noise[5], p[1] = noise[6], p[2] = noise[7];
                continue;
            }
            const std::size_t i = static_cast<std::size_t>(x);
            p[0] = clamp(blue_y + blue_x[i] + (noise[5] & 7) - 3.5);
            p[1] = clamp(green_y + green_x[i] + (noise[6] & 7) - 3.5);
            p[2] = clamp(red_y + red_x[i] + (noise[7] & 7) - 3.5);
        }
        if (std::fwrite(row.data(), 1, row_bytes, out) != row_bytes) return 1;
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
