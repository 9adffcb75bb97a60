#include "formats/title_archive_reader.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/bitmap_fixture.h"
#include "support/ilbm_writer.h"
#include "support/reference_archive.h"

namespace titleimport {
namespace {

using testing::ArchiveEntryPlan;
using testing::Bytes;

ArchiveRead read(const Bytes& file) {
    return read_title_archive(ByteString(std::span<const std::uint8_t>(file)));
}

TEST(TitleArchiveReader, ReadsTheArchiveTitleimportWrites) {
    const std::vector<std::uint8_t> pixels = testing::random_pixels(320, 200, 9);
    const ArchiveRead result = read(testing::reference_archive(320, 200, pixels));
    ASSERT_TRUE(result.archive) << result.refusal;
    const TitleArchive& archive = *result.archive;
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

TEST(TitleArchiveReader, TakesTheGamesLengthsAndPlainOnesInEveryMix) {
    for (bool game_directory : {true, false}) {
        for (bool game_cunk : {true, false}) {
            SCOPED_TRACE(std::string(game_directory ? "game" : "plain") + " directory, " +
                         (game_cunk ? "game" : "plain") + " CUNK");
            const Bytes content(100, 0x42);
            const ArchiveRead result =
                read(testing::make_archive({{"A.LBM", content, game_directory, game_cunk},
                                            {"B.LBM", Bytes(7, 1), game_directory, game_cunk}}));
            ASSERT_TRUE(result.archive) << result.refusal;
            ASSERT_EQ(result.archive->entries.size(), 2u);
            const ArchiveEntry& first = result.archive->entries[0];
            const ArchiveEntry& second = result.archive->entries[1];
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

TEST(TitleArchiveReader, FindsTheTitleByNameOrAsTheOnlyEntry) {
    std::string refusal;
    const auto archive_of = [](std::vector<std::string> names) {
        std::vector<ArchiveEntryPlan> entries;
        for (const std::string& name : names) entries.push_back({name, Bytes(4, 0), true, true});
        return *read(testing::make_archive(entries)).archive;
    };
    EXPECT_EQ(find_title_entry(archive_of({"A", "TITLESCR.LBM", "C"}), refusal), 1u);
    EXPECT_EQ(find_title_entry(archive_of({"OTHER.LBM"}), refusal), 0u);
    EXPECT_EQ(refusal, "");
    EXPECT_EQ(find_title_entry(archive_of({"A", "B"}), refusal), std::nullopt);
    EXPECT_EQ(refusal, "an archive of 2 entries, none of them TITLESCR.LBM");
}

TEST(TitleArchiveReader, CountsTheBytesAfterTheLastChunk) {
    const ArchiveRead result = read(testing::make_archive({{"X", Bytes(3, 0), true, true}}, 5));
    ASSERT_TRUE(result.archive) << result.refusal;
    EXPECT_EQ(result.archive->bytes_after_chunks, 5u);
}

struct ArchiveRefusal {
    const char* title;
    std::function<Bytes()> file;
    std::string refusal;
    friend void PrintTo(const ArchiveRefusal& c, std::ostream* out) { *out << c.title; }
};

// One entry "TITLESCR.LBM" of 20 bytes: directory at 8, its chunk at 38, 30 bytes long.
Bytes one_entry() {
    return testing::make_archive({{"TITLESCR.LBM", Bytes(20, 7), true, true}});
}

Bytes patched(Bytes file, std::size_t at, std::vector<std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    return file;
}

class ArchiveRefusals : public ::testing::TestWithParam<ArchiveRefusal> {};

TEST_P(ArchiveRefusals, SayWhatIsWrong) {
    const ArchiveRefusal& c = GetParam();
    const ArchiveRead result = read(c.file());
    EXPECT_FALSE(result.archive);
    EXPECT_EQ(result.refusal, c.refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Archive, ArchiveRefusals,
    ::testing::Values(
        ArchiveRefusal{"NotAnArchive",
                       [] {
                           return patched(one_entry(), 0, {'B', 'M'});
                       },
                       "not the game's archive: it does not start with \"SLIB\""},
        ArchiveRefusal{"HeaderCutShort", [] { return Bytes{'S', 'L', 'I', 'B', 2, 0}; },
                       "cut short: 6 bytes, too few for the archive's header"},
        ArchiveRefusal{"OtherVersion", [] { return patched(one_entry(), 4, {3}); },
                       "an archive of version 3, where the game's have version 2"},
        ArchiveRefusal{"NoEntries", [] { return patched(one_entry(), 6, {0}); },
                       "an archive with no entries"},
        ArchiveRefusal{"DirectoryCutShort", [] { return patched(one_entry(), 6, {3}); },
                       "cut short inside its directory of 3 entries"},
        ArchiveRefusal{"NoName", [] { return patched(one_entry(), 8, {0}); },
                       "entry 1 has no name"},
        ArchiveRefusal{"NameWithAControlByte", [] { return patched(one_entry(), 10, {7}); },
                       "entry 1 has a name with byte 7 in it"},
        ArchiveRefusal{"BytesAfterTheName", [] { return patched(one_entry(), 23, {'X'}); },
                       "entry 1 has bytes other than 0 after its name TITLESCR.LBM"},
        ArchiveRefusal{"DirectoryReservedField", [] { return patched(one_entry(), 36, {1}); },
                       "entry 1 (TITLESCR.LBM) has 1 in its reserved field, where the game's "
                       "archives have 0"},
        ArchiveRefusal{"EndIsNotOffsetPlusLength", [] { return patched(one_entry(), 28, {29}); },
                       "entry 1 (TITLESCR.LBM) ends at 29, not at its offset 0 plus its length 28"},
        ArchiveRefusal{"OffsetPastTheFile",
                       [] {
                           return patched(one_entry(), 24, {100, 0, 0, 0, 128, 0, 0, 0});
                       },
                       "entry 1 (TITLESCR.LBM) starts at data offset 100, where the file has no "
                       "room for a chunk"},
        ArchiveRefusal{"NoCunk",
                       [] {
                           return patched(one_entry(), 38, {'F', 'O', 'R', 'M'});
                       },
                       "entry 1 (TITLESCR.LBM) does not start with a CUNK chunk"},
        ArchiveRefusal{"CunkReservedField",
                       [] {
                           return patched(one_entry(), 46, {0, 1});
                       },
                       "entry 1 (TITLESCR.LBM)'s CUNK chunk has 256 in its reserved field, where "
                       "the game's archives have 0"},
        ArchiveRefusal{"LengthsDisagree", [] { return patched(one_entry(), 42, {27}); },
                       "entry 1 (TITLESCR.LBM)'s lengths disagree: the directory gives 28 and the "
                       "CUNK chunk 27, which fit neither the game's rule nor the plain one"},
        ArchiveRefusal{"ChunkShorterThanItsHeader",
                       [] {
                           return patched(patched(one_entry(), 28, {4, 0, 0, 0, 4, 0, 0, 0}), 42,
                                          {4, 0, 0, 0});
                       },
                       "entry 1 (TITLESCR.LBM) is 6 bytes long, too short for its own CUNK "
                       "header"},
        ArchiveRefusal{"ChunkPastTheEnd",
                       [] {
                           Bytes file = one_entry();
                           file.resize(file.size() - 1);
                           return file;
                       },
                       "cut short: entry 1 (TITLESCR.LBM) needs 30 bytes from byte 38, and the "
                       "file holds 29"},
        ArchiveRefusal{"SecondEntryBroken",
                       [] {
                           Bytes file = testing::make_archive(
                               {{"A", Bytes(2, 0), true, true}, {"B", Bytes(2, 0), true, true}});
                           return patched(file, 38 + 20, {0, 0, 0, 0});
                       },
                       "entry 2 (B) ends at 0, not at its offset 12 plus its length 10"}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace titleimport
