/*
 * Turns a command's result, and separately the kit's defaults, into JSON text. A single Json
 * writer is passed by reference through the section functions, so its text and its comma state
 * carry over from one section to the next. Each section function writes one complete value, and
 * its caller must have written the key just before. Facts that may be absent go through a helper
 * that writes null in their place, and enum values become fixed words through the switch
 * functions. The finished text is moved out of the writer as the last step.
 */
#include "web/report_json.h"

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "colour/search_dither.h"
#include "kit/kit_defaults.h"
#include "kit/refusal_words.h"

namespace titleimport {

namespace {

// JSON written as it goes: objects and arrays opened and closed in order, commas put between.
class Json {
  public:
    // An object or array is itself a value, so it first takes the comma that parts it from an
    // earlier sibling. Setting first_ afterwards keeps a comma from following the bracket. The
    // caller passes '{' or '[' and must later close with the matching bracket, because nothing
    // here remembers which one was opened.
    Json& open(char bracket) {
        comma();
        text_ += bracket;
        first_ = true;
        return *this;
    }
    Json& close(char bracket) {
        text_ += bracket;
        // The container just closed counts as a member of the one around it, so the next sibling
        // needs a comma. This also makes one flag enough for any nesting depth: an outer container
        // always has at least this member by now. An empty array comes out as [] because close
        // never asks for a comma.
        first_ = false;
        return *this;
    }
    // Must be followed by exactly one value, open or null. Setting first_ after the colon stops
    // that value from putting a comma in front of itself: key("a").value(1).key("b").value(2)
    // gives "a":1,"b":2.
    Json& key(std::string_view name) {
        comma();
        string(name);
        text_ += ':';
        first_ = true;
        return *this;
    }
    Json& value(std::string_view text) {
        comma();
        string(text);
        return *this;
    }
    // Needed for string literals: without this overload a const char* would convert to bool, a
    // built-in conversion that wins over building a string_view, and the text would come out as
    // true.
    Json& value(const char* text) { return value(std::string_view(text)); }
    Json& value(const std::string& text) { return value(std::string_view(text)); }
    // Being no template, this wins over the integral overload for a bool, which would otherwise be
    // written as 1 or 0.
    Json& value(bool yes) {
        comma();
        text_ += yes ? "true" : "false";
        return *this;
    }
    // Takes integers of any width; small ones such as std::uint8_t are promoted by std::to_string,
    // so 7 is written as 7 and not as a character. Fractions have no overload of their own, and a
    // double would convert to bool, so a fractional quantity has to be passed as a scaled integer,
    // as gamma_hundredths is. A scoped enum must be cast or named first.
    template <typename Number>
    requires std::is_integral_v<Number> Json& value(Number number) {
        comma();
        text_ += std::to_string(number);
        return *this;
    }
    Json& null() {
        comma();
        text_ += "null";
        return *this;
    }
    // The overload of value is chosen by the static type of v, so a string literal arrives as a
    // char array and decays to const char*. Calls chain because each returns the same writer.
    template <typename T>
    Json& field(std::string_view name, const T& v) {
        key(name);
        return value(v);
    }
    // The values stay JSON strings even where they hold digits, and their order is kept. An empty
    // vector gives an empty array, not null.
    Json& strings(std::string_view name, const std::vector<std::string>& values) {
        key(name).open('[');
        for (const std::string& v : values) value(v);
        return close(']');
    }

    // Leaves the writer's text moved from, so this is the last call on a writer, made once each
    // bracket has been closed.
    std::string take() { return std::move(text_); }

  private:
    // Runs before anything that begins a member or an element, and clears first_ so that the one
    // after it gets a comma. Callers that start a new context, open and key, set first_ again
    // after they have written their own character.
    void comma() {
        if (!first_) text_ += ',';
        first_ = false;
    }
    // Writes a quoted string without touching the comma state, so that key and value can share it.
    // The text must already be UTF-8, since bytes from 0x20 up are copied unchanged apart from the
    // quote and the backslash.
    void string(std::string_view text) {
        text_ += '"';
        for (const char c : text) {
            // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a
            // control character in the comparison below, so it is compared as unsigned.
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                text_ += '\\';
                text_ += c;
            } else if (byte < 0x20) {
                static const char digits[] = "0123456789abcdef";
                text_ += "\\u00";
                text_ += digits[byte >> 4];
                text_ += digits[byte & 15];
            } else {
                text_ += c;  // UTF-8 passes as it is
            }
        }
        text_ += '"';
    }

