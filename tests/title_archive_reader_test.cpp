/*
 * Checks read_title_archive and find_title_entry on archives built in memory. The whole archives
 * are read back field by field, in both length styles, with several entries and with bytes left
 * over. The broken ones start from a single small archive whose bytes are overwritten at known
 * offsets, and each must give one exact refusal code with its arguments. The offsets rest on a
 * fixed layout: an 8-byte header, then 30 bytes of directory an entry, then the chunks, each with
 * a 10-byte CUNK header. Changing that layout in make_archive means working out the patched
 * offsets again.
 */
#include "formats/title_archive_reader.h"

#include <gtest/gtest.h>

#include <functional>

#include "kit/refusal_words.h"
#include "support/bitmap_fixture.h"
#include "support/ilbm_writer.h"
#include "support/reference_archive.h"
#include "support/refusal_check.h"

namespace titleimport {
namespace {

using testing::ArchiveEntryPlan;
using testing::Bytes;

Read<TitleArchive> read(const Bytes& file) {
    return read_title_archive(ByteString(std::span<const std::uint8_t>(file)));
}

// The numbers follow from one picture: 320 x 200 at 4 bits is 32000 bytes, and 48 bytes of ILBM
// around them make a content of 32048. The CUNK header adds 10, so the chunk is 32058, while the
// length stored in the game's style is 2 less, 32056. The entry's offset counts from data_at (8 +
// 30 = 38), but chunk_at and content_at count from the start of the file.
TEST(TitleArchiveReader, ReadsTheArchiveTitleimportWrites) {
    const std::vector<std::uint8_t> pixels = testing::random_pixels(320, 200, 9);
    const Read<TitleArchive> result = read(testing::reference_archive(320, 200, pixels));
    ASSERT_TRUE(result) << describe(result.refusal());
    const TitleArchive& archive = *result;
    EXPECT_EQ(archive.version, 2);
    EXPECT_EQ(archive.data_at, 38u);
    EXPECT_EQ(archive.bytes_after_chunks, 0u);
    ASSERT_EQ(archive.entries.size(), 1u);
    const ArchiveEntry& entry = archive.entries[0];
    EXPECT_EQ(entry.name, "TITLESCR.LBM");
    EXPECT_EQ(entry.offset, 0u);
    EXPECT_EQ(entry.length, 32056u);
    EXPECT_EQ(entry.end, 32056u);
    EXPECT_EQ(entry.cunk_length, 32056u);
    EXPECT_EQ(entry.chunk_at, 38u);
    EXPECT_EQ(entry.chunk_size, 32058u);
    EXPECT_EQ(entry.content_at(), 48u);
    EXPECT_EQ(entry.content_size(), 32048u);
    EXPECT_EQ(entry.directory_lengths, LengthStyle::game);
    EXPECT_EQ(entry.cunk_lengths, LengthStyle::game);
}

// The directory and the CUNK header each store a length, and each may be in either style on its
// own. Whatever the mix, the reader must come to the same real extents: two entries put the data
// at 8 + 2 x 30 = 68, the first chunk is 10 + 100 = 110 bytes, so the second starts at 178 and is
// 10 + 7 = 17 long.
TEST(TitleArchiveReader, TakesTheGamesLengthsAndPlainOnesInEveryMix) {
    for (bool game_directory : {true, false}) {
        for (bool game_cunk : {true, false}) {
            SCOPED_TRACE(std::string(game_directory ? "game" : "plain") + " directory, " +
                         (game_cunk ? "game" : "plain") + " CUNK");
            const Bytes content(100, 0x42);
            const Read<TitleArchive> result =
                read(testing::make_archive({{"A.LBM", content, game_directory, game_cunk},
                                            {"B.LBM", Bytes(7, 1), game_directory, game_cunk}}));
            ASSERT_TRUE(result) << describe(result.refusal());
            ASSERT_EQ(result->entries.size(), 2u);
            const ArchiveEntry& first = result->entries[0];
            const ArchiveEntry& second = result->entries[1];
            EXPECT_EQ(first.chunk_at, 68u);
            EXPECT_EQ(first.chunk_size, 110u);
            EXPECT_EQ(second.chunk_at, 178u);
            EXPECT_EQ(second.chunk_size, 17u);
            EXPECT_EQ(first.directory_lengths,
                      game_directory ? LengthStyle::game : LengthStyle::standard);
            EXPECT_EQ(first.cunk_lengths, game_cunk ? LengthStyle::game : LengthStyle::standard);
        }
    }
}

// The title's name wins wherever it stands, and a sole entry is taken under any name. Two entries
// with neither named so leave no way to choose, hence a refusal that gives the count and the name
// looked for.
TEST(TitleArchiveReader, FindsTheTitleByNameOrAsTheOnlyEntry) {
    const auto archive_of = [](std::vector<std::string> names) {
        std::vector<ArchiveEntryPlan> entries;
        for (const std::string& name : names) entries.push_back({name, Bytes(4, 0), true, true});
        return *read(testing::make_archive(entries));
    };
    // The title is put in the middle, so that taking the first or the last entry would not pass.
    // The result is an index from 0.
    const Read<std::size_t> named = find_title_entry(archive_of({"A", "TITLESCR.LBM", "C"}));
    ASSERT_TRUE(named);
    EXPECT_EQ(*named, 1u);
    const Read<std::size_t> only = find_title_entry(archive_of({"OTHER.LBM"}));
    ASSERT_TRUE(only);
    EXPECT_EQ(*only, 0u);
    const Read<std::size_t> neither = find_title_entry(archive_of({"A", "B"}));
    EXPECT_FALSE(neither);
    EXPECT_TRUE(testing::is_refusal(neither.refusal(),
                                    Refusal{RefusalCode::archive_no_title, {"2", "TITLESCR.LBM"}}));
}

// Bytes past the last chunk are no reason to refuse an archive; they are only counted.
TEST(TitleArchiveReader, CountsTheBytesAfterTheLastChunk) {
    const Read<TitleArchive> result =
        read(testing::make_archive({{"X", Bytes(3, 0), true, true}}, 5));
    ASSERT_TRUE(result) << describe(result.refusal());
    EXPECT_EQ(result->bytes_after_chunks, 5u);
}

// A broken archive and the refusal it must give. The file is a function, so its bytes are built
// when the case runs, not when the suite is registered.
struct ArchiveRefusal {
    const char* title;
    std::function<Bytes()> file;
    Refusal refusal;
    friend void PrintTo(const ArchiveRefusal& c, std::ostream* out) { *out << c.title; }
};

// One entry "TITLESCR.LBM" of 20 bytes: directory at 8, its chunk at 38, 30 bytes long.
Bytes one_entry() {
    // The stored length is 30 - 2 = 28. It stands in the directory as the end at 28 (offset 0 +
    // 28) and as the length at 32, and again in the CUNK header at 42. The file is 68 bytes in
    // all.
    return testing::make_archive({{"TITLESCR.LBM", Bytes(20, 7), true, true}});
}

// Works on its own copy and keeps the file's size. The caller must see that the bytes fit, as
// nothing here stops them from running past the end.
Bytes patched(Bytes file, std::size_t at, std::vector<std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    return file;
}

class ArchiveRefusals : public ::testing::TestWithParam<ArchiveRefusal> {};

TEST_P(ArchiveRefusals, SayWhatIsWrong) {
    const ArchiveRefusal& c = GetParam();
    const Read<TitleArchive> result = read(c.file());
    EXPECT_FALSE(result);
    EXPECT_TRUE(testing::is_refusal(result.refusal(), c.refusal));
}

// The version is at 4 and the count of entries at 6: a count of 3 needs 8 + 90 = 98 bytes of a
// 68-byte file. The name fills 8 to 23, so an X at 23 comes after the zero bytes that end it. The
// end at 28 set to 29 no longer matches offset 0 + length 28.
INSTANTIATE_TEST_SUITE_P(
    Archive, ArchiveRefusals,
    ::testing::Values(
        ArchiveRefusal{"NotAnArchive",
                       [] {
                           return patched(one_entry(), 0, {'B', 'M'});
                       },
                       Refusal{RefusalCode::archive_not_slib}},
        ArchiveRefusal{"HeaderCutShort", [] { return Bytes{'S', 'L', 'I', 'B', 2, 0}; },
                       Refusal{RefusalCode::archive_header_cut_short, {"6"}}},
        ArchiveRefusal{"OtherVersion", [] { return patched(one_entry(), 4, {3}); },
                       Refusal{RefusalCode::archive_version, {"3", "2"}}},
        ArchiveRefusal{"NoEntries", [] { return patched(one_entry(), 6, {0}); },
                       Refusal{RefusalCode::archive_no_entries}},
        ArchiveRefusal{"DirectoryCutShort", [] { return patched(one_entry(), 6, {3}); },
                       Refusal{RefusalCode::archive_directory_cut_short, {"3"}}},
        ArchiveRefusal{"NoName", [] { return patched(one_entry(), 8, {0}); },
                       Refusal{RefusalCode::archive_no_name, {"entry 1"}}},
        ArchiveRefusal{"NameWithAControlByte", [] { return patched(one_entry(), 10, {7}); },
                       Refusal{RefusalCode::archive_name_byte, {"entry 1", "7"}}},
        ArchiveRefusal{"BytesAfterTheName", [] { return patched(one_entry(), 23, {'X'}); },
                       Refusal{RefusalCode::archive_name_trailing, {"entry 1", "TITLESCR.LBM"}}},
        ArchiveRefusal{
            "DirectoryReservedField", [] { return patched(one_entry(), 36, {1}); },
            Refusal{RefusalCode::archive_entry_reserved, {"entry 1 (TITLESCR.LBM)", "1"}}},
        ArchiveRefusal{
            "EndIsNotOffsetPlusLength", [] { return patched(one_entry(), 28, {29}); },
            Refusal{RefusalCode::archive_entry_end, {"entry 1 (TITLESCR.LBM)", "29", "0", "28"}}},
        ArchiveRefusal{
            "OffsetPastTheFile",
            [] {
                // Offset and end move together, 100 + 28 = 128, so the sum still holds and only
                // the missing room is left to refuse: 38 + 100 is past byte 68.
                return patched(one_entry(), 24, {100, 0, 0, 0, 128, 0, 0, 0});
            },
            Refusal{RefusalCode::archive_entry_no_room, {"entry 1 (TITLESCR.LBM)", "100"}}},
        ArchiveRefusal{"NoCunk",
                       [] {
                           return patched(one_entry(), 38, {'F', 'O', 'R', 'M'});
                       },
                       Refusal{RefusalCode::archive_entry_not_cunk, {"entry 1 (TITLESCR.LBM)"}}},
        ArchiveRefusal{
            "CunkReservedField",
            [] {
                // The field is 16 bits, low byte first, so a 1 in its second byte reads as 256:
                // both bytes have to be looked at.
                return patched(one_entry(), 46, {0, 1});
            },
            Refusal{RefusalCode::archive_cunk_reserved, {"entry 1 (TITLESCR.LBM)", "256"}}},
        ArchiveRefusal{
            "LengthsDisagree", [] { return patched(one_entry(), 42, {27}); },
            Refusal{RefusalCode::archive_lengths_disagree, {"entry 1 (TITLESCR.LBM)", "28", "27"}}},
        ArchiveRefusal{
            "ChunkShorterThanItsHeader",
            [] {
                // All three stored lengths are changed to 4, so they agree with each other. In the
                // game's style that is a chunk of 6 bytes, less than the 10 of its own header.
                return patched(patched(one_entry(), 28, {4, 0, 0, 0, 4, 0, 0, 0}), 42,
                               {4, 0, 0, 0});
            },
            Refusal{RefusalCode::archive_entry_too_short, {"entry 1 (TITLESCR.LBM)", "6"}}},
        ArchiveRefusal{"ChunkPastTheEnd",
                       [] {
                           Bytes file = one_entry();
                           // One byte less leaves 29 from offset 38, where the chunk needs 30.
                           file.resize(file.size() - 1);
                           return file;
                       },
                       Refusal{RefusalCode::archive_entry_cut_short,
                               {"entry 1 (TITLESCR.LBM)", "30", "38", "29"}}},
        ArchiveRefusal{"SecondEntryBroken",
                       [] {
                           Bytes file = testing::make_archive(
                               {{"A", Bytes(2, 0), true, true}, {"B", Bytes(2, 0), true, true}});
                           // Here 38 is where the second directory entry starts (8 + 30), not a
                           // chunk, and 20 bytes into it is its end field. B's offset is 12, after
                           // A's chunk of 10 + 2 bytes, and its length 10, so an end of 0 is
                           // wrong. A is whole, so the refusal has to name entry 2.
                           return patched(file, 38 + 20, {0, 0, 0, 0});
                       },
                       Refusal{RefusalCode::archive_entry_end, {"entry 2 (B)", "0", "12", "10"}}}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace titleimport
