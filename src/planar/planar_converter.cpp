#include "planar/planar_converter.h"

#include <cstring>

namespace titleimport {

void convert_groups(const std::uint8_t* input, std::size_t group_count, std::uint8_t* plane0,
                    std::uint8_t* plane1, std::uint8_t* plane2, std::uint8_t* plane3) {
    std::uint8_t* planes[4] = {plane0, plane1, plane2, plane3};
    for (std::size_t group = 0; group < group_count; ++group) {
        const std::uint8_t* in = input + 4 * group;
        for (int plane = 0; plane < 4; ++plane) {
            unsigned byte = 0;
            for (int pixel = 0; pixel < 8; ++pixel) {
                unsigned colour = (in[pixel / 2] >> (pixel % 2 == 0 ? 4 : 0)) & 0xF;
                byte |= ((colour >> plane) & 1u) << (7 - pixel);
            }
            planes[plane][group] = static_cast<std::uint8_t>(byte);
        }
    }
}

void convert_to_planes(WorkArea& work, std::int16_t plane_count, std::int16_t flags) {
    if (plane_count != 4) return;
    if (flags & reset_planes) {
        for (ByteString& plane : work.planes) plane.release();
    }

    const ByteString& input = work.pixel_rows;
    const std::size_t whole_groups = input.size() / 4;
    const std::size_t left_over = input.size() % 4;
    const std::size_t groups = whole_groups + (left_over != 0);
    std::uint8_t* out[4];
    for (int plane = 0; plane < 4; ++plane) {
        out[plane] = work.planes[plane].append_uninitialised(groups);
    }
    convert_groups(input.data(), whole_groups, out[0], out[1], out[2], out[3]);
    if (left_over != 0) {
        // The last group is completed with zero pixels.
        std::uint8_t last[4] = {};
        std::memcpy(last, input.data() + 4 * whole_groups, left_over);
        convert_groups(last, 1, out[0] + whole_groups, out[1] + whole_groups, out[2] + whole_groups,
                       out[3] + whole_groups);
    }

    if (flags & pad_planes) {
        const std::int64_t length = static_cast<std::int64_t>(work.planes[2].size());
        if (length < work.plane_size) {
            for (ByteString& plane : work.planes) {
                plane.append_zeros(static_cast<std::size_t>(work.plane_size - length));
            }
        }
    }
}

}  // namespace titleimport