    std::string text_;
    // True while the next member needs no comma before it: at the very start, after an opening
    // bracket and after a key's colon.
    bool first_ = true;
};

// The words returned here and by the similar functions below are string literals, so the views
// stay valid for the whole run. They are part of the output's format: changing one changes what a
// reader of the JSON has to match. The word for export_title is "export", not the enumerator's own
// name.
std::string_view command_name(KitCommand command) {
    switch (command) {
        case KitCommand::check:
            return "check";
        case KitCommand::fix:
            return "fix";
        case KitCommand::preview:
            return "preview";
        case KitCommand::export_title:
            return "export";
    }
    // Reached only by a value that is none of the enumerators. As the switch has no default, a
    // compiler that warns about unhandled enumerators can point out a newly added one.
    return "unknown";
}

std::string_view format_name(PictureFormat format) {
    switch (format) {
        case PictureFormat::bmp:
            return "bmp";
        case PictureFormat::png:
            return "png";
        case PictureFormat::jpeg:
            return "jpeg";
        case PictureFormat::webp:
            return "webp";
        case PictureFormat::gif:
            return "gif";
        case PictureFormat::pcx:
            return "pcx";
        case PictureFormat::ilbm:
            return "ilbm";
        case PictureFormat::pbm:
            return "pbm";
        case PictureFormat::archive:
            return "archive";
        // The break leads to the return below, so the named enumerator and a value outside the
        // enum give the same word.
        case PictureFormat::other:
            break;
    }
    return "other";
}

std::string_view stage_name(RefusalStage stage) {
    switch (stage) {
        case RefusalStage::none:
            return "none";
        case RefusalStage::reading:
            return "reading";
        case RefusalStage::decoding:
            return "decoding";
        case RefusalStage::no_title:
            return "no_title";
        case RefusalStage::title_entry:
            return "title_entry";
        case RefusalStage::making:
            return "making";
        case RefusalStage::writing:
            return "writing";
    }
    return "unknown";
}

std::string_view fit_name(ScreenFit fit) {
    switch (fit) {
        case ScreenFit::fit:
            return "fit";
        case ScreenFit::fill:
            return "fill";
        case ScreenFit::stretch:
            return "stretch";
        case ScreenFit::keep_size:
            // Spelled with a hyphen, unlike the underscored words of the other tables, so a reader
            // must match it exactly.
            return "keep-size";
    }
    // A value outside the enum is reported as "fit" here, where most of the neighbouring functions
    // answer "unknown".
    return "fit";
}

std::string_view plan_kind_name(ScreenPlan::Kind kind) {
    switch (kind) {
        case ScreenPlan::Kind::as_it_is:
            return "as_it_is";
        case ScreenPlan::Kind::whole_blocks:
            return "whole_blocks";
        case ScreenPlan::Kind::whole_pixels:
            return "whole_pixels";
        case ScreenPlan::Kind::scaled:
            return "scaled";
    }
    return "unknown";
}

std::string_view reason_name(DitherChoice::Reason reason) {
    switch (reason) {
        case DitherChoice::Reason::asked:
            return "asked";
        case DitherChoice::Reason::all_ega_colours:
            return "all_ega_colours";
        case DitherChoice::Reason::few_colours:
            return "few_colours";
        case DitherChoice::Reason::sprite:
            return "sprite";
        case DitherChoice::Reason::few_colours_not_flat:
            return "few_colours_not_flat";
        case DitherChoice::Reason::many_colours:
            return "many_colours";
    }
    return "unknown";
}

std::string_view look_name(DitherChoice::Look look) {
    switch (look) {
        case DitherChoice::Look::not_looked:
            return "not_looked";
        case DitherChoice::Look::nearest:
            return "nearest";
        case DitherChoice::Look::drawn_art_flat:
            return "drawn_art_flat";
        case DitherChoice::Look::too_large:
            return "too_large";
    }
    return "unknown";
}

std::string_view way_name(ColourFacts::Way way) {
    switch (way) {
        case ColourFacts::Way::dithered:
            return "dithered";
        case ColourFacts::Way::numbers_kept:
            return "numbers_kept";
        case ColourFacts::Way::import_matched:
            return "import_matched";
        case ColourFacts::Way::import_kept:
            return "import_kept";
        case ColourFacts::Way::import_nearest:
            return "import_nearest";
        case ColourFacts::Way::import_untrusted:
            return "import_untrusted";
    }
    return "unknown";
}

std::string_view oddity_name(ImportOddity::Kind kind) {
    switch (kind) {
        case ImportOddity::Kind::no_signature:
            return "no_signature";
        case ImportOddity::Kind::odd_info_header:
            return "odd_info_header";
        case ImportOddity::Kind::planes:
            return "planes";
        case ImportOddity::Kind::bits_field:
            return "bits_field";
        case ImportOddity::Kind::negative_compression:
            return "negative_compression";
        case ImportOddity::Kind::no_palette:
            return "no_palette";
    }
    return "unknown";
}

std::string_view difference_name(ArchiveDifference::Kind kind) {
    using Kind = ArchiveDifference::Kind;
    switch (kind) {
        case Kind::entry_count:
            return "entry_count";
        case Kind::entry_name:
            return "entry_name";
        case Kind::plain_directory_lengths:
            return "plain_directory_lengths";
        case Kind::plain_cunk_length:
            return "plain_cunk_length";
        case Kind::iff_form_length:
            return "iff_form_length";
        case Kind::byte_run_1:
            return "byte_run_1";
        case Kind::planes:
            return "planes";
        case Kind::mask_plane:
            return "mask_plane";
        case Kind::width_not_multiple_of_8:
            return "width_not_multiple_of_8";
        case Kind::even_rows:
            return "even_rows";
        case Kind::other_chunks:
            return "other_chunks";
        case Kind::bytes_after:
            return "bytes_after";
        case Kind::other_bmhd_fields:
            return "other_bmhd_fields";
    }
    return "unknown";
}

std::string_view written_name(WrittenFile::Kind kind) {
    switch (kind) {
        case WrittenFile::Kind::title_bitmap:
            return "title_bitmap";
        case WrittenFile::Kind::screen_png:
            return "screen_png";
        case WrittenFile::Kind::title_png:
            return "title_png";
    }
    return "unknown";
}

std::string_view warning_name(PictureWarningCode code) {
    switch (code) {
        case PictureWarningCode::library_said:
            return "library_said";
        case PictureWarningCode::png_no_end:
            return "png_no_end";
        case PictureWarningCode::png_after_pixels:
            return "png_after_pixels";
        case PictureWarningCode::gif_numbers_past_table:
            return "gif_numbers_past_table";
        case PictureWarningCode::gif_frame_past_screen:
            return "gif_frame_past_screen";
        case PictureWarningCode::gif_data_cut_short:
            return "gif_data_cut_short";
        case PictureWarningCode::pcx_no_palette:
            return "pcx_no_palette";
        case PictureWarningCode::exif_not_tiff:
            return "exif_not_tiff";
        case PictureWarningCode::exif_directory_outside:
            return "exif_directory_outside";
        case PictureWarningCode::exif_directory_cut_short:
            return "exif_directory_cut_short";
        case PictureWarningCode::exif_orientation_type:
            return "exif_orientation_type";
        case PictureWarningCode::exif_orientation_value:
            return "exif_orientation_value";
        // The enum's count of codes is listed so that the switch covers all the enumerators; it
        // shares the "unknown" below.
        case PictureWarningCode::count:
            break;
    }
    return "unknown";
}

std::string_view length_style_name(LengthStyle style) {
    // Only the game's style is tested for, so any other value reads as "standard".
    return style == LengthStyle::game ? "game" : "standard";
}

// The values are given without their sentence, in the order in which {1}, {2} and so on number
// them, so a reader can fill in the words for the code. Reordering them would put them in the
// wrong places.
void refusal_json(Json& json, const Refusal& refusal) {
    json.open('{').field("code", refusal_code_name(refusal.code));
    json.strings("values", refusal.values).close('}');
}

// A format's own facts: each field as the decoder found it.
void layout_json(Json& json, const FormatFacts& layout) {
    // The lambda is instantiated once for each type the variant can hold, and if constexpr keeps
    // only the matching branch, so each branch may name fields that the other types lack. A type
    // without a branch would still compile and give an empty object.
    std::visit(
        [&](const auto& facts) {
            using Facts = std::decay_t<decltype(facts)>;
            json.open('{');
            if constexpr (std::is_same_v<Facts, BmpFacts>) {
                // Indexed by the enum's numeric value, as are the other tables in this function:
                // value 2 gives "rle4". The words must stand in the enumerators' order, and a new
                // enumerator needs a new word here, or the index runs past the array.
                static constexpr std::string_view compressions[] = {"none", "rle8", "rle4",
                                                                    "bit_fields"};
                json.field("info_header_size", facts.info_header_size)
                    .field("top_down", facts.top_down)
                    .field("bits_per_pixel", facts.bits_per_pixel)
                    .field("compression", compressions[static_cast<int>(facts.compression)])
                    .field("palette_entries", facts.palette.size());
            } else if constexpr (std::is_same_v<Facts, PngFacts>) {
                static constexpr std::string_view types[] = {"grey", "grey_alpha", "rgb",
                                                             "rgb_alpha", "palette"};
                json.field("depth", facts.depth)
                    .field("colour_type", types[static_cast<int>(facts.colour_type)])
                    .field("palette_entries", facts.palette_entries)
                    .field("transparency", facts.transparency)
                    .field("interlaced", facts.interlaced);
            } else if constexpr (std::is_same_v<Facts, JpegFacts>) {
                static constexpr std::string_view spaces[] = {"grey", "ycbcr", "rgb", "cmyk",
                                                              "ycck"};
                json.field("colour_space", spaces[static_cast<int>(facts.colour_space)])
                    .field("inverted", facts.inverted)
                    .field("progressive", facts.progressive)
                    .field("arithmetic", facts.arithmetic);
            } else if constexpr (std::is_same_v<Facts, WebpFacts>) {
                json.field("lossless", facts.lossless)
                    .field("alpha", facts.alpha)
                    .field("animated", facts.animated);
            } else if constexpr (std::is_same_v<Facts, GifFacts>) {
                json.field("version", facts.version)
                    .field("table_entries", facts.table_entries)
                    .field("local_table", facts.local_table)
                    .field("no_table", facts.no_table)
                    .field("interlaced", facts.interlaced)
                    .field("transparency", facts.transparency)
                    .field("frame_covers_screen", facts.frame_covers_screen);
            } else if constexpr (std::is_same_v<Facts, PcxFacts>) {
                static constexpr std::string_view layouts[] = {"packed", "planar", "chunky", "rgb"};
                // A second table with an index of its own: layout and palette are separate enums,
                // so each has to be kept in step with its own.
                static constexpr std::string_view palettes[] = {
                    "header", "standard_ega", "black_and_white", "extended", "greys", "none"};
                json.field("version", facts.version)
                    .field("layout", layouts[static_cast<int>(facts.layout)])
                    .field("bits", facts.bits)
                    .field("planes", facts.planes)
                    .field("palette", palettes[static_cast<int>(facts.palette)])
                    .field("run_length_encoded", facts.run_length_encoded);
            } else if constexpr (std::is_same_v<Facts, LbmFacts>) {
                static constexpr std::string_view colours[] = {
                    "numbers",     "extra_half_brite",  "hold_and_modify",
                    "true_colour", "true_colour_alpha", "direct_colour"};
                // The three direct_bits become one array in index order, so 5, 6 and 5 are written
                // as [5,6,5]. That needs key and open in the chain, since field writes only single
                // values.
                json.field("chunky", facts.chunky)
                    .field("planes", facts.planes)
                    .field("mask", facts.mask)
                    .field("byte_run_1", facts.byte_run_1)
                    .field("colour_map", facts.colour_map)
                    .field("colours", colours[static_cast<int>(facts.colours)])
                    .field("mode_guessed", facts.mode_guessed)
                    .key("direct_bits")
                    .open('[')
                    .value(facts.direct_bits[0])
                    .value(facts.direct_bits[1])
                    .value(facts.direct_bits[2])
                    .close(']');
            }
            json.close('}');
        },
        layout);
}

// The chain stops after the "layout" key because the value comes from layout_json, which has to be
// the very next thing written. The seen sizes are asked of the facts by method calls, while width
// and height are plain fields.
void picture_json(Json& json, const PictureFacts& facts) {
    json.open('{')
        .field("format", format_name(facts.format))
        .field("width", facts.width)
        .field("height", facts.height)
        .field("frames", facts.frames)
        .field("frame", facts.frame)
        .field("orientation", facts.orientation)
        .field("turned", facts.turned)
        .field("seen_width", facts.seen_width())
        .field("seen_height", facts.seen_height())
        .field("decoded_scale", facts.decoded_scale)
        .key("layout");
    layout_json(json, facts.layout);
    json.key("warnings").open('[');
    for (const PictureWarning& warning : facts.warnings) {
        // Warnings have the same shape as refusals, a code and its string values, but take their
        // code words from a table in this file.
        json.open('{').field("code", warning_name(warning.code));
        json.strings("values", warning.values).close('}');
    }
    json.close(']').close('}');
}

// Writes the verdict whether or not the picture was taken; "taken" tells the two apart. The code
// is cast to int and so appears as a number, where other enums here appear as words. "renumbered"
// is worked out by the match when asked.
void import_json(Json& json, const ImportVerdict& import) {
    const PaletteMatch& match = import.match;
    json.open('{')
        .field("taken", import.taken)
        .field("code", static_cast<int>(import.code))
        .field("width", import.width)
        .field("height", import.height)
        .field("numbers_used", match.used)
        .field("palette_matched", match.matched)
        .field("renumbered", match.renumbers())
        .field("palette_where_expected", import.palette_where_expected)
        .key("oddities")
        .open('[');
    for (const ImportOddity& oddity : import.oddities) {
        json.open('{').field("kind", oddity_name(oddity.kind)).field("value", oddity.value);
        json.close('}');
    }
    json.close(']').close('}');
}

// Some keys differ from the fields behind them: an entry's "bytes" is its chunk_size, and
// "bytes_after_entries" is bytes_after_chunks. The entries keep the order they have in the archive
// facts.
void archive_json(Json& json, const ArchiveFacts& archive) {
    json.open('{')
        .field("file_size", archive.file_size)
        .field("version", archive.archive.version)
        .key("entries")
        .open('[');
    for (const ArchiveEntry& entry : archive.archive.entries) {
        json.open('{')
            .field("name", entry.name)
            .field("offset", entry.offset)
            .field("bytes", entry.chunk_size)
            .field("directory_lengths", length_style_name(entry.directory_lengths))
            .field("cunk_lengths", length_style_name(entry.cunk_lengths))
            .close('}');
    }
    json.close(']')
        .field("bytes_after_entries", archive.archive.bytes_after_chunks)
        .key("title_entry");
    // Tests whether there is a title entry, not what it holds, so an entry numbered 0 is written
    // as 0 and only a missing one as null.
    if (archive.title_entry) {
        json.value(*archive.title_entry);
    } else {
        json.null();
    }
    json.key("title");
    // Tested apart from title_entry, so the output can carry an entry without the title's facts.
    // Both keys are written in either case.
    if (archive.title) {
        const IlbmFacts& title = *archive.title;
        json.open('{')
            .field("width", title.width)
            .field("height", title.height)
            .field("planes", title.planes)
            .field("mask", title.mask)
            .field("byte_run_1", title.byte_run_1)
            .field("row_bytes", title.row_bytes)
            .field("form_length", length_style_name(title.form_length))
            .close('}');
    } else {
        json.null();
    }
    json.key("differences").open('[');
    for (const ArchiveDifference& difference : archive.differences) {
        json.open('{').field("kind", difference_name(difference.kind));
        json.strings("values", difference.values).close('}');
    }
    json.close(']').close('}');
}

// Also serves the alternative plan in title_json, so a change of keys here shows in both places.
// The two closes at the end finish the focus object first and then the plan.
void plan_json(Json& json, const ScreenPlan& plan) {
    json.open('{')
        .field("kind", plan_kind_name(plan.kind))
        .field("mode", fit_name(plan.mode))
        .field("source_width", plan.source_width)
        .field("source_height", plan.source_height)
        .field("block", plan.block)
        .field("pixel_width", plan.pixel_width)
        .field("pixel_height", plan.pixel_height)
        .field("scaled_width", plan.scaled_width)
        .field("scaled_height", plan.scaled_height)
        .field("left", plan.left)
        .field("top", plan.top)
        .field("width", plan.width)
        .field("height", plan.height)
        .key("focus")
        .open('{')
        .field("across", plan.focus.across)
        .field("down", plan.focus.down)
        .close('}')
        .close('}');
}

void title_json(Json& json, const TitleFacts& title) {
    json.open('{').key("plan");
    plan_json(json, title.plan);
    // Unlike the optional sections of the whole report, this key is left out altogether when there
    // is no such plan, so a reader must test for the key and not for null.
    if (title.fill_plan) {
        json.key("fill_plan");
        plan_json(json, *title.fill_plan);
    }
    const ColourFacts& colours = title.colours;
    // Gathers fields from two levels, the colour facts and the dither choice inside them, into one
    // flat object. The last two closes end "colours" and then the title.
    json.key("colours")
        .open('{')
        .field("way", way_name(colours.way))
        .field("mode", dither_mode_name(colours.choice.mode))
        .field("reason", reason_name(colours.choice.reason))
        .field("look", look_name(colours.choice.look))
        .field("none_error", colours.choice.none_error)
        .field("pattern_error", colours.choice.pattern_error)
        .field("search_error", colours.choice.search_error)
        .field("search_handed_over", colours.choice.search_handed_over)
        .field("distinct_colours", colours.choice.distinct_colours)
        .field("flat_percent", colours.choice.flat_percent)
        .field("strength", colours.strength)
        .field("pixels", colours.pixels)
        .field("exact_pixels", colours.exact_pixels)
        .field("shown_differently", colours.shown_differently)
        .close('}')
        .close('}');
}

void written_json(Json& json, const WrittenFile& written) {
    json.open('{')
        .field("kind", written_name(written.kind))
        .field("name", written.name)
        .field("width", written.width)
        .field("height", written.height)
        .field("padded_width", written.padded_width)
        .field("block_width", written.block_width)
        .field("block_height", written.block_height)
        .field("bytes", written.bytes)
        .close('}');
}

// The section of an optional fact, or null.
template <typename Facts, typename Write>
void optional_json(Json& json, std::string_view name, const std::optional<Facts>& facts,
                   Write write) {
    // The key is written before the test, so the section is present either way and a reader finds
    // null for an absent fact. The write callable must produce exactly one value: none would leave
    // the key bare, and two would break the object.
    json.key(name);
    if (facts) {
        write(json, *facts);
    } else {
        json.null();
    }
}

}  // namespace

