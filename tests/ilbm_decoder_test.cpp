/*
 * Builds ILBM pictures in memory, decodes them and compares the outcome with the colour numbers
 * they were built from, or with the exact refusal they must get. Forms come from
 * testing::make_ilbm by way of plan_of; for the failing cases, plain_form and patched then change
 * chosen bytes. A decoded picture is read back through numbers_of, a byte to a pixel, or
 * packed_rows_of, two pixels to a byte. The fixed offsets used below hold only while the writer
 * puts the FORM header, a 20-byte BMHD and the BODY one after another.
 */
#include "formats/ilbm_decoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>

#include "kit/refusal_words.h"
#include "support/bitmap_fixture.h"
#include "support/ilbm_writer.h"
#include "support/reference_archive.h"
#include "support/refusal_check.h"

namespace titleimport {
namespace {

using testing::Bytes;
using testing::IlbmPlan;

// 268435456 pixels, the number that the refusal for too many pixels must quote as its last word.
constexpr std::uint64_t default_limit = std::uint64_t{1} << 28;

Read<IlbmPicture> decode(const Bytes& form, std::uint64_t limit = default_limit) {
    // A picture reads an uncompressed BODY where the file holds it: the files live as long as
    // the tests.
    static std::list<ByteString> files;
    // A list keeps its elements in place as it grows, so a picture from an earlier call still
    // finds its file; a vector could move them.
    const ByteString& file = files.emplace_back(std::span<const std::uint8_t>(form));
    return decode_ilbm(file, 0, file.size(), limit);
}

// Reads row by row into one block with no padding between rows, so the result compares directly
// with the numbers in a plan.
std::vector<std::uint8_t> numbers_of(const IlbmPicture& picture) {
    const std::size_t width = static_cast<std::size_t>(picture.width);
    std::vector<std::uint8_t> numbers(width * static_cast<std::size_t>(picture.height));
    for (std::int64_t y = 0; y < picture.height; ++y) {
        picture.read_numbers(y, numbers.data() + static_cast<std::size_t>(y) * width);
    }
    return numbers;
}

// The rows as read_packed_row gives them, top row first.
std::vector<std::uint8_t> packed_rows_of(const IlbmPicture& picture) {
    // Eight pixels of 4 bits take 4 bytes, and a started group of eight counts whole: width 21
    // gives 28 / 8 = 3 groups, so 12 bytes.
    const std::size_t row_bytes = (static_cast<std::size_t>(picture.width) + 7) / 8 * 4;
    // Rows are read top first, so what the last row writes past its end stays visible in the guard
    // bytes and fails the comparison with packed().
    std::vector<std::uint8_t> packed(row_bytes * static_cast<std::size_t>(picture.height) + 8,
                                     0xEE);  // guard bytes after the last row
    for (std::int64_t y = 0; y < picture.height; ++y) {
        picture.read_packed_row(y, packed.data() + static_cast<std::size_t>(y) * row_bytes);
    }
    return packed;
}

// Numbers two to a byte, each row padded with 0 to a multiple of 8 pixels, then the guard bytes.
std::vector<std::uint8_t> packed(const std::vector<std::uint8_t>& numbers, std::size_t width) {
    // Width 21 becomes 24, the same rounding as in packed_rows_of. The two must agree, or the
    // vectors differ in length.
    const std::size_t padded = (width + 7) / 8 * 8;
    std::vector<std::uint8_t> out;
    for (std::size_t start = 0; start < numbers.size(); start += width) {
        for (std::size_t x = 0; x < padded; x += 2) {
            // The left pixel goes into the high four bits. At width 21 the byte for x = 20 holds
            // pixel 20 and a 0, and the byte for x = 22 is all padding.
            const unsigned left = x < width ? numbers[start + x] : 0;
            const unsigned right = x + 1 < width ? numbers[start + x + 1] : 0;
            out.push_back(static_cast<std::uint8_t>(left << 4 | right));
        }
    }
    // The same count and value as the guard bytes in packed_rows_of, so whole vectors can be
    // compared.
    out.resize(out.size() + 8, 0xEE);
    return out;
}

std::vector<std::uint8_t> random_numbers(std::int32_t width, std::int32_t height, int planes,
                                         std::uint32_t seed) {
    std::vector<std::uint8_t> numbers = testing::random_pixels(width, height, seed);
    // Keeps just the bits that the planes can store: with 3 planes the mask is 7. A larger number
    // could not survive the round trip.
    for (auto& n : numbers) n = static_cast<std::uint8_t>(n & ((1 << planes) - 1));
    return numbers;
}

TEST(IlbmDecoder, ReadsThePictureTitleimportWrites) {
    const std::vector<std::uint8_t> pixels = testing::random_pixels(320, 200, 4);
    const Read<IlbmPicture> read = decode(testing::reference_form(320, 200, pixels));
    ASSERT_TRUE(read) << describe(read.refusal());
    const IlbmPicture& picture = *read;
    EXPECT_EQ(picture.width, 320);
    EXPECT_EQ(picture.height, 200);
    EXPECT_EQ(picture.planes, 4);
    EXPECT_EQ(picture.compression, 0);
    // 320 pixels at one bit each are 40 bytes for one plane's part of a row.
    EXPECT_EQ(picture.row_bytes, 40u);
    EXPECT_EQ(picture.form_length, LengthStyle::game);
    EXPECT_TRUE(picture.skipped_chunks.empty());
    EXPECT_EQ(numbers_of(picture), pixels);
}

struct LayoutCase {
    const char* title;
    IlbmPlan plan;
    // The expected stored length of one plane's row, including the byte that even rows add: 3 for
    // width 21, or 4 with even_rows.
    std::uint64_t row_bytes;
    // GoogleTest finds this by argument lookup and prints the title for a failing case instead of
    // the bytes of the struct.
    friend void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.title; }
};

IlbmPlan plan_of(std::int32_t width, std::int32_t height, std::function<void(IlbmPlan&)> change) {
    IlbmPlan plan;
    plan.width = width;
    plan.height = height;
    // The change must run before the numbers are made, because it may set the plane count that
    // random_numbers masks with. The numbers use the width and height passed in, so a change
    // should leave those two alone.
    change(plan);
    plan.numbers =
        random_numbers(width, height, plan.planes, static_cast<std::uint32_t>(width * 31 + height));
    return plan;
}

class IlbmLayouts : public ::testing::TestWithParam<LayoutCase> {};

// Checks the header fields first, then the pixels by two separate routes. The numbers in the plan
// are the reference for both, so a fault in one row reader shows even when the other is right.
TEST_P(IlbmLayouts, EveryPixelDecodesToItsNumber) {
    const LayoutCase& c = GetParam();
    const Read<IlbmPicture> read = decode(testing::make_ilbm(c.plan));
    ASSERT_TRUE(read) << describe(read.refusal());
    EXPECT_EQ(read->width, c.plan.width);
    EXPECT_EQ(read->height, c.plan.height);
    EXPECT_EQ(read->planes, c.plan.planes);
    EXPECT_EQ(read->row_bytes, c.row_bytes);
    EXPECT_EQ(read->form_length,
              c.plan.game_form_length ? LengthStyle::game : LengthStyle::standard);
    EXPECT_EQ(numbers_of(*read), c.plan.numbers);
    EXPECT_EQ(packed_rows_of(*read),
              packed(c.plan.numbers, static_cast<std::size_t>(c.plan.width)));
}

TEST(IlbmDecoder, BitsPastTheWidthAreNotPixels) {
    // Width 21 fills 3 bytes with 3 bits to spare, hence the mask 0x07. The BODY has 2 * 4 * 3 =
    // 24 bytes, an even length with no pad byte after it, so the form's last byte is a plane row's
    // last byte.
    IlbmPlan plan = plan_of(21, 2, [](IlbmPlan&) {});
    Bytes form = testing::make_ilbm(plan);
    // Set the 3 bits past pixel 20 in the last byte of every plane row (2 rows of 4 planes of 3
    // bytes at the end of the BODY).
    for (std::size_t row = 0; row < 8; ++row) form.at(form.size() - 1 - 3 * row) |= 0x07;
    const Read<IlbmPicture> read = decode(form);
    ASSERT_TRUE(read) << describe(read.refusal());
    EXPECT_EQ(numbers_of(*read), plan.numbers);
    EXPECT_EQ(packed_rows_of(*read), packed(plan.numbers, 21));
}

// The last value of a case is the width in bytes, rounded up, and made even where even_rows is
// set: 24 pixels give 3 or 4, 40 give 5 or 6. Titles become test names, so they must be unique and
// hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Ilbm, IlbmLayouts,
    ::testing::Values(
        LayoutCase{"OddRowsAsTitleimportWritesThem", plan_of(24, 3, [](IlbmPlan&) {}), 3},
        LayoutCase{"EvenRowsAsIffWritersPadThem",
                   plan_of(24, 3, [](IlbmPlan& s) { s.even_rows = true; }), 4},
        LayoutCase{"WidthNotAMultipleOf8", plan_of(21, 2, [](IlbmPlan&) {}), 3},
        LayoutCase{"WidthNotAMultipleOf8EvenRows",
                   plan_of(21, 2, [](IlbmPlan& s) { s.even_rows = true; }), 4},
        LayoutCase{"OnePlane", plan_of(40, 3, [](IlbmPlan& s) { s.planes = 1; }), 5},
        LayoutCase{"TwoPlanes", plan_of(16, 3, [](IlbmPlan& s) { s.planes = 2; }), 2},
        LayoutCase{"ThreePlanesEvenRows",
                   plan_of(8, 5, [](IlbmPlan& s) { s.planes = 3, s.even_rows = true; }), 2},
        LayoutCase{"MaskPlaneIsSkipped", plan_of(16, 4, [](IlbmPlan& s) { s.masking = 1; }), 2},
        LayoutCase{"TransparentColourMasking", plan_of(16, 4, [](IlbmPlan& s) { s.masking = 2; }),
                   2},
        LayoutCase{"ByteRun1EvenRows",
                   plan_of(40, 6, [](IlbmPlan& s) { s.compression = 1, s.even_rows = true; }), 6},
        LayoutCase{"ByteRun1OddRows", plan_of(40, 6, [](IlbmPlan& s) { s.compression = 1; }), 5},
        LayoutCase{"ByteRun1WithMask",
                   plan_of(32, 3, [](IlbmPlan& s) { s.compression = 1, s.masking = 1; }), 4},
        LayoutCase{"IffFormLength", plan_of(16, 2, [](IlbmPlan& s) { s.game_form_length = false; }),
                   2},
        LayoutCase{"OtherChunksSkippedWithTheirPadBytes",
                   plan_of(16, 2,
                           [](IlbmPlan& s) {
                               // ANNO with 3 bytes and DPI with 1 have odd lengths, and IFF puts a
                               // pad byte after such data without counting it in the chunk's
                               // length. The walk has to step over 4 and 2 bytes to land on the
                               // next header.
                               s.game_form_length = false;
                               s.before_bmhd = {{"ANNO", Bytes{'h', 'i', '!'}}};
                               s.before_body = {{"CMAP", Bytes(48, 0x55)}, {"CAMG", Bytes(4, 0)}};
                               s.after_body = {{"DPI ", Bytes{1}}};
                           }),
                   2},
        LayoutCase{"ALargePicture", plan_of(640, 480, [](IlbmPlan& s) { s.compression = 1; }), 80}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(IlbmDecoder, NamesTheChunksItSkips) {
    const Read<IlbmPicture> read = decode(testing::make_ilbm(plan_of(16, 2, [](IlbmPlan& s) {
        s.before_bmhd = {{"ANNO", Bytes{'x'}}};
        s.after_body = {{"CRNG", Bytes(8, 0)}};
    })));
    ASSERT_TRUE(read) << describe(read.refusal());
    // The names come in file order, one from before BMHD and one from after BODY, so this also
    // shows that the walk goes on once it has the BODY.
    EXPECT_EQ(read->skipped_chunks, (std::vector<std::string>{"ANNO", "CRNG"}));
}

// The chunk walk notes where a paint program's CMAP and CAMG are, and still lists them as
// skipped; only a reader that asks for it takes a FORM PBM.
TEST(IlbmDecoder, WalkNotesTheColourMapAndModeAndTakesPbmOnlyWhenAsked) {
    const Bytes form = testing::make_ilbm(plan_of(16, 2, [](IlbmPlan& s) {
        s.game_form_length = false;
        s.before_body = {{"CMAP", Bytes(9, 7)}, {"CAMG", Bytes{0, 0, 0x08, 0x04}}};
    }));
    const ByteString file{std::span<const std::uint8_t>(form)};
    IlbmPicture picture;
    IlbmChunks chunks;
    ASSERT_TRUE(walk_ilbm_chunks(file, 0, file.size(), false, picture, chunks));
    EXPECT_EQ(picture.skipped_chunks, (std::vector<std::string>{"CMAP", "CAMG"}));
    // An assertion, not an expectation, because the next line dereferences the optional.
    ASSERT_TRUE(chunks.cmap_at);
    // The fill byte 7 shows that the offset points at the colour data, past the 8 bytes of the
    // chunk's header.
    EXPECT_EQ(file[*chunks.cmap_at], 7);
    EXPECT_EQ(chunks.cmap_length, 9u);
    // The four bytes 0, 0, 8, 4 are one big-endian number, 0x00000804.
    EXPECT_EQ(chunks.camg, std::optional<std::uint32_t>{0x804});

    Bytes pbm = form;
    // The form type stands at offset 8, after the FORM name and its length. Only these four bytes
    // change, so the chunks stay as they were.
    std::copy_n("PBM ", 4, pbm.begin() + 8);
    const ByteString chunky{std::span<const std::uint8_t>(pbm)};
    IlbmPicture taken;
    IlbmChunks taken_chunks;
    EXPECT_TRUE(walk_ilbm_chunks(chunky, 0, chunky.size(), true, taken, taken_chunks));
    EXPECT_TRUE(taken.chunky);
    // The same bytes that the walk took with the flag set are refused by the decoder, which does
    // not ask for PBM.
    const Read<IlbmPicture> read = decode(pbm);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.refusal().code, RefusalCode::ilbm_not_ilbm);
}

// A FORM changed byte by byte, to the refusal it must get.
struct IlbmRefusal {
    const char* title;
    std::function<Bytes()> form;
    // The code together with its words in order, so a case also pins the numbers a user would be
    // shown.
    Refusal refusal;
    friend void PrintTo(const IlbmRefusal& c, std::ostream* out) { *out << c.title; }
};

// 16 x 2 pixels in 4 planes make 2 * 4 * 2 = 16 bytes of BODY and 64 bytes in all when the change
// adds nothing. The offsets in the cases rely on this.
Bytes plain_form(std::function<void(IlbmPlan&)> change = [](IlbmPlan&) {}) {
    return testing::make_ilbm(plan_of(16, 2, change));
}

// Works on its own copy and overwrites in place, so the length stays the same. The bytes must fit
// between the offset and the end, since the copy does not check.
Bytes patched(Bytes form, std::size_t at, std::vector<std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), form.begin() + static_cast<std::ptrdiff_t>(at));
    return form;
}

