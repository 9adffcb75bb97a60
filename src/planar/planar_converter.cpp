#include "planar/planar_converter.h"

#include <bit>
#include <cstring>

namespace titleimport {

namespace {

// Exchanges the bits at positions p and p + shift for every p in `mask`.
[[gnu::always_inline]] inline std::uint64_t delta_swap(std::uint64_t x, std::uint64_t mask,
                                                       int shift) {
    std::uint64_t t = ((x >> shift) ^ x) & mask;
    return x ^ t ^ (t << shift);
}

[[gnu::always_inline]] inline std::uint64_t load_le64(const std::uint8_t* p) {
    std::uint64_t value = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&value, p, 8);
    } else {
        for (int i = 0; i < 8; ++i) value |= std::uint64_t{p[i]} << (8 * i);
    }
    return value;
}

[[gnu::always_inline]] inline void store_le32(std::uint8_t* p, std::uint64_t value) {
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint32_t low = static_cast<std::uint32_t>(value);
        std::memcpy(p, &low, 4);
    } else {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Two groups (8 input bytes, 16 pixels, read little-endian) as one 64-bit bit transpose.
//
// In the word, colour bit k of pixel 2i + h (h = 1 for the low nibble) of byte i sits at bit
// 8i + 4(1 - h) + k. Four exchanges of index bits (two of them also inverting the bits they
// exchange) move it to 16(3 - k) + 8(i / 4) + 7 - (pixel within its group): 16-bit lane 3 - k
// then holds plane k's two bytes, the leftmost pixel in bit 7 of each.
[[gnu::always_inline]] inline std::uint64_t transpose_two_groups(std::uint64_t x) {
    x = delta_swap(x, 0x0A0A0A0A0A0A0A0A, 3);      // index bits 0 and 2
    x = delta_swap(x, 0x0033003300330033, 10);     // 1 and 3, inverted
    x = delta_swap(x, 0x00000F0F00000F0F, 20);     // 2 and 4, inverted
    return delta_swap(x, 0x00000000FF00FF00, 24);  // 3 and 5
}

// Four groups at a time, so each plane gets 4 bytes a step. Plain shifts and masks on
// independent words: the compiler vectorises the loop for whatever the target has.
[[gnu::always_inline]] inline std::size_t convert_group_quads(const std::uint8_t* __restrict input,
                                                              std::size_t group_count,
                                                              std::uint8_t* __restrict plane0,
                                                              std::uint8_t* __restrict plane1,
                                                              std::uint8_t* __restrict plane2,
                                                              std::uint8_t* __restrict plane3) {
    const std::size_t quads = group_count / 4;
    for (std::size_t q = 0; q < quads; ++q) {
        const std::uint64_t first = transpose_two_groups(load_le64(input + 16 * q));
        const std::uint64_t second = transpose_two_groups(load_le64(input + 16 * q + 8));
        // Lanes 0 and 2 (planes 3 and 1) of both words, then lanes 1 and 3 (planes 2 and 0).
        const std::uint64_t even_lanes =
            (first & 0x0000FFFF0000FFFF) | (second & 0x0000FFFF0000FFFF) << 16;
        const std::uint64_t odd_lanes =
            (first >> 16 & 0x0000FFFF0000FFFF) | (second & 0xFFFF0000FFFF0000);
        store_le32(plane3 + 4 * q, even_lanes);
        store_le32(plane1 + 4 * q, even_lanes >> 32);
        store_le32(plane2 + 4 * q, odd_lanes);
        store_le32(plane0 + 4 * q, odd_lanes >> 32);
    }
    return 4 * quads;
}

std::size_t convert_group_quads_portable(const std::uint8_t* input, std::size_t group_count,
                                         std::uint8_t* plane0, std::uint8_t* plane1,
                                         std::uint8_t* plane2, std::uint8_t* plane3) {
    return convert_group_quads(input, group_count, plane0, plane1, plane2, plane3);
}

#if TITLEIMPORT_AVX2_KERNELS
[[gnu::target("avx2")]] std::size_t convert_group_quads_avx2(
    const std::uint8_t* input, std::size_t group_count, std::uint8_t* plane0, std::uint8_t* plane1,
    std::uint8_t* plane2, std::uint8_t* plane3) {
    return convert_group_quads(input, group_count, plane0, plane1, plane2, plane3);
}
#endif

}  // namespace

void convert_groups_with([[maybe_unused]] KernelPath path, const std::uint8_t* input,
                         std::size_t group_count, std::uint8_t* plane0, std::uint8_t* plane1,
                         std::uint8_t* plane2, std::uint8_t* plane3) {
    std::size_t done = 0;
#if TITLEIMPORT_AVX2_KERNELS
    if (path == KernelPath::avx2 && kernel_path_available(KernelPath::avx2)) {
        done = convert_group_quads_avx2(input, group_count, plane0, plane1, plane2, plane3);
    }
#endif
    if (done == 0) {
        done = convert_group_quads_portable(input, group_count, plane0, plane1, plane2, plane3);
    }
    // The last 0 to 3 groups go through the same transpose beside zero groups.
    if (done < group_count) {
        const std::size_t left = group_count - done;
        std::uint8_t in[16] = {};
        std::memcpy(in, input + 4 * done, 4 * left);
        std::uint8_t out[4][4];
        convert_group_quads_portable(in, 4, out[0], out[1], out[2], out[3]);
        std::memcpy(plane0 + done, out[0], left);
        std::memcpy(plane1 + done, out[1], left);
        std::memcpy(plane2 + done, out[2], left);
        std::memcpy(plane3 + done, out[3], left);
    }
}

void convert_groups(const std::uint8_t* input, std::size_t group_count, std::uint8_t* plane0,
                    std::uint8_t* plane1, std::uint8_t* plane2, std::uint8_t* plane3) {
    convert_groups_with(best_kernel_path(), input, group_count, plane0, plane1, plane2, plane3);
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
        out[plane] = work.planes[plane].append_to_fill(groups);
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
