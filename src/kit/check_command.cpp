#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "bitmap/bitmap_advice.h"
#include "bitmap/bmp_layout.h"
#include "bitmap/nibble_kernels.h"
#include "bitmap/palette_match.h"
#include "bitmap/title_bitmap_reader.h"
#include "colour/adjustments.h"
#include "colour/dither.h"
#include "colour/ega_colours.h"
#include "formats/ilbm_decoder.h"
#include "formats/title_archive_reader.h"
#include "formats/title_format.h"
#include "kit/colour_fixer.h"
#include "kit/commands.h"
#include "kit/kit_files.h"
#include "kit/picture_words.h"
#include "picture/bmp_decoder.h"
#include "picture/import_reading.h"
#include "picture/picture_dither.h"
#include "picture/picture_reader.h"
#include "picture/screen_fit.h"
#include "report/fatal_error.h"
#include "util/little_endian.h"
#include "util/run_end.h"

namespace titleimport {

namespace {

std::string message_of(std::int16_t code) {
    std::string text;
    for (const FatalMessage& message : fatal_messages) {
        if (static_cast<std::int16_t>(message.code) != code) continue;
        for (std::string_view line : message.lines) {
            if (!text.empty()) text += ' ';
            text += line;
        }
    }
    return text;
}

int count_bits(std::uint16_t bits) {
    int count = 0;
    for (; bits != 0; bits >>= 1) count += bits & 1;
    return count;
}

std::string numbers_text(int count) {
    return std::to_string(count) + (count == 1 ? " colour number" : " colour numbers");
}

// The import's own lines, indented under the report's.
void report_advice(const Kit& kit, std::string advice) {
    while (!advice.empty()) {
        const std::size_t end = advice.find('\n');
        report(kit, "  " + advice.substr(0, end));
        advice.erase(0, end == std::string::npos ? end : end + 1);
    }
}

// The game's title screen is one size; fix fits a picture to it unless told to keep its size,
// which pads only the width.
void report_size_note(const Kit& kit, std::int64_t width, std::int64_t height) {
    constexpr std::int64_t game_width = 320, game_height = 200;
    if (width == game_width && height == game_height) return;
    report(kit, "Note: the game's title screen is " + size_text(game_width, game_height) +
                    "; this picture is " + size_text(width, height) +
                    ", which titlekit fix fits to the screen; with --keep-size it keeps its size" +
                    (width % 8 != 0 ? " (padding the width to a multiple of 8)." : "."));
}

// What check was given of fix's options, and whether its report has said what fix does with
// them.
struct FixOptionsGiven {
    ScreenFocus focus;
    bool focus_told = false;
};

// What fix does with the focus given: the part of the picture it keeps under --fill, and what
// of the focus moves nothing.
std::vector<std::string> fill_focus_lines(const Picture& picture, FixOptionsGiven& given) {
    std::vector<std::string> lines;
    if (given.focus.centred()) return lines;
    given.focus_told = true;
    const ScreenPlan fill =
        plan_screen_fit(picture, ScreenFit::fill, PictureKind::photo, given.focus);
    if (fill.kind == ScreenPlan::Kind::scaled &&
        (fill.scaled_width > screen_width || fill.scaled_height > screen_height)) {
        lines.push_back("With --fill and this focus, titlekit fix fits it so: " + fill.report);
    }
    const std::string unused = unused_focus_line(given.focus, ScreenFit::fill, &fill);
    if (!unused.empty()) lines.push_back(unused);
    return lines;
}

// What fix makes of a picture by default (fitted to the screen first, as fix does): the mode it
// would use and why, and how many pixels keep their exact colour. Taken by value: a picture
// moved in is not held twice once fitted. False when fix could not make a bitmap of it.
bool report_fix_outcome(const Kit& kit, Picture picture, FixOptionsGiven& given) {
    // Chosen by the picture as drawn, as fix chooses, and so is the fit's verdict of drawn art.
    const DitherChoice choice = choose_dither(picture, DitherMode::automatic);
    std::optional<FittedPicture> fitted;
    const ScreenPlan plan =
        plan_screen_fit(picture, ScreenFit::fit,
                        taken_for_drawn_art(choice) ? PictureKind::drawn_art : PictureKind::photo);
    const std::vector<std::string> focus_lines = fill_focus_lines(picture, given);
    if (plan.kind != ScreenPlan::Kind::as_it_is) {
        fitted = fit_to_screen(std::move(picture), plan);
        report(kit, "titlekit fix fits it to the screen: " + plan.report);
    }
    for (const std::string& line : focus_lines) report(kit, line);
    const Picture& result = fitted ? fitted->picture : picture;
    std::string why;
    if (!TitleBitmap::fits(result.width(), result.height(), why)) {
        report(kit, "titlekit fix cannot make one it takes either: it is " + why + ".");
        return false;
    }
    std::vector<std::uint8_t> numbers(static_cast<std::size_t>(result.pixel_count()));
    const DitherOutcome outcome =
        dither_picture(result,
                       DitherSettings{DitherMode::automatic, default_diffusion_strength,
                                      best_kernel_path(), choice},
                       numbers.data());
    const std::uint64_t pixels = numbers.size();
    if (outcome.exact_pixels == pixels) {
        // Nothing changes: nothing to choose.
        report(kit, "titlekit fix makes a bitmap it takes: all " + std::to_string(pixels) +
                        " pixels kept their colour exactly.");
        return true;
    }
    report(kit, "titlekit fix makes a bitmap it takes: " + std::to_string(outcome.exact_pixels) +
                    " of its " + std::to_string(pixels) + " pixels keep their exact colour.");
    // "used diffusion because ..." as the choice fix would make.
    report(kit, "By default it would use" + describe_dither_choice(outcome.choice).substr(4) + ".");
    return true;
}

int check_bitmap(const Kit& kit, const std::string& name, ByteString file, FixOptionsGiven& given) {
    const ImportVerdict verdict = check_as_the_import_does(name, file);
    const PaletteMatch& match = verdict.match;
    // A refusal gave the file up: it is read again for the report.
    if (!verdict.taken && !load_input(kit, name, file)) file.release();
    // Pixels per colour number, counted where the file holds them: the import took the bitmap, so
    // they are where it looked for them, with no row padding.
    std::array<std::uint64_t, 16> counts{};
    if (verdict.taken) {
        const std::uint64_t offset = read_u32le_or_zero(file, bmp_layout::pixel_data_offset_at);
        const std::uint64_t pixel_bytes = static_cast<std::uint64_t>(verdict.width) / 2 *
                                          static_cast<std::uint64_t>(verdict.height);
        count_nibbles(file.data() + offset, static_cast<std::size_t>(pixel_bytes), counts);
    }
    const std::vector<std::string> odd_fields =
        verdict.taken ? import_odd_fields(file) : std::vector<std::string>{};
    const Read<Picture> decoded = decode_bmp(std::move(file));
    if (decoded) {
        report(kit, name + ": a bitmap of " + size_text(decoded->width(), decoded->height()) +
                        ", " + describe_bmp_layout(decoded->facts.as<BmpFacts>()) + ".");
    } else if (verdict.taken) {
        // One story: a bitmap the import takes is described the way the import reads it.
        report(kit, name + ": a bitmap of " + size_text(verdict.width, verdict.height) +
                        ", 4 bits per pixel, as titleimport reads it.");
        for (const std::string& note : odd_fields) report(kit, "Note: " + note + ".");
    } else {
        report(kit, name + ": " + describe(decoded.refusal()) + ".");
    }

    if (!verdict.taken) {
        report(kit, "titleimport does not take it: " + message_of(verdict.code));
        report_advice(kit, verdict.advice);
        if (decoded) {
            std::string why;
            if (!TitleBitmap::fits(decoded->width(), decoded->height(), why)) {
                report(kit, "titlekit fix cannot make one it takes either: it is " + why + ".");
                return kit_failure;
            }
            report_fix_outcome(kit, *decoded, given);
            report_size_note(kit, decoded->width(), decoded->height());
        }
        return kit_failure;
    }

    const int used = count_bits(match.used);
    if (match.matched && match.renumbers()) {
        int renumbered = 0;
        for (std::size_t n = 0; n < 16; ++n) {
            if ((match.used >> n & 1) != 0 && match.game_number[n] != n) ++renumbered;
        }
        report(kit, "titleimport takes it, and matches its palette to the EGA colours: " +
                        std::to_string(renumbered) + " of the " + numbers_text(used) +
                        " it uses would show differently without the match.");
    } else {
        report(kit, "titleimport takes it.");
    }
    report_size_note(kit, verdict.width, verdict.height);
    if (!decoded) {
        // The import's palette match is all there is to go by, and its lines say the rest.
        if (match.matched) {
            report(kit, "The game shows it as painted.");
            return kit_success;
        }
        report(kit, "The game does not show it as painted:");
        report_advice(kit, verdict.advice);
        return kit_failure;
    }

    // The colour painted for a number against the EGA colour of the number the game gets: the
    // answer is the same for every pixel of that number.
    const Picture& picture = *decoded;
    const std::vector<Rgb>& palette = picture.palette();
    std::uint64_t differing = 0;
    for (std::size_t n = 0; n < 16; ++n) {
        // A number past the end of the palette is black, as the decoder reads it.
        const Rgb painted = n < palette.size() ? palette[n] : Rgb{0, 0, 0};
        const int game_number = match.renumbers() ? match.game_number[n] : static_cast<int>(n);
        if (ega_colour_of(painted) != game_number) differing += counts[n];
    }
    if (differing == 0) {
        report(kit, "The game shows it as painted.");
        return kit_success;
    }
    const std::uint64_t pixels = picture.pixel_count();
    report(kit, "The game does not show it as painted: " + std::to_string(differing) + " of its " +
                    std::to_string(pixels) + " pixels show in another colour.");
    // The import's own lines, ending with the fix: both programs tell the same story.
    report_advice(kit, verdict.advice);
    report_fix_outcome(kit, picture, given);
    return kit_failure;
}

// A picture of another format: what it is and what was read, and what fix makes of it. The
// import takes only BMP bitmaps, so this is never the file it takes as it is.
int check_picture(const Kit& kit, const std::string& name, ByteString file, int frame, bool upright,
                  FixOptionsGiven& given) {
    const PictureFormat format = sniff_picture_format(file);
    DecodeOptions options;
    options.frame = frame;
    options.upright = upright;
    // Read as fix reads it by default: reduced where the fit to the screen allows.
    if (const Read<PictureFacts> header = describe_picture(file, options)) {
        allow_reduced_decode(options, *header, ScreenFit::fit);
    }
    Read<Picture> read = read_picture(std::move(file), options);
    if (!read) {
        report(kit, name + ": " + describe(read.refusal()) + ".");
        return kit_failure;
    }
    Picture& picture = *read;
    report(kit, name + ": " + describe_picture(picture.facts) + ".");
    for (const PictureWarning& warning : picture.facts.warnings) {
        report(kit, "It was read despite a fault: " + describe_warning(warning) + ".");
    }
    report(kit, "titleimport does not take it: it reads BMP bitmaps, and this is a " +
                    std::string(picture_format_name(format)) + ".");
    // What fix does with it by default: fitted to the screen unless it is 320 x 200.
    report_fix_outcome(kit, std::move(picture), given);
    return kit_failure;
}

std::string lengths_text(const ArchiveEntry& entry) {
    if (entry.directory_lengths == LengthStyle::game && entry.cunk_lengths == LengthStyle::game) {
        return "the game's lengths";
    }
    std::string text = entry.directory_lengths == LengthStyle::game ? "the game's directory lengths"
                                                                    : "plain directory lengths";
    text += entry.cunk_lengths == LengthStyle::game ? ", the game's CUNK length"
                                                    : ", a plain CUNK length";
    return text;
}

// What keeps the archive from being the one titleimport writes.
std::vector<std::string> differences(const TitleArchive& archive, const ArchiveEntry& entry,
                                     const IlbmPicture& picture) {
    std::vector<std::string> found;
    if (archive.entries.size() != 1) {
        found.push_back(std::to_string(archive.entries.size()) + " entries, not 1");
    }
    if (entry.name != title_entry_name) found.push_back("an entry named " + entry.name);
    if (entry.directory_lengths != LengthStyle::game) {
        found.push_back("plain lengths in the directory, not the game's (less 2)");
    }
    if (entry.cunk_lengths != LengthStyle::game) {
        found.push_back("a plain CUNK length, not the game's (less 2)");
    }
    if (picture.form_length != LengthStyle::game) {
        found.push_back("IFF's FORM length, not the game's (which counts the FORM's own header)");
    }
    if (picture.compression != ilbm_uncompressed) found.push_back("ByteRun1 compression");
    if (picture.planes != 4) found.push_back(std::to_string(picture.planes) + " planes, not 4");
    if (picture.masking == 1) found.push_back("a mask plane");
    if (picture.width % 8 != 0) found.push_back("a width that is not a multiple of 8");
    if (picture.row_bytes != static_cast<std::uint64_t>(picture.width / 8) &&
        picture.width % 8 == 0) {
        found.push_back("plane rows padded to even lengths");
    }
    if (!picture.skipped_chunks.empty()) {
        std::string tags;
        for (const std::string& tag : picture.skipped_chunks)
            tags += (tags.empty() ? "" : ", ") + tag;
        found.push_back("other chunks (" + tags + ")");
    }
    if (archive.bytes_after_chunks != 0) {
        found.push_back(std::to_string(archive.bytes_after_chunks) + " bytes after the last entry");
    }
    return found;
}

int check_archive(const Kit& kit, const std::string& name, const ByteString& file) {
    const Read<TitleArchive> read = read_title_archive(file);
    if (!read) {
        report(kit, name + ": " + describe(read.refusal()) + ".");
        return kit_failure;
    }
    const TitleArchive& archive = *read;
    const std::size_t count = archive.entries.size();
    report(kit, name + ": the game's archive, version " + std::to_string(archive.version) + ", " +
                    std::to_string(count) + (count == 1 ? " entry, " : " entries, ") +
                    std::to_string(file.size()) + " bytes.");
    for (const ArchiveEntry& entry : archive.entries) {
        report(kit, "  " + entry.name + ": at offset " + std::to_string(entry.offset) + ", " +
                        std::to_string(entry.chunk_size) + " bytes, " + lengths_text(entry));
    }
    const Read<std::size_t> index = find_title_entry(archive);
    if (!index) {
        report(kit, "There is no title picture: " + describe(index.refusal()) + ".");
        return kit_failure;
    }
    const ArchiveEntry& entry = archive.entries[*index];
    const Read<IlbmPicture> picture = decode_ilbm(file, entry.content_at(), entry.content_size(),
                                                  PictureLimits{}.largest_pixel_count);
    if (!picture) {
        report(kit, "The title " + entry.name + " is " + describe(picture.refusal()) + ".");
        return kit_failure;
    }
    report(kit, "The title " + entry.name + ": " + describe_ilbm_picture(*picture) + ".");
    report(kit, "Every length checks out.");
    std::vector<std::string> found = differences(archive, entry, *picture);
    if (found.empty()) {
        // No differences: 4 planes, uncompressed, rows of width / 8 bytes, BMHD and BODY only.
        const IlbmPicture& title = *picture;
        const std::uint64_t body_at = static_cast<std::uint64_t>(title.stored_body - file.data());
        const std::uint64_t body_length =
            static_cast<std::uint64_t>(title.height) * 4 * title.row_bytes;
        if (!is_archive_titleimport_writes(file, title.width, title.height, body_at, body_length)) {
            found.push_back("BMHD fields other than the ones titleimport writes");
        }
    }
    if (found.empty()) {
        report(kit,
               "It is the archive titleimport writes for this picture: the game shows it as "
               "painted.");
        return kit_success;
    }
    std::string list;
    for (const std::string& difference : found) list += (list.empty() ? "" : "; ") + difference;
    report(kit, "The game reads archives as titleimport writes them, and this one differs: " +
                    list + ".");
    report(kit, "titlekit export, then titleimport, make one the game reads.");
    return kit_failure;
}

// The report of a file of any kind; `frame`, an animation's (0 is the first).
int check_file(const Kit& kit, const std::string& file_name, int frame, bool upright,
               FixOptionsGiven& given) {
    ByteString file;
    if (!load_input(kit, file_name, file)) return kit_failure;
    if (frame > 0) {
        // Only an animation has a frame past the first; the reader says which have none.
        DecodeOptions options;
        options.frame = frame;
        if (const Read<PictureFacts> facts = describe_picture(file, options); !facts) {
            report(kit, file_name + ": " + describe(facts.refusal()) + ".");
            return kit_failure;
        }
        return check_picture(kit, file_name, std::move(file), frame, upright, given);
    }
    // A damaged ZORIDAZ.CMP is still the game's archive: named so, it is checked as one.
    std::string lower_name = file_name;
    for (char& c : lower_name) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    const bool named_as_archive =
        lower_name.size() >= 4 && lower_name.compare(lower_name.size() - 4, 4, ".cmp") == 0;
    if (named_as_archive ||
        (file.size() >= archive_tag.size() &&
         std::memcmp(file.data(), archive_tag.data(), archive_tag.size()) == 0)) {
        return check_archive(kit, file_name, file);
    }
    const PictureFormat format = sniff_picture_format(file);
    if (format != PictureFormat::bmp && format != PictureFormat::other) {
        return check_picture(kit, file_name, std::move(file), 0, upright, given);
    }
    return check_bitmap(kit, file_name, std::move(file), given);
}

}  // namespace

int run_check(const Kit& kit, const std::string& file_name, const Adjustments& adjustments,
              int frame, const ScreenFocus& focus, bool upright) {
    FixOptionsGiven given{focus};
    const int status = check_file(kit, file_name, frame, upright, given);
    if (!focus.centred() && !given.focus_told) {
        report(kit, "Focus: not used (" + describe_focus(focus) +
                        "): check reports the file as it is; fix and preview use it under --fill.");
    }
    if (!adjustments.identity()) {
        report(kit, "Adjustments: none applied (" + describe_adjustments(adjustments) +
                        "): check reports the file as it is; fix and preview apply them.");
    }
    return status;
}

}  // namespace titleimport