// The plain form: FORM header 12, BMHD 8 + 20 at 12, BODY header at 40, data at 48 (16 bytes).
class IlbmRefusals : public ::testing::TestWithParam<IlbmRefusal> {};

TEST_P(IlbmRefusals, SayWhatIsWrong) {
    const IlbmRefusal& c = GetParam();
    const Read<IlbmPicture> read = decode(c.form());
    EXPECT_FALSE(read);
    EXPECT_TRUE(testing::is_refusal(read.refusal(), c.refusal));
}

// The data of BMHD starts at 20, which puts width at 20, height at 22, planes at 28, masking at 29
// and compression at 30. A case can thus spoil one field and leave the chunk lengths right.
INSTANTIATE_TEST_SUITE_P(
    Ilbm, IlbmRefusals,
    ::testing::Values(
        IlbmRefusal{"NotAForm",
                    [] {
                        return patched(plain_form(), 0, {'C', 'A', 'T', ' '});
                    },
                    Refusal{RefusalCode::ilbm_not_form}},
        IlbmRefusal{"TooShortForAForm", [] { return Bytes{'F', 'O', 'R', 'M', 0, 0}; },
                    Refusal{RefusalCode::ilbm_not_form}},
        IlbmRefusal{"AnotherFormType",
                    [] {
                        return patched(plain_form(), 8, {'P', 'B', 'M', ' '});
                    },
                    Refusal{RefusalCode::ilbm_not_ilbm, {"PBM "}}},
        IlbmRefusal{"FormLengthFitsNeitherRule",
                    [] {
                        // The length may count the whole form, 64, or what follows the first 8
                        // bytes, 56. The value 60 is neither, and the refusal names both.
                        return patched(plain_form(), 4, {0, 0, 0, 60});
                    },
                    Refusal{RefusalCode::ilbm_form_length, {"60", "64", "56"}}},
        IlbmRefusal{"ChunkLongerThanTheForm",
                    [] {
                        // One more than the 64 - 48 = 16 bytes that are left for the BODY.
                        return patched(plain_form(), 44, {0, 0, 0, 17});
                    },
                    Refusal{RefusalCode::ilbm_chunk_too_long, {"BODY", "17", "16"}}},
        IlbmRefusal{"ShortBmhd",
                    [] {
                        // The short data ends at 20 + 12 = 32. An empty chunk there takes the walk
                        // on to the BODY at 40, which leaves the length of BMHD as the only thing
                        // wrong.
                        Bytes form = patched(plain_form(), 16, {0, 0, 0, 12});
                        // The 8 bytes after the short BMHD then read as a chunk header.
                        return patched(form, 32, {'J', 'U', 'N', 'K', 0, 0, 0, 0});
                    },
                    Refusal{RefusalCode::ilbm_bmhd_length, {"12", "20"}}},
        IlbmRefusal{"TwoBmhds",
                    [] {
                        return plain_form([](IlbmPlan& s) {
                            // The second header has the right length of 20, so it can be refused
                            // only for being the second.
                            s.before_body = {{"BMHD", Bytes(20, 0)}};
                        });
                    },
                    Refusal{RefusalCode::ilbm_second_bmhd}},
        IlbmRefusal{
            "TwoBodies",
            [] { return plain_form([](IlbmPlan& s) {
                     s.after_body = {{"BODY", Bytes(16, 0)}};
                 }); },
            Refusal{RefusalCode::ilbm_second_body}},
        IlbmRefusal{"BodyBeforeBmhd",
                    [] {
                        return plain_form([](IlbmPlan& s) {
                            // The plan's own BODY still follows later, yet the expected refusal is
                            // about order, not about a second BODY: the first broken rule in the
                            // file decides.
                            s.before_bmhd = {{"BODY", Bytes(16, 0)}};
                        });
                    },
                    Refusal{RefusalCode::ilbm_body_before_bmhd}},
        IlbmRefusal{"NoBmhd",
                    [] {
                        // Both names have to go. With BODY left in place the walk would meet it
                        // without a BMHD before it and give ilbm_body_before_bmhd instead.
                        return patched(patched(plain_form(), 12, {'B', 'M', 'H', 'X'}), 40,
                                       {'B', 'O', 'D', 'X'});
                    },
                    Refusal{RefusalCode::ilbm_no_bmhd}},
        IlbmRefusal{"NoBody",
                    [] {
                        return patched(plain_form(), 40, {'B', 'O', 'D', 'X'});
                    },
                    Refusal{RefusalCode::ilbm_no_body}},
        IlbmRefusal{"StrayBytesAtTheEnd",
                    [] {
                        Bytes form = plain_form();
                        form.insert(form.end(), {1, 2, 3, 4});
                        // The length becomes 64 + 4 = 68, so the form itself is right and the
                        // stray bytes lie inside it, too few for the 8 of a chunk header.
                        return patched(form, 4, {0, 0, 0, 68});
                    },
                    Refusal{RefusalCode::ilbm_chunk_header_cut_short, {"4"}}},
        IlbmRefusal{"NoWidth",
                    [] {
                        return patched(plain_form(), 20, {0, 0});
                    },
                    Refusal{RefusalCode::picture_empty, {"picture", "0", "2"}}},
        IlbmRefusal{"NoPlanes", [] { return patched(plain_form(), 28, {0}); },
                    Refusal{RefusalCode::ilbm_no_planes}},
        IlbmRefusal{"FivePlanes", [] { return patched(plain_form(), 28, {5}); },
                    Refusal{RefusalCode::ilbm_too_many_planes, {"5"}}},
        IlbmRefusal{"TrueColour", [] { return patched(plain_form(), 28, {24}); },
                    Refusal{RefusalCode::ilbm_too_many_planes, {"24"}}},
        IlbmRefusal{"UnknownMasking", [] { return patched(plain_form(), 29, {4}); },
                    Refusal{RefusalCode::ilbm_masking, {"4"}}},
        IlbmRefusal{"UnknownCompression", [] { return patched(plain_form(), 30, {2}); },
                    Refusal{RefusalCode::ilbm_compression, {"2"}}},
        IlbmRefusal{"MorePixelsThanTitlekitTakes",
                    [] {
                        // Sets width and height to 65535 at once; their product 4294836225 is too
                        // large for a signed 32-bit number. The BODY is far too small as well, so
                        // this also fixes that the pixel limit is checked first.
                        return patched(plain_form(), 20, {0xFF, 0xFF, 0xFF, 0xFF});
                    },
                    Refusal{RefusalCode::picture_too_many_pixels,
                            {"picture", "65535", "65535", "4294836225", "268435456"}}},
        IlbmRefusal{"BodyOfTheWrongSize",
                    [] { return patched(plain_form([](IlbmPlan& s) { s.planes = 3; }), 28, {4}); },
                    Refusal{RefusalCode::ilbm_body_size, {"12", "16", "2", "4", "16"}}},
        IlbmRefusal{
            "BodyOfTheWrongSizeOddWidth",
            [] {
                // Written with 3 planes, the BODY has 2 * 3 * 3 = 18 bytes; the patched header
                // claims 4, which needs 24, or 32 with rows padded to 4 bytes. In the case before,
                // rows of 2 bytes are even already, so its refusal names one size.
                return patched(
                    testing::make_ilbm(plan_of(24, 2, [](IlbmPlan& s) { s.planes = 3; })), 28, {4});
            },
            Refusal{RefusalCode::ilbm_body_size_or_even, {"18", "24", "2", "4", "24", "32"}}},
        IlbmRefusal{"CompressedBodyCutShort",
                    [] {
                        // The last plane row's literal run lacks a byte.
                        Bytes form = plain_form([](IlbmPlan& s) { s.compression = 1; });
                        const std::size_t body = form.size() - 1;
                        form.resize(body);
                        // Offset 47 is the low byte of the BODY length. It must shrink with the
                        // data, or the chunk would be refused as too long before any unpacking.
                        form[47] = static_cast<std::uint8_t>(form[47] - 1);
                        return patched(form, 4, {0, 0, 0, static_cast<std::uint8_t>(form.size())});
                    },
                    Refusal{RefusalCode::ilbm_packed_ends_early, {"15", "16"}}},
        IlbmRefusal{"CompressedBodyFarTooShort",
                    [] {
                        Bytes form = plain_form([](IlbmPlan& s) { s.compression = 1; });
                        // 4096 x 4096 stays under the pixel limit but needs 512 * 4 * 4096 =
                        // 8388608 bytes. Two stream bytes give at most 128, so 24 can give no more
                        // than 1536.
                        return patched(form, 20, {0x10, 0, 0x10, 0});
                    },
                    Refusal{RefusalCode::ilbm_packed_too_short, {"24", "8388608"}}}),
    [](const auto& info) { return std::string(info.param.title); });

