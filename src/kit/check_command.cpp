#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "bitmap/bmp_layout.h"
#include "bitmap/nibble_kernels.h"
#include "bitmap/palette_match.h"
#include "colour/dither.h"
#include "colour/ega_colours.h"
#include "driver/import_in_memory.h"
#include "formats/ilbm_decoder.h"
#include "formats/title_archive_reader.h"
#include "formats/title_format.h"
#include "kit/archive_title.h"
#include "kit/commands.h"
#include "kit/input_file.h"
#include "picture/bmp_decoder.h"
#include "picture/import_reading.h"
#include "picture/picture_dither.h"
#include "picture/picture_reader.h"
#include "picture/screen_picture.h"
#include "util/little_endian.h"
#include "util/number_text.h"

namespace titleimport {

namespace {

int count_bits(std::uint16_t bits) {
    int count = 0;
    for (; bits != 0; bits >>= 1) count += bits & 1;
    return count;
}

// What fix makes of the picture by default: fitted to the screen unless it is 320 x 200, the
// mode chosen as fix chooses it (by the picture as drawn), and how many pixels keep their exact
// colour. The same routine as fix's, on the same picture, so that the two never disagree.
void what_fix_makes(const Kit& kit, ByteString file, int frame, bool upright,
                    CommandReport& report) {
    ScreenRequest request;
    request.decode.frame = frame;
    request.decode.upright = upright;
    request.focus = report.focus;
    request.plan_fill_too = !report.focus.centred();
    ScreenPicture screen = screen_picture(std::move(file), request);
    if (!screen.read) {
        report.refuse(RefusalStage::decoding, screen.picture.refusal());
        return;
    }
    if (!report.picture) report.picture = screen.read;
    if (!screen.picture) {
        // Read, but too large for the game's picture.
        report.title_refused = screen.picture.refusal();
        return;
    }
    TitleFacts& made = report.title.emplace();
    made.plan = screen.plan;
    made.fill_plan = screen.fill_plan;
    ColourFacts& colours = made.colours;
    const DitherOutcome outcome =
        dither_screen(screen, DitherMode::automatic, default_strength, best_kernel_path(),
                      kit.search_limit, [](std::int64_t, const std::uint8_t*) {});
    colours.choice = outcome.choice;
    colours.pixels = screen.picture->pixel_count();
    colours.exact_pixels = outcome.exact_pixels;
}

int check_bitmap(const Kit& kit, const std::string& name, ByteString file, CommandReport& report) {
    ImportVerdict verdict = check_as_the_import_does(name, file);
    BitmapCheckFacts& bitmap = report.bitmap.emplace();
    // Pixels per colour number, counted where the file holds them: the import took the bitmap, so
    // they are where it looked for them, with no row padding.
    std::array<std::uint64_t, 16> counts{};
    if (verdict.taken) {
        const std::uint64_t offset = read_u32le_or_zero(file, bmp_layout::pixel_data_offset_at);
        const std::uint64_t pixel_bytes = static_cast<std::uint64_t>(verdict.width) / 2 *
                                          static_cast<std::uint64_t>(verdict.height);
        count_nibbles(file.data() + offset, static_cast<std::size_t>(pixel_bytes), counts);
    }
    const PaletteMatch& match = verdict.match;
    report.import = std::move(verdict);
    const ImportVerdict& import = *report.import;
    const Read<PictureFacts> described = describe_bmp(file);
    if (described) {
        report.picture = *described;
    } else {
        bitmap.decoder_refused = described.refusal();
    }
    if (!import.taken) {
        // What fix would make of a bitmap the import refuses.
        if (described) what_fix_makes(kit, std::move(file), 0, true, report);
        return kit_failure;
    }
    bitmap.numbers_used = count_bits(match.used);
    if (match.matched && match.renumbers()) {
        for (std::size_t n = 0; n < 16; ++n) {
            if ((match.used >> n & 1) != 0 && match.game_number[n] != n) {
                ++bitmap.numbers_renumbered;
            }
        }
    }
    // The import's palette match is all there is to go by.
    if (!described) return match.matched ? kit_success : kit_failure;
    // The colour painted for a number against the EGA colour of the number the game gets: the
    // answer is the same for every pixel of that number.
    const std::vector<Rgb>& palette = described->as<BmpFacts>().palette;
    for (std::size_t n = 0; n < 16; ++n) {
        // A number past the end of the palette is black, as the decoder reads it.
        const Rgb painted = n < palette.size() ? palette[n] : Rgb{0, 0, 0};
        const int game_number = match.renumbers() ? match.game_number[n] : static_cast<int>(n);
        if (ega_colour_of(painted) != game_number) bitmap.shown_differently += counts[n];
    }
    bitmap.pixels = static_cast<std::uint64_t>(described->width) *
                    static_cast<std::uint64_t>(described->height);
    if (bitmap.shown_differently == 0) return kit_success;
    what_fix_makes(kit, std::move(file), 0, true, report);
    return kit_failure;
}

// A picture of another format: what it is and what was read, and what fix makes of it. The
// import takes only BMP bitmaps, so this is never the file it takes as it is.
int check_picture(const Kit& kit, ByteString file, int frame, bool upright, CommandReport& report) {
    what_fix_makes(kit, std::move(file), frame, upright, report);
    return kit_failure;
}

// What keeps the archive from being the one titleimport writes.
std::vector<ArchiveDifference> differences(const TitleArchive& archive, const ArchiveEntry& entry,
                                           const IlbmPicture& picture) {
    using Kind = ArchiveDifference::Kind;
    std::vector<ArchiveDifference> found;
    if (archive.entries.size() != 1) {
        found.push_back({Kind::entry_count, {number(archive.entries.size())}});
    }
    if (entry.name != title_entry_name) found.push_back({Kind::entry_name, {entry.name}});
    if (entry.directory_lengths != LengthStyle::game)
        found.push_back({Kind::plain_directory_lengths, {}});
    if (entry.cunk_lengths != LengthStyle::game) found.push_back({Kind::plain_cunk_length, {}});
    if (picture.form_length != LengthStyle::game) found.push_back({Kind::iff_form_length, {}});
    if (picture.compression != ilbm_uncompressed) found.push_back({Kind::byte_run_1, {}});
    if (picture.planes != 4) found.push_back({Kind::planes, {number(picture.planes)}});
    if (picture.masking == 1) found.push_back({Kind::mask_plane, {}});
    if (picture.width % 8 != 0) found.push_back({Kind::width_not_multiple_of_8, {}});
    if (picture.row_bytes != static_cast<std::uint64_t>(picture.width / 8) &&
        picture.width % 8 == 0) {
        found.push_back({Kind::even_rows, {}});
    }
    if (!picture.skipped_chunks.empty())
        found.push_back({Kind::other_chunks, picture.skipped_chunks});
    if (archive.bytes_after_chunks != 0) {
        found.push_back({Kind::bytes_after, {number(archive.bytes_after_chunks)}});
    }
    return found;
}

int check_archive(const ByteString& file, CommandReport& report) {
    const Read<IlbmPicture> picture = read_archive_title(file, report);
    if (!picture) return kit_failure;
    ArchiveFacts& facts = *report.archive;
    const ArchiveEntry& entry = facts.archive.entries[*facts.title_entry];
    facts.differences = differences(facts.archive, entry, *picture);
    if (facts.differences.empty()) {
        // No differences: 4 planes, uncompressed, rows of width / 8 bytes, BMHD and BODY only.
        const IlbmPicture& title = *picture;
        const std::uint64_t body_at = static_cast<std::uint64_t>(title.stored_body - file.data());
        const std::uint64_t body_length =
            static_cast<std::uint64_t>(title.height) * 4 * title.row_bytes;
        if (!is_archive_titleimport_writes(file, title.width, title.height, body_at, body_length)) {
            facts.differences.push_back({ArchiveDifference::Kind::other_bmhd_fields, {}});
        }
    }
    return facts.differences.empty() ? kit_success : kit_failure;
}

bool named_as_archive(const std::string& name) {
    std::string lower = name;
    for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".cmp") == 0;
}

}  // namespace

