#include "colour/pixel_packing.h"

namespace titleimport {

std::vector<Rgb> grey_ramp(unsigned count) {
    std::vector<Rgb> palette;
    palette.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        const auto grey = static_cast<std::uint8_t>(count < 2 ? 0 : i * 255 / (count - 1));
        palette.push_back({grey, grey, grey});
    }
    return palette;
}

}  // namespace titleimport