// Hand-made ByteRun1 streams for a 16 x 1 picture of one plane: two bytes of plane row.
struct ByteRunCase {
    const char* title;
    Bytes stream;
    std::vector<std::uint8_t> first_byte_bits;  // the expected first 8 numbers are its bits
    friend void PrintTo(const ByteRunCase& c, std::ostream* out) { *out << c.title; }
};

class ByteRuns : public ::testing::TestWithParam<ByteRunCase> {};

TEST_P(ByteRuns, UnpackWithinTheRows) {
    const ByteRunCase& c = GetParam();
    // Only the headers of this form are used, since the stream takes the place of its BODY.
    IlbmPlan plan = plan_of(16, 1, [](IlbmPlan& s) { s.planes = 1, s.compression = 1; });
    Bytes form = testing::make_ilbm(plan);
    // Replace the BODY with the stream.
    form.resize(48);
    form.insert(form.end(), c.stream.begin(), c.stream.end());
    // The pad byte counts in the form's length but not in the BODY's: a stream of 3 bytes gives a
    // BODY length of 3 and a form of 48 + 3 + 1 = 52.
    if (c.stream.size() % 2 == 1) form.push_back(0);
    form = patched(form, 44, {0, 0, 0, static_cast<std::uint8_t>(c.stream.size())});
    form = patched(form, 4, {0, 0, 0, static_cast<std::uint8_t>(form.size())});
    const Read<IlbmPicture> read = decode(form);
    ASSERT_TRUE(read) << describe(read.refusal());
    std::vector<std::uint8_t> numbers = numbers_of(*read);
    // With one plane a number is a single bit, highest bit first, so the first 8 numbers spell out
    // the first unpacked byte.
    numbers.resize(8);
    EXPECT_EQ(numbers, c.first_byte_bits);
}