CommandResult run_check(const Kit& kit, const CheckRequest& request) {
    CommandResult result;
    CommandReport& report = result.report;
    report.command = KitCommand::check;
    report.input = request.file;
    report.adjustments = request.adjustments;
    report.focus = request.focus;
    Read<ByteString> file = load_input(kit, request.file);
    if (!file) {
        report.refuse(RefusalStage::reading, file.refusal());
        result.status = kit_failure;
        return result;
    }
    if (request.frame > 0) {
        // Only an animation has a frame past the first; the reader says which have none.
        DecodeOptions options;
        options.frame = request.frame;
        if (const Read<PictureFacts> facts = describe_picture(*file, options); !facts) {
            report.refuse(RefusalStage::decoding, facts.refusal());
            result.status = kit_failure;
            return result;
        }
        result.status =
            check_picture(kit, std::move(*file), request.frame, request.upright, report);
        return result;
    }
    // A damaged ZORIDAZ.CMP is still the game's archive: named so, it is checked as one.
    if (named_as_archive(request.file) ||
        (file->size() >= archive_tag.size() &&
         std::memcmp(file->data(), archive_tag.data(), archive_tag.size()) == 0)) {
        result.status = check_archive(*file, report);
        return result;
    }
    const PictureFormat format = sniff_picture_format(*file);
    result.status = format != PictureFormat::bmp && format != PictureFormat::other
                        ? check_picture(kit, std::move(*file), 0, request.upright, report)
                        : check_bitmap(kit, request.file, std::move(*file), report);
    return result;
}

}  // namespace titleimport