std::string report_json(const TitlekitRun& run) {
    // A run without a report still gives valid JSON, the bare word null, so a caller can parse the
    // result without a special case. The run's status is not passed on in that case.
    if (!run.report) return "null";
    const CommandReport& report = *run.report;
    Json json;
    json.open('{')
        .field("command", command_name(report.command))
        .field("status", run.status)
        .field("input", report.input)
        .field("output", report.output)
        .field("in_place", report.in_place)
        .key("adjustments")
        .open('{')
        .field("brightness", report.adjustments.brightness)
        .field("contrast", report.adjustments.contrast)
        .field("saturation", report.adjustments.saturation)
        .field("gamma_hundredths", report.adjustments.gamma_hundredths)
        .close('}')
        .key("focus")
        .open('{')
        .field("across", report.focus.across)
        .field("down", report.focus.down)
        .close('}');
    // From here each section depends only on its own optional, not on the others, so one report
    // may hold, for example, both a picture and a refusal. The function passed must match the type
    // inside the optional.
    optional_json(json, "picture", report.picture, picture_json);
    optional_json(json, "import", report.import, import_json);
    optional_json(json, "archive", report.archive, archive_json);
    // The out parameter is the same writer as json, passed back in by optional_json, so the comma
    // state runs on unbroken.
    optional_json(json, "bitmap", report.bitmap, [](Json& out, const BitmapCheckFacts& bitmap) {
        out.open('{').key("decoder_refused");
        if (bitmap.decoder_refused) {
            refusal_json(out, *bitmap.decoder_refused);
        } else {
            out.null();
        }
        // The refusal object and null both leave the writer expecting a comma, so this chain
        // continues correctly after either branch.
        out.field("pixels", bitmap.pixels)
            .field("numbers_used", bitmap.numbers_used)
            .field("numbers_renumbered", bitmap.numbers_renumbered)
            .field("shown_differently", bitmap.shown_differently)
            .close('}');
    });
    optional_json(json, "title", report.title, title_json);
    optional_json(json, "title_refused", report.title_refused, refusal_json);
    optional_json(json, "written", report.written, written_json);
    optional_json(json, "refusal", report.refusal, refusal_json);
    // Written last and in every report, since it is no optional: a run that was not refused can
    // carry the stage "none" instead of a null.
    json.field("stage", stage_name(report.stage)).close('}');
    return json.take();
}

// Reads the kit's own constants instead of repeating their values, so a default changed there
// changes here too. The dither and fit words come from the same functions that report_json uses,
// so a default can be compared directly with the "mode" fields of a report.
std::string defaults_json() {
    Json json;
    json.open('{')
        .field("dither", dither_mode_name(default_dither_mode))
        .field("strength", default_strength)
        .field("fit", fit_name(default_screen_fit))
        .field("pixel_width", default_pixel_width)
        .field("pixel_height", default_pixel_height)
        .field("bitmap", default_bitmap_name)
        .field("archive", default_archive_name)
        .field("preview", default_preview_name)
        .field("search_pixel_limit", search_pixel_limit)
        .close('}');
    return json.take();
}

}  // namespace titleimport