// A control byte n up to 127 copies the next n + 1 bytes, 128 does nothing, and a higher one
// repeats the next byte 257 - n times: 0xFF gives 2 copies, 0x81 gives 128. In the last two cases
// the row is full after 2 bytes, so neither the rest of the stream nor the bytes a literal run
// lacks matter.
INSTANTIATE_TEST_SUITE_P(
    Ilbm, ByteRuns,
    ::testing::Values(
        ByteRunCase{"Literal", {1, 0xA5, 0xFF}, {1, 0, 1, 0, 0, 1, 0, 1}},
        ByteRunCase{"Repeat", {0xFF, 0x81}, {1, 0, 0, 0, 0, 0, 0, 1}},
        ByteRunCase{"NoOpsAreSkipped", {0x80, 0x80, 0xFF, 0x0F}, {0, 0, 0, 0, 1, 1, 1, 1}},
        ByteRunCase{"RunsPastTheRowsAreCut", {0x81, 0xF0, 5, 1, 2}, {1, 1, 1, 1, 0, 0, 0, 0}},
        ByteRunCase{"LiteralPastTheRowsIsCut", {127, 0x33, 0x44, 0x55}, {0, 0, 1, 1, 0, 0, 1, 1}}),
    [](const auto& info) { return std::string(info.param.title); });

