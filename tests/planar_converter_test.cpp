/*
 * Checks the turning of packed 4-bit pixels into four bit planes, where four input bytes hold
 * eight pixels and give one byte in each plane. Worked groups pin the bit order, further tests pin
 * padding, flags and the plane count, and random inputs are compared with a slow bit-by-bit
 * reference. The last suite skips the work area and calls the kernels directly, one path at a
 * time, with a guard byte behind each plane. The random seeds are fixed, so a failing trial comes
 * back on the next run.
 */
#include "planar/planar_converter.h"

#include <gtest/gtest.h>

#include <random>

#include "support/bitmap_fixture.h"

namespace titleimport {
namespace {

using testing::Bytes;
using testing::hex;

std::string plane_hex(const WorkArea& work, int plane) {
    const ByteString& bytes = work.planes[plane];
    return hex(testing::bytes_of(bytes));
}

WorkArea converted(const Bytes& pixel_rows, std::int32_t plane_size,
                   std::int16_t flags = reset_planes | pad_planes) {
    WorkArea work;
    work.pixel_rows = ByteString(std::span<const std::uint8_t>(pixel_rows));
    work.plane_size = plane_size;
    convert_to_planes(work, 4, flags);
    return work;
}

struct GroupCase {
    Bytes input;
    const char* planes[4];
};

TEST(PlanarConverter, WorkedGroupsGiveTheGameToolsPlaneBytes) {
    // In 12 34 56 78 the pixels are 1 to 8, the high half of each byte first. Plane 0 takes their
    // lowest bits, 1 0 1 0 1 0 1 0, which is AA; plane 3 takes bit 3, set in the last pixel alone,
    // which is 01.
    const GroupCase cases[] = {
        {{0x12, 0x34, 0x56, 0x78}, {"AA", "66", "1E", "01"}},
        {{0xF0, 0x1E, 0xA5, 0x3C}, {"A6", "9A", "95", "99"}},
        {{0x9A, 0xBC}, {"A0", "60", "10", "F0"}},  // the short group reads as zero pixels
    };
    for (const GroupCase& c : cases) {
        WorkArea work = converted(c.input, 1);
        for (int plane = 0; plane < 4; ++plane) {
            EXPECT_EQ(plane_hex(work, plane), c.planes[plane])
                << hex(c.input) << " plane " << plane;
        }
    }
}

TEST(PlanarConverter, PlanesArePaddedToThePlaneSizeButNeverCut) {
    // Six bytes make two groups, the second filled up with zero pixels, so two plane bytes already
    // meet the plane size and no padding follows.
    WorkArea six_bytes = converted({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, 2);
    EXPECT_EQ(plane_hex(six_bytes, 3), "01 F0");

    WorkArea empty = converted({}, 3);
    for (int plane = 0; plane < 4; ++plane) EXPECT_EQ(plane_hex(empty, plane), "00 00 00");

    WorkArea padded = converted({0x12, 0x34, 0x56, 0x78}, 3);
    EXPECT_EQ(plane_hex(padded, 0), "AA 00 00");

    WorkArea longer = converted({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, 1);
    EXPECT_EQ(plane_hex(longer, 0), "AA A0");

    for (std::int32_t size : {0, -5}) EXPECT_TRUE(converted({}, size).planes[1].empty());
}

TEST(PlanarConverter, FlagsChooseResetAndPadding) {
    // Plane size 0 keeps padding out of the first result, so the appended A6 lands directly behind
    // AA.
    WorkArea work = converted({0x12, 0x34, 0x56, 0x78}, 0);
    work.pixel_rows = ByteString(std::string_view("\xF0\x1E\xA5\x3C", 4));
    convert_to_planes(work, 4, 0);  // neither reset nor pad: appends
    EXPECT_EQ(plane_hex(work, 0), "AA A6");
    // Three zero bytes would follow A6 here if padding ran without its flag.
    work.plane_size = 4;
    convert_to_planes(work, 4, reset_planes);  // reset without padding
    EXPECT_EQ(plane_hex(work, 0), "A6");
}

TEST(PlanarConverter, OtherPlaneCountsLeaveThePlanesAlone) {
    WorkArea work = converted({0x12, 0x34, 0x56, 0x78}, 0);
    // The reset flag is set as well, so an unsupported count must be turned away before the planes
    // are emptied, or the 01 would be gone.
    for (std::int16_t count : {0, 1, 3, 5, -4}) {
        convert_to_planes(work, count, reset_planes | pad_planes);
        EXPECT_EQ(plane_hex(work, 3), "01") << count;
    }
}

// A plain bit-by-bit conversion, kept here to check every faster path against.
void reference_convert(const Bytes& input, std::size_t groups, Bytes (&planes)[4]) {
    for (auto& plane : planes) plane.assign(groups, 0);
    for (std::size_t pixel = 0; pixel < 8 * groups; ++pixel) {
        std::uint8_t byte = pixel / 2 < input.size() ? input[pixel / 2] : 0;
        std::uint8_t colour = pixel % 2 == 0 ? byte >> 4 : byte & 15;
        for (int plane = 0; plane < 4; ++plane) {
            // The leftmost pixel of a group goes to the top bit: pixel 0 sets 0x80, pixel 7 sets
            // 0x01.
            if (colour >> plane & 1)
                planes[plane][pixel / 8] |= static_cast<std::uint8_t>(0x80 >> (pixel % 8));
        }
    }
}

TEST(PlanarConverter, MatchesTheReferenceForRandomInputsOfEveryLength) {
    std::mt19937 random(2024);
    for (int trial = 0; trial < 300; ++trial) {
        // Lengths around every alignment a word-wide kernel could get wrong, and some long ones.
        std::size_t length = trial < 200 ? static_cast<std::size_t>(trial)
                                         : static_cast<std::size_t>(random() % 100000);
        Bytes input(length);
        for (auto& byte : input) byte = static_cast<std::uint8_t>(random());
        WorkArea work = converted(input, 0);
        Bytes expected[4];
        // Rounding up counts a short last group as whole: 5 bytes give (5 + 3) / 4 = 2 groups, 0
        // bytes give none.
        reference_convert(input, (length + 3) / 4, expected);
        for (int plane = 0; plane < 4; ++plane) {
            const ByteString& got = work.planes[plane];
            ASSERT_EQ(testing::bytes_of(got), expected[plane])
                << "length " << length << " plane " << plane;
        }
    }
}

}  // namespace
}  // namespace titleimport

namespace titleimport {
namespace {

class PlanarConverterPaths : public ::testing::TestWithParam<KernelPath> {};

TEST_P(PlanarConverterPaths, GiveTheReferenceBytes) {
    const KernelPath path = GetParam();
    if (!kernel_path_available(path)) GTEST_SKIP() << "this processor or system has no AVX2";
    std::mt19937 random(99);
    for (int trial = 0; trial < 200; ++trial) {
        std::size_t groups = trial < 100 ? static_cast<std::size_t>(trial) : random() % 20000;
        testing::Bytes input(4 * groups);
        for (auto& byte : input) byte = static_cast<std::uint8_t>(random());
        testing::Bytes planes[4], expected[4];
        for (auto& plane : planes) plane.assign(groups + 1, 0xEE);  // one guard byte each
        convert_groups_with(path, input.data(), groups, planes[0].data(), planes[1].data(),
                            planes[2].data(), planes[3].data());
        reference_convert(input, groups, expected);
        for (int plane = 0; plane < 4; ++plane) {
            ASSERT_EQ(planes[plane].back(), 0xEE) << "wrote past plane " << plane;
            // The guard goes before the comparison, since the reference planes are exactly
            // `groups` bytes long.
            planes[plane].pop_back();
            ASSERT_EQ(planes[plane], expected[plane]) << groups << " groups, plane " << plane;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, PlanarConverterPaths,
                         ::testing::Values(KernelPath::portable, KernelPath::avx2),
                         [](const auto& info) {
                             return std::string(info.param == KernelPath::avx2 ? "Avx2"
                                                                               : "Portable");
                         });

}  // namespace
}  // namespace titleimport
