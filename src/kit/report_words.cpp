/*
 * Turns a command's report into sentences and hands them to the console. words_of sends check to
 * check_words and the other commands to made_words; these pick a branch by the refusal's stage and
 * by which optional parts of the report are set, then call helpers that append to one list of
 * lines. The order of those calls is the order of the sentences. The helpers read optional parts
 * without testing them, so each relies on the branch that led to it. What stops a command goes
 * into a separate complaint, which say prints last.
 */
#include "kit/report_words.h"

#include <string_view>

#include "colour/search_dither.h"
#include "kit/kit_console.h"
#include "kit/kit_defaults.h"
#include "kit/picture_words.h"
#include "kit/refusal_words.h"
#include "report/fatal_error.h"
#include "util/number_text.h"

namespace titleimport {

// Set in the middle of check's sentence "it reads ... pictures", so it has neither an article nor
// a full stop.
const std::string_view readable_formats = "PNG, JPEG, GIF, PCX, LBM (IFF ILBM and PBM) and BMP";

namespace {

// Begins with its own semicolon because it is hung on the end of a complaint. complaint_of leaves
// it out for check.
constexpr std::string_view nothing_written = "; nothing was written";

// Writes unsigned 64-bit counts as plain digits without grouping, so 64000 pixels read "64000".
std::string count(std::uint64_t value) {
    return std::to_string(value);
}

// Puts the separator before a part once there is text, so none stands at either end: "a", "b" and
// "c" with ", " give "a, b, c". An empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts, std::string_view between) {
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty()) text += between;
        text += part;
    }
    return text;
}