// In both streams the pair 0, 0x12 yields one byte of the two needed, hence the words 1 and 2.
// Then 0xFF lacks the byte to repeat, and 5 lacks the six bytes it announces.
TEST(IlbmDecoder, AStreamThatEndsInsideARunIsCutShort) {
    // A repeat without its byte, and a literal run with none of its bytes.
    for (const Bytes& stream : {Bytes{0, 0x12, 0xFF}, Bytes{0, 0x12, 5}}) {
        IlbmPlan plan = plan_of(16, 1, [](IlbmPlan& s) { s.planes = 1, s.compression = 1; });
        Bytes form = testing::make_ilbm(plan);
        form.resize(48);
        form.insert(form.end(), stream.begin(), stream.end());
        // The reader must stop at the BODY length and not take this pad byte, or the repeat in the
        // first stream would find a 0 to copy and fill the row.
        if (stream.size() % 2 == 1) form.push_back(0);
        form = patched(form, 44, {0, 0, 0, static_cast<std::uint8_t>(stream.size())});
        form = patched(form, 4, {0, 0, 0, static_cast<std::uint8_t>(form.size())});
        EXPECT_TRUE(testing::is_refusal(decode(form).refusal(),
                                        Refusal{RefusalCode::ilbm_packed_ends_early, {"1", "2"}}));
    }
}

}  // namespace
}  // namespace titleimport
