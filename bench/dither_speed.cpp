// ns per pixel of the none rule and of diffusion on an 8192 x 8192 photo-like picture made in
// memory (smooth colour fields plus grain), the kernels alone: dither_speed [SIDE [MODE]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "colour/dither.h"

using namespace titleimport;

// Times dither_picture on a square picture made in memory, so that neither file reading nor
// decoding counts. The picture is built once from smooth ramps plus grain, then each mode runs
// over it once and overwrites the same number array.
int main(int argc, char** argv) {
    const std::int64_t side = argc > 1 ? std::atoll(argv[1]) : 8192;
    std::vector<std::uint32_t> colours(std::size_t(side * side));
    std::uint32_t state = 1;
    for (std::int64_t y = 0; y < side; ++y) {
        for (std::int64_t x = 0; x < side; ++x) {
            // A xorshift generator: the state must not start at 0, where it would stay. The fixed
            // start gives the same grain in each run.
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            // The low four bits, 0 to 15, become -8 to 7. All three channels of a pixel get the
            // same grain.
            const int grain = int(state & 15) - 8;
            auto channel = [&](std::int64_t value) {
                return std::uint32_t(std::clamp<std::int64_t>(value + grain, 0, 255));
            };
            // At side 8192, x = 4096 gives red 127 before grain. Blue rises by 1 every 7 steps of
            // x + y and falls back to 0 after 1792, which puts hard edges among the smooth fields.
            colours[std::size_t(y * side + x)] = channel(x * 255 / side) << 16 |
                                                 channel(y * 255 / side) << 8 |
                                                 channel(((x + y) / 7) % 256);
        }
    }
    const ColourRows rows{side, side, [&](std::int64_t y, std::uint32_t* out) {
                              std::copy_n(colours.data() + y * side, side, out);
                          }};
    std::vector<std::uint8_t> numbers(colours.size());
    std::vector<DitherMode> modes = {DitherMode::none, DitherMode::diffusion, DitherMode::pattern};
    // An unknown mode name is timed as none.
    if (argc > 2) modes = {parse_dither_mode(argv[2]).value_or(DitherMode::none)};
    for (DitherMode mode : modes) {
        const auto start = std::chrono::steady_clock::now();
        dither_picture(rows, {mode, default_diffusion_strength}, numbers.data());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-10s %6.2f ns/pixel\n", std::string(dither_mode_name(mode)).c_str(),
                    seconds * 1e9 / double(colours.size()));
    }
}