// The import's own lines (its advice), one by one.
std::vector<std::string> lines_of(std::string_view text) {
    // Cuts at each newline and drops it. "a\nb\n" gives "a" and "b" with no empty line after them,
    // while a blank line in the middle is kept as an empty string.
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Without a further newline, end is npos, and substr then takes all that is left.
        lines.emplace_back(text.substr(0, end));
        // The last line needs its own case: npos + 1 wraps to 0, which would remove nothing and
        // keep the loop running for ever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

// The error screen's message for a code of titleimport's, its lines joined.
std::string import_message(std::int16_t code) {
    // Searches the table by number, because the report carries the import's code as a plain 16-bit
    // value. A code that no entry has gives an empty string.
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

// The modes a user could choose instead, written as the option's values are.
// describe_dither_choice ends its sentence with them, so a new mode has to be added to each of
// these lists.
std::string_view others_than(DitherMode mode) {
    switch (mode) {
        case DitherMode::none:
            return "diffusion|pattern|search";
        case DitherMode::diffusion:
            return "none|pattern|search";
        case DitherMode::pattern:
            return "none|diffusion|search";
        case DitherMode::search:
            return "none|diffusion|pattern";
        case DitherMode::automatic:
            break;
    }
    // Reached by automatic, which is not itself among the values offered, so all four are listed.
    return "none|diffusion|pattern|search";
}

// One colour alone takes the singular; 0 reads "0 colours".
std::string colours_text(int colours) {
    return number(colours) + (colours == 1 ? " colour" : " colours");
}

// An error in hundredths as "1.25".
std::string hundredths(int value) {
    // The fraction has to be filled up to two digits: 205 leaves a remainder of 5, and without the
    // added 0 it would read "2.5" and not "2.05". The value must not be negative, since the
    // remainder would then bring a minus sign of its own.
    const std::string fraction = number(value % 100);
    return number(value / 100) + "." + (fraction.size() < 2 ? "0" : "") + fraction;
}

// What the picture is, as drawn: "the picture has 12 colours, at most 256, 80% of its pixels in
// flat areas (drawn art)".
std::string drawn_words(const DitherChoice& choice) {
    // The phrase has no full stop and no capital, as describe_dither_choice sets it after
    // "because" or after a semicolon.
    switch (choice.reason) {
        case DitherChoice::Reason::few_colours:
            return "the picture has " + colours_text(choice.distinct_colours) + ", at most 256, " +
                   number(choice.flat_percent) + "% of its pixels in flat areas (drawn art)";
        case DitherChoice::Reason::sprite:
            return "the picture is a sprite, " + colours_text(choice.distinct_colours) +
                   " in only " + size_text(choice.width, choice.height) + " pixels (drawn art)";
        case DitherChoice::Reason::few_colours_not_flat:
            return "the picture has " + colours_text(choice.distinct_colours) + " but only " +
                   number(choice.flat_percent) +
                   "% of its pixels in flat areas (a ramp or a photo, not drawn art)";
        case DitherChoice::Reason::many_colours:
            return "the picture has more than 256 colours (a photo)";
        // These two reasons get their words in describe_dither_choice before this function is
        // called, so there is nothing to say about them here.
        case DitherChoice::Reason::asked:
        case DitherChoice::Reason::all_ega_colours:
            break;
    }
    return "";
}

// "error 1.20, against 2.30 for pattern and 4.10 for none"
std::string errors_words(const DitherChoice& choice) {
    // Diffusion has no error in this list, so the chosen mode must be none, pattern or search.
    // With another mode, own would stay empty and the phrase would begin with a comma.
    const std::pair<DitherMode, int> errors[] = {{DitherMode::none, choice.none_error},
                                                 {DitherMode::pattern, choice.pattern_error},
                                                 {DitherMode::search, choice.search_error}};
    std::string own, others;
    // The order of the list is the order of the words. With search chosen at 120, none at 410 and
    // pattern at 230, the result is "error 1.20, against 4.10 for none and 2.30 for pattern".
    for (const auto& [mode, error] : errors) {
        if (mode == choice.mode) {
            own = "error " + hundredths(error);
        } else {
            others += (others.empty() ? "" : " and ") + hundredths(error) + " for " +
                      std::string(dither_mode_name(mode));
        }
    }
    return own + ", against " + others;
}

// Gives one clause without a capital or a full stop, because it is used in two ways: read_lines
// joins several with semicolons in one sentence, and check_bitmap_lines sets each in a note of its
// own.
std::string oddity_words(const ImportOddity& oddity) {
    using Kind = ImportOddity::Kind;
    switch (oddity.kind) {
        case Kind::no_signature:
            return "it does not begin with \"BM\"; titleimport does not read the signature";
        case Kind::odd_info_header:
            return "its info header is " + number(oddity.value) +
                   " bytes, a size no Windows bitmap has; titleimport reads the fields of the 40 "
                   "bytes it begins with";
        case Kind::planes:
            return "the planes field reads " + number(oddity.value) +
                   "; titleimport does not read it";
        case Kind::bits_field:
            // Both numbers are shown because they can differ: a field of 260 has a low byte of 4,
            // so such a bitmap is read as 4 bits per pixel.
            return "the bits field reads " + number(oddity.value) +
                   "; titleimport reads its low byte, " + number(oddity.value & 255) +
                   ", as the game's tools did";
        case Kind::negative_compression:
            return "the compression field reads " + number(oddity.value) +
                   "; titleimport takes any value below 1 as uncompressed, as the game's tools "
                   "did";
        case Kind::no_palette:
            return "its pixels start right after its header, with no palette; titleimport takes "
                   "the colour numbers as they are";
    }
    return "";
}

// Names one way in which an archive differs from what titleimport writes. check_archive_lines
// joins these phrases with semicolons, so they carry no full stop.
std::string difference_words(const ArchiveDifference& difference) {
    using Kind = ArchiveDifference::Kind;
    // A value that was not supplied becomes an empty string, which leaves a gap in the phrase and
    // avoids reading past the end of the list.
    const auto value = [&](std::size_t i) {
        return i < difference.values.size() ? difference.values[i] : std::string();
    };
    switch (difference.kind) {
        case Kind::entry_count:
            return value(0) + " entries, not 1";
        case Kind::entry_name:
            return "an entry named " + value(0);
        case Kind::plain_directory_lengths:
            return "plain lengths in the directory, not the game's (less 2)";
        case Kind::plain_cunk_length:
            return "a plain CUNK length, not the game's (less 2)";
        case Kind::iff_form_length:
            return "IFF's FORM length, not the game's (which counts the FORM's own header)";
        case Kind::byte_run_1:
            return "ByteRun1 compression";
        case Kind::planes:
            return value(0) + " planes, not 4";
        case Kind::mask_plane:
            return "a mask plane";
        case Kind::width_not_multiple_of_8:
            return "a width that is not a multiple of 8";
        case Kind::even_rows:
            return "plane rows padded to even lengths";
        case Kind::other_chunks:
            // Here the whole list is used, since the number of other chunks varies from archive to
            // archive.
            return "other chunks (" + joined(difference.values, ", ") + ")";
        case Kind::bytes_after:
            return value(0) + " bytes after the last entry";
        case Kind::other_bmhd_fields:
            return "BMHD fields other than the ones titleimport writes";
    }
    return "";
}

// The directory and the CUNK chunk state their lengths independently, so one may follow the game's
// rule while the other is plain.
std::string lengths_text(const ArchiveEntry& entry) {
    if (entry.directory_lengths == LengthStyle::game && entry.cunk_lengths == LengthStyle::game) {
        return "the game's lengths";
    }
    // At least one of the two is plain here, so each is named. Plain directory lengths with the
    // game's CUNK length read "plain directory lengths, the game's CUNK length".
    std::string text = entry.directory_lengths == LengthStyle::game ? "the game's directory lengths"
                                                                    : "plain directory lengths";
    text += entry.cunk_lengths == LengthStyle::game ? ", the game's CUNK length"
                                                    : ", a plain CUNK length";
    return text;
}

// Requires title_entry to be set. check_archive_lines therefore deals with an archive without a
// title before it calls this. The reference points into the report and is good for as long as the
// report is.
const ArchiveEntry& title_entry_of(const ArchiveFacts& archive) {
    return archive.archive.entries[*archive.title_entry];
}

// --- What was read ---

// "a bitmap of 300 x 188, 24 bits per pixel, ...": a bitmap is named so, any other picture by its
// format.
std::string picture_words(const PictureFacts& facts) {
    // The format alone does not settle it: as<BmpFacts>() is called once the layout is known to
    // hold those facts. A bitmap with some other layout is described like any other picture.
    if (facts.format == PictureFormat::bmp && std::holds_alternative<BmpFacts>(facts.layout)) {
        return "a bitmap of " + size_text(facts.width, facts.height) + ", " +
               describe_bmp_layout(facts.as<BmpFacts>());
    }
    return describe_picture(facts);
}

// fix's first lines: what was read, and what its decoder put up with.
void read_lines(const CommandReport& report, std::vector<std::string>& lines) {
    // The picture's facts are needed on both paths, also when the import did the reading.
    const PictureFacts& facts = *report.picture;
    // A set import means that the pixels came by the import's reading. The sentence then says so
    // and lists what was odd about the file, and the decoder's own layout words are not used.
    if (report.import) {
        std::string line = "Read " + report.input + " as titleimport reads it: a bitmap of " +
                           size_text(facts.width, facts.height) + ", 4 bits per pixel";
        std::vector<std::string> odd;
        for (const ImportOddity& oddity : report.import->oddities)
            odd.push_back(oddity_words(oddity));
        // The oddities join the same sentence, so the full stop is held back until after them.
        if (!odd.empty()) line += "; " + joined(odd, "; ");
        lines.push_back(line + ".");
        return;
    }
    lines.push_back("Read " + report.input + ": " + picture_words(facts) + ".");
}

// Adds one sentence for each warning and nothing when there are none. These are the kit's own
// decoder's warnings, so made_words skips the call when the import did the reading.
void warning_lines(const PictureFacts& facts, std::vector<std::string>& lines) {
    for (const PictureWarning& warning : facts.warnings) {
        lines.push_back("It was read despite a fault: " + describe_warning(warning) + ".");
    }
}

// Needs an archive whose title entry was found and whose title was read, as both are used without
// a test. made_words calls it after it has ruled out a refusal.
std::string archive_read_line(const CommandReport& report) {
    const ArchiveFacts& archive = *report.archive;
    const std::size_t entries = archive.archive.entries.size();
    return "Read " + report.input + ": the game's archive, " + count(entries) +
           (entries == 1 ? " entry" : " entries") + "; took " + title_entry_of(archive).name +
           ": " + describe_ilbm(*archive.title) + ".";
}

// "47 pixels kept their colour exactly, 16 were dithered by error diffusion"
std::string outcome_words(const ColourFacts& colours) {
    // Both counts are unsigned, so exact_pixels must not exceed pixels or the difference would
    // wrap to a huge number. With 63 pixels of which 47 are exact, 16 are left for the second half
    // of the sentence.
    const std::uint64_t others = colours.pixels - colours.exact_pixels;
    if (others == 0) return "all " + count(colours.pixels) + " pixels kept their colour exactly";
    const std::string words =
        count(colours.exact_pixels) + " pixels kept their colour exactly, " + count(others);
    switch (colours.choice.mode) {
        case DitherMode::diffusion:
            // At strength 0 no error is carried on: each pixel is its nearest colour.
            if (colours.strength > 0) return words + " were dithered by error diffusion";
            break;
        case DitherMode::pattern:
            return words + " were dithered with a pattern";
        case DitherMode::search:
            return words + " were dithered by the search against the eye model";
        case DitherMode::automatic:
        case DitherMode::none:
            break;
    }
    // Shared by mode none, automatic, and diffusion at strength 0, where the switch leaves without
    // returning.
    return words + " were given the nearest EGA colour";
}

// Says in one sentence where the colour numbers came from. Six ways return from the switch;
// import_untrusted leaves it, because its sentence has to look up the header's size first.
std::string colour_line(const CommandReport& report, const ColourFacts& colours) {
    using Way = ColourFacts::Way;
    switch (colours.way) {
        case Way::dithered:
            return "Colours: " + outcome_words(colours) + ".";
        case Way::numbers_kept:
            // shown_differently decides between the two endings: at 0 the numbers already stand
            // for the colours the game will show.
            return "Colours: kept the colour numbers as they are; " +
                   (colours.shown_differently == 0
                        ? std::string("the game shows every pixel as painted.")
                        : count(colours.shown_differently) +
                              " pixels have a colour here that the game shows differently.");
        case Way::import_matched:
            return "Colours: the palette's EGA colours, as titleimport matches them.";
        case Way::import_kept:
            return "Colours: kept the colour numbers as they are.";
        case Way::import_nearest:
            return "Colours: each colour number was given the nearest EGA colour of its palette "
                   "entry.";
        case Way::import_untrusted:
            break;
    }
    // General words that stay when the oddities do not include the header's size, so that the
    // sentence is complete either way.
    std::string header = "an info header of a size no Windows bitmap has";
    // This way is one of the import's, so report.import must be set here.
    for (const ImportOddity& oddity : report.import->oddities) {
        if (oddity.kind == ImportOddity::Kind::odd_info_header) {
            header = "an info header of " + number(oddity.value) + " bytes";
        }
    }
    return "Colours: kept the colour numbers as they are, as titleimport keeps them: after " +
           header + " the palette cannot be trusted.";
}

// fix's lines on what it made: the fit and the colours.
void made_lines(const CommandReport& report, std::vector<std::string>& lines) {
    // The order is what a reader would follow: the fit, the focus, the adjustments, the dithering
    // and last the colours. The report must hold a title.
    const TitleFacts& title = *report.title;
    // A picture taken as it is gets no line about the fit, and unused_focus_line is then given a
    // null plan, as it expects for such a picture.
    const bool fitted = title.plan.kind != ScreenPlan::Kind::as_it_is;
    if (fitted) lines.push_back(describe_screen_plan(title.plan));
    // For a picture the import read, the focus has its own sentence further down. The two tests on
    // report.import exclude each other, so the focus is not explained twice.
    if (!report.import) {
        const std::string unused =
            unused_focus_line(report.focus, title.plan.mode, fitted ? &title.plan : nullptr);
        if (!unused.empty()) lines.push_back(unused);
    }
    using Way = ColourFacts::Way;
    // How the colours were made decides whether the adjustments had an effect, and so which of the
    // three sentences below is true.
    const Way way = title.colours.way;
    if (!report.adjustments.identity()) {
        const std::string asked = describe_adjustments(report.adjustments);
        // These are the two ways that pick new colours from the picture's or the palette's own, so
        // the adjustments could be applied first.
        if (way == Way::dithered || way == Way::import_nearest) {
            lines.push_back("Adjusted the colours: " + asked + ".");
        } else if (way == Way::import_matched) {
            lines.push_back("Adjustments: none applied (" + asked +
                            "): the palette's colours are the EGA colours, taken as they are.");
        } else {
            // Left over are the ways that keep the numbers: numbers_kept, import_kept and
            // import_untrusted. No colour is computed for them, so there was nothing to adjust.
            lines.push_back("Adjustments: none applied (" + asked +
                            "): the colour numbers are kept as they are.");
        }
    }
    if (report.import && !report.focus.centred()) {
        lines.push_back("Focus: not used (" + describe_focus(report.focus) +
                        "): the bitmap keeps its own size, as titleimport reads it.");
    }
    // Other ways use no dithering, so their choice would explain something that did not happen.
    if (way == Way::dithered) {
        lines.push_back("Dithering: used " + describe_dither_choice(title.colours.choice) + ".");
    }
    lines.push_back(colour_line(report, title.colours));
}

void written_lines(const WrittenFile& written, std::vector<std::string>& lines) {
    switch (written.kind) {
        case WrittenFile::Kind::title_bitmap:
            // The bitmap's rows may be wider than the picture: 300 pixels become 304, the next
            // multiple of 8. The padding is told because it adds a strip that was not in the
            // input.
            if (written.padded_width != written.width) {
                lines.push_back("Padded the width from " + number(written.width) + " to " +
                                number(written.padded_width) +
                                " pixels with colour 0 on the right: the game needs a multiple "
                                "of 8.");
            }
            // Compares the padded width, since that is what the file holds: a picture of 313 x 200
            // padded to 320 x 200 gets no note.
            if (written.padded_width != screen_width || written.height != screen_height) {
                lines.push_back("Note: the game's title screen is " +
                                size_text(screen_width, screen_height) + "; this picture is " +
                                size_text(written.padded_width, written.height) + ".");
            }
            lines.push_back(
                "Wrote " + written.name + ": " + size_text(written.padded_width, written.height) +
                ", 4 bits per pixel in the 16 EGA colours, " + count(written.bytes) + " bytes.");
            return;
        case WrittenFile::Kind::screen_png: {
            // The 4:3 remark holds for a full screen drawn with the default block. Another block
            // size or a smaller picture would make it untrue, so all four numbers must match.
            const bool game_screen = written.block_width == default_pixel_width &&
                                     written.block_height == default_pixel_height &&
                                     written.width == screen_width &&
                                     written.height == screen_height;
            // The sizes in the report count the game's pixels, and the PNG's own size is that
            // times the block: 320 x 200 with blocks of 2 x 2 is a PNG of 640 x 400.
            lines.push_back("Wrote " + written.name + ": a PNG of " +
                            size_text(written.width * written.block_width,
                                      written.height * written.block_height) +
                            ", each pixel " + number(written.block_width) + " x " +
                            number(written.block_height) +
                            (game_screen ? ", as the game's 4:3 screen shows it." : "."));
            return;
        }
        // This kind has one PNG pixel for each of the picture's, so no block size is mentioned.
        case WrittenFile::Kind::title_png:
            lines.push_back("Wrote " + written.name + ": a PNG of " +
                            size_text(written.width, written.height) + " in the 16 EGA colours.");
            return;
    }
}

// --- Why a command stopped ---

// The input's name as a bitmap's: its extension .bmp (in its case), or that added.
std::string bitmap_name_for(const std::string& name) {
    // Both kinds of slash count as separators.
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t dot = name.find_last_of('.');
    // A dot belongs to the name when it comes after the last slash. In "art.v2/title" the dot is
    // the folder's, so the result is "art.v2/title.bmp" and the folder's name stays whole.
    const bool has_extension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = has_extension ? name.substr(0, dot) : name;
    // The first letter after the dot decides the case: "TITLE.PNG" gives "TITLE.BMP". The length
    // is tested first because a name may end in its dot; "title." gives "title.bmp".
    const bool upper =
        has_extension && dot + 1 < name.size() && name[dot + 1] >= 'A' && name[dot + 1] <= 'Z';
    return stem + (upper ? ".BMP" : ".bmp");
}

// Builds the one sentence that says why a command stopped; report.refusal must be set. Refusals
// about the output begin with or name the output file, and the others begin with the input's name.
std::string complaint_of(const CommandReport& report) {
    const Refusal& refusal = *report.refusal;
    const std::string& input = report.input;
    const std::string& output = report.output;
    // check writes nothing, so it does not say that nothing was written.
    const std::string nothing =
        report.command == KitCommand::check ? std::string() : std::string(nothing_written);
    // A refusal with fewer values than the sentence uses leaves a gap there and is not read past
    // its end.
    const auto value = [&](std::size_t i) {
        return i < refusal.values.size() ? refusal.values[i] : std::string();
    };
    // These codes need more than their words from the table: the output's name, a hint on what to
    // do next, or facts about the picture. They are tried before the stage, so such a code keeps
    // its sentence at whatever stage it came up.
    switch (refusal.code) {
        case RefusalCode::output_is_input:
            return output +
                   " is the input; titlekit never writes over its input, so nothing was "
                   "written. Name another OUTPUT.";
        case RefusalCode::output_is_another_name_for_input:
            return output + " is another name for the input " + input +
                   "; titlekit never writes over its input, so nothing was written. Name another "
                   "OUTPUT.";
        case RefusalCode::output_exists:
            return output + " exists already, so nothing was written; give --force to replace it";
        case RefusalCode::output_not_written:
            return "cannot write " + output + ": " + value(0) + nothing;
        case RefusalCode::output_not_written_old_kept:
            return "cannot write " + output + ": " + value(0) + "; the old file is left as it was";
        case RefusalCode::png_too_large:
            return output + " would be " + value(0) + " x " + value(1) +
                   ", more pixels than titlekit writes" + nothing;
        case RefusalCode::png_not_written:
            return "cannot make " + output + ": " + describe(refusal) + nothing;
        // Adds what the picture is, so that the user sees why it has no palette. A 24-bit bitmap
        // reads "a.bmp: --keep-numbers needs a picture with a palette, and this one has 24 bits
        // per pixel; nothing was written". The picture's facts must be in the report.
        case RefusalCode::keep_numbers_without_palette: {
            const PictureFacts& facts = *report.picture;
            const std::string what =
                facts.format == PictureFormat::bmp && std::holds_alternative<BmpFacts>(facts.layout)
                    ? "has " + number(facts.as<BmpFacts>().bits_per_pixel) + " bits per pixel"
                    : "is " + describe_picture(facts);
            return input + ": " + describe(refusal) + ", and this one " + what + nothing;
        }
        // Ends with a command that would work for this file: for "title.png" it proposes "titlekit
        // fix title.png title.bmp". Needs report.picture for the format's name.
        case RefusalCode::in_place_not_a_bitmap:
            return input + ": " + describe(refusal) + ", and this is " +
                   format_with_article(report.picture->format) + nothing +
                   ". To make a bitmap of it: titlekit fix " + input + " " + bitmap_name_for(input);
        default:
            break;
    }
    // The fault lies in one entry of the archive, so the sentence names that entry as well as the
    // file.
    if (report.stage == RefusalStage::title_entry) {
        return input + ": " + title_entry_of(*report.archive).name + " is " + describe(refusal) +
               nothing;
    }
    // The common form, such as "a.gif: no such file; nothing was written".
    return input + ": " + describe(refusal) + nothing;
}

// --- check ---

// `fitted`: fix fits the picture to the screen; else it takes it as titleimport reads it (a bitmap
// only the import reads), whose width is always whole bytes of planes.
void size_note(std::int64_t width, std::int64_t height, bool fitted,
               std::vector<std::string>& lines) {
    // A picture that already has the screen's size needs no note.
    if (width == screen_width && height == screen_height) return;
    const std::string note = "Note: the game's title screen is " +
                             size_text(screen_width, screen_height) + "; this picture is " +
                             size_text(width, height);
    // Must come before the general sentence, which promises a fit to the screen that fix does not
    // make for such a bitmap.
    if (!fitted) {
        lines.push_back(note +
                        ", which titlekit fix keeps at its own size, as titleimport reads it.");
        return;
    }
    // The padding is mentioned when there would be some: 300 leaves 4 when divided by 8, while 640
    // leaves 0 and the sentence simply ends.
    lines.push_back(note +
                    ", which titlekit fix fits to the screen; with --keep-size it keeps its size" +
                    (width % 8 != 0 ? " (padding the width to a multiple of 8)." : "."));
}

// What fix would make of it by default: the fit, how many pixels keep their exact colour, and
// the mode it would use and why.
void fix_would_make_lines(const CommandReport& report, std::vector<std::string>& lines) {
    // Either title_refused or title must be set when this is called. The refusal is tested first,
    // since without a title there are no facts for the lines below.
    if (report.title_refused) {
        lines.push_back("titlekit fix cannot make one it takes either: it is " +
                        describe(*report.title_refused) + ".");
        return;
    }
    const TitleFacts& title = *report.title;
    if (title.plan.kind != ScreenPlan::Kind::as_it_is) {
        lines.push_back("titlekit fix fits it to the screen: " + describe_screen_plan(title.plan));
    }
    // What fix does with the focus given: the part of the picture it keeps under --fill, and what
    // of the focus moves nothing.
    if (title.fill_plan) {
        // This is a second plan beside the default one, made to show what --fill would do with the
        // focus the user gave.
        const ScreenPlan& fill = *title.fill_plan;
        // The plan is worth a line when the scaled picture reaches past the screen on some side,
        // because only then is a part cut off and the focus has something to decide.
        if (fill.kind == ScreenPlan::Kind::scaled &&
            (fill.scaled_width > screen_width || fill.scaled_height > screen_height)) {
            lines.push_back("With --fill and this focus, titlekit fix fits it so: " +
                            describe_screen_plan(fill));
        }
        // Asked of the fill plan and not of the default one, since a focus takes effect under
        // --fill.
        const std::string unused = unused_focus_line(report.focus, ScreenFit::fill, &fill);
        if (!unused.empty()) lines.push_back(unused);
    }
    const ColourFacts& colours = title.colours;
    if (colours.exact_pixels == colours.pixels) {
        // Nothing changes: nothing to choose.
        lines.push_back("titlekit fix makes a bitmap it takes: all " + count(colours.pixels) +
                        " pixels kept their colour exactly.");
        return;
    }
    // Some pixels change from here on, so the mode that would be used, and the reason for it,
    // matter to the reader.
    lines.push_back("titlekit fix makes a bitmap it takes: " + count(colours.exact_pixels) +
                    " of its " + count(colours.pixels) + " pixels keep their exact colour.");
    lines.push_back("By default it would use " + describe_dither_choice(colours.choice) + ".");
}

// The two leading spaces set the import's own lines under the sentence before them and apart from
// check's.
void advice_lines(const ImportVerdict& import, std::vector<std::string>& lines) {
    for (const std::string& line : lines_of(import.advice)) lines.push_back("  " + line);
}

// The kit's decoder's codes for a file that is no bitmap at all.
bool not_a_bitmap(const Refusal& refusal) {
    // The codes listed are for files that start as something else. A code such as
    // bmp_unknown_header gives false: that file is a bitmap, though not one the decoder reads. A
    // new code of the first kind must be added here, or check_bitmap_lines will quote the error
    // screen for it.
    switch (refusal.code) {
        case RefusalCode::bmp_os2_bitmap_array:
        case RefusalCode::bmp_game_archive:
        case RefusalCode::bmp_other_image:
        case RefusalCode::bmp_icon_or_pointer:
        case RefusalCode::bmp_unknown_start:
            return true;
        default:
            return false;
    }
}

// Tells of two readers that may disagree: the kit's decoder, which leaves either report.picture or
// decoder_refused, and the import, whose verdict is in import.taken. The first block says what the
// file is, the second why the import refuses it, and the rest how the game would show it. Both
// report.import and report.bitmap must be set.
void check_bitmap_lines(const CommandReport& report, std::vector<std::string>& lines) {
    const ImportVerdict& import = *report.import;
    const BitmapCheckFacts& bitmap = *report.bitmap;
    const std::string& name = report.input;
    if (report.picture) {
        lines.push_back(name + ": " + picture_words(*report.picture) + ".");
    } else if (import.taken) {
        // One story: a bitmap the import takes is described the way the import reads it.
        lines.push_back(name + ": a bitmap of " + size_text(import.width, import.height) +
                        ", 4 bits per pixel, as titleimport reads it.");
        for (const ImportOddity& oddity : import.oddities) {
            lines.push_back("Note: " + oddity_words(oddity) + ".");
        }
    } else {
        // Neither reader took the file, so the decoder's refusal is the best description of it.
        // decoder_refused must be set whenever report.picture is not.
        lines.push_back(name + ": " + describe(*bitmap.decoder_refused) + ".");
    }

    if (!import.taken) {
        if (!report.picture && not_a_bitmap(*bitmap.decoder_refused)) {
            // No bitmap at all: the error screen's words for its bits field would mislead, and
            // fix does not read it either.
            lines.push_back(
                "titleimport does not take it: it reads BMP bitmaps, and this is not "
                "one.");
            lines.push_back("titlekit fix does not read it either: it reads " +
                            std::string(readable_formats) + " pictures.");
            return;
        }
        // For a real bitmap the user is shown the same message that titleimport itself would give,
        // followed by its advice.
        lines.push_back("titleimport does not take it: " + import_message(import.code));
        advice_lines(import, lines);
        // What fix would make can be told when the kit's decoder read the picture. Without that
        // there is neither a title nor a refusal of one to describe.
        if (report.picture) {
            fix_would_make_lines(report, lines);
            if (!report.title_refused)
                size_note(report.picture->width, report.picture->height, true, lines);
        }
        return;
    }

    const PaletteMatch& match = import.match;
    // Counts colour numbers, not pixels: 3 renumbered of 12 used reads "3 of the 12 colour numbers
    // it uses would show differently without the match".
    if (bitmap.numbers_renumbered > 0) {
        lines.push_back("titleimport takes it, and matches its palette to the EGA colours: " +
                        number(bitmap.numbers_renumbered) + " of the " +
                        number(bitmap.numbers_used) +
                        (bitmap.numbers_used == 1 ? " colour number" : " colour numbers") +
                        " it uses would show differently without the match.");
    } else {
        lines.push_back("titleimport takes it.");
    }
    // A bitmap only titleimport reads is taken by fix as the import reads it: at its own size.
    size_note(import.width, import.height, report.picture.has_value(), lines);
    if (!report.picture) {
        // The import's palette match is all there is to go by, and its lines say the rest.
        if (match.matched) {
            // The file has no decoded picture to compare pixel by pixel, so a matched palette is
            // taken as the sign that the colours will be right.
            lines.push_back("The game shows it as painted.");
            return;
        }
        lines.push_back("The game does not show it as painted:");
        advice_lines(import, lines);
        return;
    }
    // With the picture at hand the verdict rests on its pixels. At 0 there is nothing for fix to
    // improve, so its lines are left out.
    if (bitmap.shown_differently == 0) {
        lines.push_back("The game shows it as painted.");
        return;
    }
    lines.push_back("The game does not show it as painted: " + count(bitmap.shown_differently) +
                    " of its " + count(bitmap.pixels) + " pixels show in another colour.");
    // The import's own lines, ending with the fix: both programs tell the same story.
    advice_lines(import, lines);
    // The picture is set at this point, so fix's result can be told after the import's advice.
    fix_would_make_lines(report, lines);
}

// For pictures that are no bitmaps. The import's refusal follows from the format alone, so no code
// or advice of its own is quoted, and the lines turn at once to what fix would make.
void check_picture_lines(const CommandReport& report, std::vector<std::string>& lines) {
    const PictureFacts& facts = *report.picture;
    lines.push_back(report.input + ": " + describe_picture(facts) + ".");
    warning_lines(facts, lines);
    lines.push_back("titleimport does not take it: it reads BMP bitmaps, and this is " +
                    format_with_article(facts.format) + ".");
    fix_would_make_lines(report, lines);
}

// Lists the entries first and judges the title after that, so a file whose title is missing or
// faulty still gets its directory shown.
void check_archive_lines(const CommandReport& report, std::vector<std::string>& lines) {
    const ArchiveFacts& archive = *report.archive;
    const std::size_t entries = archive.archive.entries.size();
    lines.push_back(report.input + ": the game's archive, version " +
                    number(archive.archive.version) + ", " + count(entries) +
                    (entries == 1 ? " entry, " : " entries, ") + count(archive.file_size) +
                    " bytes.");
    for (const ArchiveEntry& entry : archive.archive.entries) {
        lines.push_back("  " + entry.name + ": at offset " + count(entry.offset) + ", " +
                        count(entry.chunk_size) + " bytes, " + lengths_text(entry));
    }
    // Has to come before title_entry_of, which needs a title entry to exist.
    if (report.stage == RefusalStage::no_title) {
        lines.push_back("There is no title picture: " + describe(*report.refusal) + ".");
        return;
    }
    const std::string& title = title_entry_of(archive).name;
    // The entry was found but its picture was refused. Returning here keeps the lines below from
    // using archive.title, which is read without a test.
    if (report.stage == RefusalStage::title_entry) {
        lines.push_back("The title " + title + " is " + describe(*report.refusal) + ".");
        return;
    }
    lines.push_back("The title " + title + ": " + describe_ilbm(*archive.title) + ".");
    // Both returns above have been passed, so no refusal about the title stands against this
    // sentence.
    lines.push_back("Every length checks out.");
    // No differences means that the archive matches what titleimport writes, and the report can
    // end on that.
    if (archive.differences.empty()) {
        lines.push_back(
            "It is the archive titleimport writes for this picture: the game shows it as "
            "painted.");
        return;
    }
    // The differences are gathered first because they all go into one sentence.
    std::vector<std::string> found;
    for (const ArchiveDifference& difference : archive.differences) {
        found.push_back(difference_words(difference));
    }
    lines.push_back("The game reads archives as titleimport writes them, and this one differs: " +
                    joined(found, "; ") + ".");
    lines.push_back("titlekit export, then titleimport, make one the game reads.");
}

// The order of the tests matters: a file that could not be read or held in memory comes first, as
// nothing else in the report can then be relied on. After that come a decoder's refusal, the
// archive, the bitmap and last any other picture.
ReportWords check_words(const CommandReport& report) {
    ReportWords words;
    std::vector<std::string>& lines = words.lines;
    // The file could not be read, or the system gave no memory for its picture: no report.
    if (report.stage == RefusalStage::reading || report.stage == RefusalStage::making) {
        words.complaint = complaint_of(report);
    } else if (report.stage == RefusalStage::decoding && !report.bitmap) {
        // For check a refused picture is a finding, so it is a line and not a complaint. A refused
        // bitmap has report.bitmap set and goes to check_bitmap_lines, which also gives the
        // import's view of it.
        lines.push_back(report.input + ": " + describe(*report.refusal) + ".");
    } else if (report.archive) {
        check_archive_lines(report, lines);
    } else if (report.bitmap) {
        check_bitmap_lines(report, lines);
    } else {
        // What is left must be a picture that was decoded, since check_picture_lines uses
        // report.picture without a test.
        check_picture_lines(report, lines);
    }
    // A focus said of what fix would make is told; else it is said to be unused.
    if (!report.focus.centred() && !report.title && !report.title_refused) {
        lines.push_back("Focus: not used (" + describe_focus(report.focus) +
                        "): check reports the file as it is; fix and preview use it under --fill.");
    }
    // Unlike the focus, this is said even when the report holds a title. It can also stand beside
    // a complaint, as the lines and the complaint are separate.
    if (!report.adjustments.identity()) {
        lines.push_back("Adjustments: none applied (" + describe_adjustments(report.adjustments) +
                        "): check reports the file as it is; fix and preview apply them.");
    }
    return words;
}

// --- fix, preview and export ---

ReportWords made_words(const CommandReport& report) {
    // The command's result is told in one of three forms: an archive, a bitmap shown as
    // titleimport takes it, or a picture that went through fix. The line on the written file
    // follows whichever it was.
    ReportWords words;
    if (report.refusal) {
        // A refusal gives the complaint alone. Lines on what was read would suggest a result, and
        // the parts they need may not be set.
        words.complaint = complaint_of(report);
        return words;
    }
    std::vector<std::string>& lines = words.lines;
    // Worded once here because two of the branches below quote it.
    const std::string asked = describe_adjustments(report.adjustments);
    const bool adjusting = !report.adjustments.identity();
    if (report.archive) {
        lines.push_back(archive_read_line(report));
        if (adjusting) {
            lines.push_back("Adjustments: none applied (" + asked +
                            "): the archive's title is shown as the game shows it.");
        }
        if (!report.focus.centred()) {
            lines.push_back("Focus: not used (" + describe_focus(report.focus) +
                            "): the archive's title is shown as the game shows it.");
        }
    } else if (!report.title) {
        // preview of a bitmap titleimport takes: its numbers after its palette match.
        const ImportVerdict& import = *report.import;
        // Matched is not enough for the remark on the palette: renumbers() must hold as well, so a
        // palette that was right from the start is not said to have been changed.
        lines.push_back("Read " + report.input + ": a bitmap titleimport takes, " +
                        size_text(import.width, import.height) +
                        "; shown as it puts it into the archive" +
                        (import.match.matched && import.match.renumbers()
                             ? ", its palette matched to the EGA colours."
                             : "."));
        // The user's options are acknowledged even where they do nothing, so that an unchanged
        // picture does not come as a surprise.
        if (adjusting) {
            lines.push_back("Adjustments: none applied (" + asked +
                            "): titleimport takes this bitmap as it is.");
        }
        if (!report.focus.centred()) {
            lines.push_back("Focus: not used (" + describe_focus(report.focus) +
                            "): titleimport takes this bitmap as it is.");
        }
    } else {
        // Tells the steps in their order: what was read, that a preview shows fix's result, what
        // the decoder put up with, and what was made of it.
        read_lines(report, lines);
        if (report.command == KitCommand::preview) {
            lines.push_back("Shown as titlekit fix makes it, with these options.");
        }
        if (!report.import) warning_lines(*report.picture, lines);
        made_lines(report, lines);
    }
    // Last, as the file is the end of the work; written is absent when there was no output to tell
    // of.
    if (report.written) written_lines(*report.written, lines);
    return words;
}

}  // namespace

// The one form for sizes in this report, as in "320 x 200", used for pictures, blocks and pixels
// alike.
std::string size_text(std::int64_t width, std::int64_t height) {
    return number(width) + " x " + number(height);
}

// Names the mode, gives the reason for it and ends with the other modes. For pattern chosen by the
// user it reads "pattern as asked; choose another with --dither none|diffusion|search", without a
// full stop, which callers add.
std::string describe_dither_choice(const DitherChoice& choice) {
    std::string words(dither_mode_name(choice.mode));
    const std::string limit = count(search_pixel_limit);
    // The mode may differ from the one asked for: a search handed over because of the picture's
    // size names both the limit and the picture's own number of pixels.
    if (choice.reason == DitherChoice::Reason::asked) {
        words += choice.search_handed_over
                     ? " in place of search, which takes at most " + limit +
                           " pixels, and the picture has " + count(choice.pixels)
                     : " as asked";
    } else if (choice.reason == DitherChoice::Reason::all_ega_colours) {
        words +=
            " because every colour of the picture is an EGA colour (within 8 on each of red, "
            "green and blue): it is taken exactly";
    } else {
        // The mode was chosen for the user, so the sentence has to give the grounds: how near each
        // candidate looks, what sort of picture it is, or both.
        switch (choice.look) {
            case DitherChoice::Look::nearest:
                words += " because it looks nearest the picture to the eye (" +
                         errors_words(choice) + "); " + drawn_words(choice);
                break;
            case DitherChoice::Look::drawn_art_flat:
                words += " because " + drawn_words(choice) + " and none looks within " +
                         number(drawn_art_margin_percent) + "% of the nearest to the eye (" +
                         errors_words(choice) + "): its flat areas stay flat";
                break;
            case DitherChoice::Look::too_large:
            case DitherChoice::Look::not_looked:
                // The candidates' errors are not quoted for these two looks; what the picture is
                // gives the whole reason.
                words += " because " + drawn_words(choice);
                // Added when search would have been the choice but for the size, so that the
                // reader knows why it was passed over.
                if (choice.search_handed_over) {
                    words += "; at " + count(choice.pixels) +
                             " pixels it is too large to search (at most " + limit + ")";
                }
                break;
        }
    }
    words += "; choose another with --dither ";
    words += others_than(choice.mode);
    return words;
}

std::string describe_adjustments(const Adjustments& adjustments) {
    // Positive values get a plus sign and 0 stands bare: 20, 0 and -5 read "+20", "0" and "-5".
    const auto signed_words = [](int value) { return (value > 0 ? "+" : "") + number(value); };
    const int gamma = adjustments.gamma_hundredths;
    std::string gamma_words = number(gamma / 100);
    // Gamma drops needless zeros, unlike hundredths: 100 reads "1", 220 reads "2.2" and 225 reads
    // "2.25".
    if (gamma % 100 != 0) {
        gamma_words += '.';
        // The tenths digit is written even when it is 0, which keeps 205 as "2.05".
        gamma_words += number(gamma % 100 / 10);
        if (gamma % 10 != 0) gamma_words += number(gamma % 10);
    }
    return "brightness " + signed_words(adjustments.brightness) + ", contrast " +
           signed_words(adjustments.contrast) + ", saturation " +
           signed_words(adjustments.saturation) + ", gamma " + gamma_words;
}

// Words the plan as one full sentence with its own full stop. The kind is looked at first; the
// mode matters for scaled plans alone, which leave the switch and are worded below it.
std::string describe_screen_plan(const ScreenPlan& plan) {
    const std::string size = size_text(plan.source_width, plan.source_height);
    switch (plan.kind) {
        case ScreenPlan::Kind::as_it_is:
            // Distinguishes a picture that was already right from one that was merely left at its
            // size.
            if (plan.source_width == screen_width && plan.source_height == screen_height) {
                return "Took " + size + " as it is: the game's own size.";
            }
            return "Kept " + size + " at its own size.";
        // Whole blocks divide evenly: a picture of 1280 x 800 with blocks of 4 x 4 gives 320 x
        // 200.
        case ScreenPlan::Kind::whole_blocks:
            return "Reduced " + size + " to 320 x 200 by whole " +
                   size_text(plan.block, plan.block) +
                   " blocks: it is a 320 x 200 picture enlarged, each block one colour.";
        case ScreenPlan::Kind::whole_pixels: {
            const bool beside = plan.scaled_width < screen_width;
            const bool above = plan.scaled_height < screen_height;
            // The case with bars on both axes is tested first, or it would be taken for bars above
            // and below alone. A scaled size of 300 x 188 leaves room both ways.
            const std::string bars = beside && above ? "with black bars around it"
                                     : above         ? "with black bars above and below"
                                     : beside        ? "with black bars on the left and right"
                                                     : "filling the screen";
            // At 1 x 1 nothing is enlarged, so the sentence says "Kept".
            if (plan.pixel_width == 1 && plan.pixel_height == 1) {
                return "Kept " + size + " pixel for pixel as drawn art, " + bars +
                       ": whole pixels keep it crisp.";
            }
            return "Enlarged " + size + " by whole pixels, each " +
                   size_text(plan.pixel_width, plan.pixel_height) + " of the game's, to " +
                   size_text(plan.scaled_width, plan.scaled_height) +
                   " as the game's 4:3 screen shows it, " + bars + ": drawn art stays crisp.";
        }
        case ScreenPlan::Kind::scaled:
            break;
    }
    // The common start of the sentences for fit and fill. It ends in a comma and a space, so what
    // follows must go on from there.
    const std::string seen = "Scaled " + size + " to " +
                             size_text(plan.scaled_width, plan.scaled_height) +
                             " as the game's 4:3 screen shows it, ";
    switch (plan.mode) {
        case ScreenFit::fit:
            // Tested before wide(), since a picture of the screen's own shape has no bars on
            // either side.
            if (plan.fills_screen()) return seen + "filling the screen.";
            return seen + (plan.wide() ? "with black bars above and below."
                                       : "with black bars on the left and right.");
        case ScreenFit::fill: {
            if (plan.fills_screen()) return seen + "filling the screen.";
            const bool wide = plan.wide();
            // Only the axis that is cut matters: a wide picture loses columns, so the focus across
            // is read, and otherwise the focus down.
            if (wide ? plan.focus.across == ScreenFocus::centre
                     : plan.focus.down == ScreenFocus::centre) {
                return seen + (wide ? "and kept the middle 320 columns."
                                    : "and kept the middle 200 rows.");
            }
            if (wide) {
                // left is where the scaled picture starts on the screen, so it is 0 or negative
                // here and its negative is the number of columns cut. With a scaled width of 400
                // and left at -30, 30 are cut on the left and 400 - 320 - 30 = 50 on the right.
                return seen + "and kept the 320 columns nearest the focus at " +
                       tenths(plan.focus.across) + " % across: " + number(-plan.left) +
                       " cut on the left, " + number(plan.scaled_width - screen_width + plan.left) +
                       " on the right.";
            }
            // The same sum for rows: a scaled height of 240 with top at -10 cuts 10 at the top and
            // 240 - 200 - 10 = 30 at the bottom.
            return seen + "and kept the 200 rows nearest the focus at " + tenths(plan.focus.down) +
                   " % down: " + number(-plan.top) + " cut at the top, " +
                   number(plan.scaled_height - screen_height + plan.top) + " at the bottom.";
        }
        case ScreenFit::stretch:
        case ScreenFit::keep_size:
            break;
    }
    // Reached by scaled plans that neither fit nor fill. Both sides were set to the screen's, so
    // there are no bars or cuts to tell of.
    return "Stretched " + size + " to 320 x 200 to fill the screen, whatever its shape.";
}

// A phrase without a full stop, for use inside a sentence. An uncompressed title of 320 x 200
// reads "320 x 200, 4 planes, uncompressed, plane rows of 40 bytes, the game's FORM length"; 320
// pixels at one bit each are 40 bytes.
std::string describe_ilbm(const IlbmFacts& ilbm) {
    std::string text = size_text(ilbm.width, ilbm.height);
    text += ", ";
    text += number(ilbm.planes);
    text += ilbm.planes == 1 ? " plane" : " planes";
    if (ilbm.mask) text += " and a mask";
    text += ilbm.byte_run_1 ? ", ByteRun1" : ", uncompressed";
    text += ", plane rows of ";
    text += count(ilbm.row_bytes);
    text += ilbm.form_length == LengthStyle::game ? " bytes, the game's FORM length"
                                                  : " bytes, IFF's FORM length";
    return text;
}

// check alone has its own wording, as it reports on a file and makes none. A new command would be
// worded as one that makes something unless it is given a case here.
ReportWords words_of(const CommandReport& report) {
    return report.command == KitCommand::check ? check_words(report) : made_words(report);
}

void say(const Kit& kit, const CommandReport& report) {
    const ReportWords words = words_of(report);
    // The function is named with its namespace because the parameter report hides it here.
    for (const std::string& line : words.lines) titleimport::report(kit, line);
    // An empty complaint means that nothing stopped the command. When there is one, it comes after
    // the lines.
    if (!words.complaint.empty()) complain(kit, words.complaint);
}

}  // namespace titleimport
