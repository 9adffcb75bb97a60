// The helpers whose failure would corrupt an archive silently.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "support/bitmap_fixture.h"
#include "util/byte_string.h"
#include "util/kernel_path.h"
#include "util/little_endian.h"

namespace titleimport {
namespace {

TEST(Encoders, ALengthItsFieldCannotHoldThrowsInsteadOfLosingBits) {
    // The top length the field takes, stored low byte first; 32056 is 0x7D38, hence 38 7D and two
    // zero bytes.
    EXPECT_EQ(testing::hex(testing::bytes_of(encode_length_le32(0x7FFFFFFF))), "FF FF FF 7F");
    EXPECT_EQ(testing::hex(testing::bytes_of(encode_length_le32(32056))), "38 7D 00 00");
    // Cut to 32 bits, 0x100000038 would read back as 56, a believable length; 0x80000000 is one
    // past the accepted top, and -1 is no length.
    for (std::int64_t length :
         {std::int64_t{0x80000000}, std::int64_t{0x100000038}, std::int64_t{-1}}) {
        EXPECT_THROW(encode_length_le32(length), std::length_error) << length;
    }
}

TEST(ByteStrings, GrowthThatWouldWrapAroundIsRefused) {
    constexpr std::size_t most = std::numeric_limits<std::size_t>::max();
    ByteString bytes("abc");
    // Three bytes held plus most - 1 wraps round to 1, a sum that a bare comparison would take for
    // a small size.
    EXPECT_THROW(bytes.append_uninitialised(most - 1), std::length_error);
    EXPECT_THROW(bytes.reserve(most / 2, most / 2), std::length_error);
    EXPECT_EQ(testing::hex(testing::bytes_of(bytes)), "61 62 63") << "the content is kept";
}

TEST(KernelPaths, Avx2IsOfferedExactlyWhereTheProcessorAndSystemRunIt) {
    EXPECT_TRUE(kernel_path_available(KernelPath::portable));
#if TITLEIMPORT_AVX2_KERNELS
    // libgcc's probe, which the programs do without, is the oracle here.
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2") != 0;
#else
    // A build without the kernels must not offer AVX2, even on a processor that has it.
    const bool avx2 = false;
#endif
    EXPECT_EQ(kernel_path_available(KernelPath::avx2), avx2);
    EXPECT_EQ(best_kernel_path(), avx2 ? KernelPath::avx2 : KernelPath::portable);
}

}  // namespace
}  // namespace titleimport
