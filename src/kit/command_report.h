#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "colour/adjustments.h"
#include "colour/dither.h"
#include "formats/title_archive_reader.h"
#include "picture/import_reading.h"
#include "picture/picture_facts.h"
#include "picture/screen_fit.h"
#include "util/refusal.h"

namespace titleimport {

// What a titlekit command found and did, as facts: no sentence is held here. report_words.h
// writes the command line's sentences from it, in one place; the web module hands the same facts
// to the page, which writes its own.

enum class KitCommand { check, fix, preview, export_title };

// An ILBM picture's layout, as the archive's title holds it.
struct IlbmFacts {
    std::int64_t width = 0;
    std::int64_t height = 0;
    int planes = 0;
    bool mask = false;
    bool byte_run_1 = false;
    std::uint64_t row_bytes = 0;  // a plane row's
    LengthStyle form_length = LengthStyle::game;
};

// What keeps an archive from being the one titleimport writes for its picture.
struct ArchiveDifference {
    enum class Kind {
        entry_count,  // values: the count
        entry_name,   // values: the name
        plain_directory_lengths,
        plain_cunk_length,
        iff_form_length,
        byte_run_1,
        planes,  // values: the count
        mask_plane,
        width_not_multiple_of_8,
        even_rows,
        other_chunks,  // values: the tags, in file order
        bytes_after,   // values: how many
        other_bmhd_fields,
    };
    Kind kind = Kind::entry_count;
    std::vector<std::string> values;

    bool operator==(const ArchiveDifference&) const = default;
};

// The game's archive, as far as it was read.
struct ArchiveFacts {
    std::uint64_t file_size = 0;
    TitleArchive archive;
    std::optional<std::size_t> title_entry;      // the index of the title's entry, once found
    std::optional<IlbmFacts> title;              // the title's picture, once decoded
    std::vector<ArchiveDifference> differences;  // check: none when it is titleimport's own
};

// How the title's colours were made (or, for check, would be made by default).
struct ColourFacts {
    enum class Way {
        dithered,      // each pixel an EGA colour by `choice`
        numbers_kept,  // --keep-numbers
        // A bitmap only titleimport reads, its numbers ...
        import_matched,    // ... the palette's EGA colours, as titleimport matches them
        import_kept,       // ... kept, as asked
        import_nearest,    // ... each given the nearest EGA colour of its palette entry
        import_untrusted,  // ... kept, as titleimport keeps them: its palette cannot be trusted
    };
    Way way = Way::dithered;
    DitherChoice choice;  // dithered: the mode and why
    int strength = default_diffusion_strength;
    std::uint64_t pixels = 0;
    std::uint64_t exact_pixels = 0;       // dithered: pixels that kept their colour exactly
    std::uint64_t shown_differently = 0;  // numbers_kept: pixels the game shows in another colour
};

// What fix makes of a picture: how it meets the screen and how its colours were made.
struct TitleFacts {
    ScreenPlan plan;
    ColourFacts colours;
    // check, given a focus: how fix --fill would fit the picture with it.
    std::optional<ScreenPlan> fill_plan;
};

// What check found of a bitmap, besides what titleimport makes of it (`import`).
struct BitmapCheckFacts {
    // The kit's decoder refused it (it may be titleimport's all the same): why.
    std::optional<Refusal> decoder_refused;
    std::uint64_t pixels = 0;
    // A bitmap titleimport takes: the colour numbers it uses, those its palette match changes,
    // and the pixels the game shows in another colour than the file paints them.
    int numbers_used = 0;
    int numbers_renumbered = 0;
    std::uint64_t shown_differently = 0;
};

// A file a command wrote.
struct WrittenFile {
    enum class Kind {
        title_bitmap,  // the 4-bit bitmap titleimport takes
        screen_png,    // the title as the game's screen shows it, each pixel a block
        title_png,     // the title's bare pixels
    };
    Kind kind = Kind::title_bitmap;
    std::string name;
    std::int64_t width = 0;  // the picture's, before the bitmap's padding
    std::int64_t height = 0;
    std::int64_t padded_width = 0;  // title_bitmap
    int block_width = 1;            // screen_png: a pixel's block
    int block_height = 1;
    std::uint64_t bytes = 0;  // title_bitmap: the file's size
};

// Where a refusal stopped the command, and so what it is about.
enum class RefusalStage {
    none,
    reading,      // the input file
    decoding,     // its content
    no_title,     // the game's archive, read whole, has no title entry
    title_entry,  // the archive's title entry
    making,       // what was asked of the picture
    writing,      // the output file
};

struct CommandReport {
    KitCommand command = KitCommand::check;
    std::string input;
    std::string output;
    bool in_place = false;
    // The adjustments asked: applied to a picture whose colours fix chooses, and to the palette
    // entries of a bitmap only titleimport reads; never to what the game shows as it is.
    Adjustments adjustments;
    // The focus asked: under fill, the part of the picture kept.
    ScreenFocus focus;

    // What was read: a picture, the picture as titleimport reads it, or the game's archive.
    std::optional<PictureFacts> picture;
    std::optional<ImportVerdict> import;
    std::optional<ArchiveFacts> archive;
    // check of a bitmap.
    std::optional<BitmapCheckFacts> bitmap;

    // fix and preview: what was made. check: what fix would make by default, or why it would not.
    std::optional<TitleFacts> title;
    std::optional<Refusal> title_refused;  // check only

    std::optional<WrittenFile> written;

    // Why the command stopped short, and where.
    std::optional<Refusal> refusal;
    RefusalStage stage = RefusalStage::none;

    void refuse(RefusalStage where, Refusal why) {
        stage = where;
        refusal = std::move(why);
    }
};

// A command's result: its exit status (kit_success, kit_failure) and its report.
struct CommandResult {
    int status = 0;
    CommandReport report;
};

}  // namespace titleimport
