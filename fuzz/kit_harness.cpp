/*
 * Holds the kit's decoders against the import and against their own output. compare_bmp_readers
 * gives one file to both BMP readers; check_bmp_decoder starts with that, then fixes the colours
 * row by row and sends the finished bitmap through import_reads. check_archive_reader goes the
 * long way round, from an archive to a title bitmap, through the import and back from the archive
 * it writes. A refused input is a normal outcome as long as the refusal can be explained, and the
 * first fault found ends a check and is returned as text.
 */
#include "kit_harness.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "bitmap/bmp_layout.h"
#include "bitmap/palette_match.h"
#include "bitmap/title_bitmap_reader.h"
#include "colour/ega_colours.h"
#include "driver/import_in_memory.h"
#include "formats/ilbm_decoder.h"
#include "formats/title_archive_reader.h"
#include "kit/colour_fixer.h"
#include "kit/refusal_words.h"
#include "kit/title_bitmap.h"
#include "picture/bmp_decoder.h"
#include "picture/screen_picture.h"
#include "util/little_endian.h"
#include "util/run_end.h"

namespace titleimport {

namespace {

// A reader's refusal must have a code, and words for it in the table.
std::string refusal_fault(const Refusal& refusal) {
    // The code is tested before the words, so a refusal that was never given a reason is told
    // apart from one whose reason lacks a text.
    if (refusal.code == RefusalCode::none) return "a refusal without a code";
    const std::string words = describe(refusal);
    if (words.empty() || words == "an unknown refusal") return "a refusal without words";
    return "";
}

// The casts keep the low eight bits of each shift, so 0xAA5500 becomes AA, 55, 00 and bits above
// the 24th are dropped.
Rgb rgb_of(std::uint32_t colour) {
    return {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
            static_cast<std::uint8_t>(colour)};
}

std::string at(const char* what, std::int64_t x, std::int64_t y) {
    return std::string(what) + " at " + std::to_string(x) + ", " + std::to_string(y);
}

// Runs the import's reader on the bitmap and compares its rows with the numbers it was made from
// (one a pixel, top row first, the bitmap's padded width).
std::string import_reads(const TitleBitmap& bitmap, const std::vector<std::uint8_t>& numbers) {
    WorkArea work;
    work.console = muted_console();
    work.input_name = ByteString("TITLESCR.BMP");
    // Header and pixels are joined into the bytes the file would have, so the import's reader
    // parses them as it would parse a real file.
    work.file_buffer = bitmap.header();
    work.file_buffer.append(bitmap.pixels());
    try {
        decode_title_bitmap(work, 0, 0, 16);
    } catch (const RunEnded&) {
        // A refusal is a fault here, unlike in compare_bmp_readers, because the bitmap is the
        // kit's own work and not fuzz input.
        return "the import refused a bitmap titlekit wrote";
    }
    // The size has to agree before the rows are walked, since the loop takes both the packing and
    // the reported position from the bitmap's width.
    if (work.image_width != bitmap.padded_width() || work.image_height != bitmap.height()) {
        return "the import read another size";
    }
    const std::uint64_t width = static_cast<std::uint64_t>(bitmap.padded_width());
    // The import's rows follow each other without gaps, two pixels a byte with the left one in the
    // high half. At a width of 16, i = 35 is the low half of byte 17 and is reported as 3, 2.
    for (std::uint64_t i = 0; i < numbers.size(); ++i) {
        const std::uint8_t byte = work.pixel_rows[i / 2];
        const unsigned number = i % 2 == 0 ? byte >> 4 : byte & 15u;
        if (number != numbers[i]) {
            return at("the import read another number", static_cast<std::int64_t>(i % width),
                      static_cast<std::int64_t>(i / width));
        }
    }
    return "";
}

}  // namespace

ReadersCompared compare_bmp_readers(const std::uint8_t* data, std::size_t size) {
    DecodeOptions options;
    options.limits.largest_pixel_count = fuzz_largest_pixel_count;
    const ByteString file(std::span(data, size));
    const Read<Picture> decoded = decode_bmp(file, options);
    // An empty result has both_take false and no difference: a file that either reader refuses is
    // no disagreement.
    if (!decoded) return {};
    WorkArea work;
    work.console = muted_console();
    work.input_name = ByteString("TITLESCR.BMP");
    // Both readers get the same bytes, so a difference can only come from how they read them.
    work.file_buffer = file;
    try {
        decode_title_bitmap(work, 0, 0, 16);
    } catch (const RunEnded&) {
        return {};
    }
    const Picture& picture = *decoded;
    // Equal sizes are a precondition for the pixel loop, which uses the decoder's width to index
    // the import's rows.
    if (work.image_width != picture.width() || work.image_height != picture.height()) {
        return {true, "the import read " + std::to_string(work.image_width) + " x " +
                          std::to_string(work.image_height) + " and the decoder " +
                          std::to_string(picture.width()) + " x " +
                          std::to_string(picture.height())};
    }
    if (!picture.indexed()) return {true, "the import took a picture without a palette"};
    // The import's renumbering, from the same bytes it matched.
    const std::uint64_t offset = read_u32le_or_zero(file, bmp_layout::pixel_data_offset_at);
    // Two pixels share a byte, so 320 x 200 comes to 32000 bytes.
    const std::uint64_t pixel_bytes = static_cast<std::uint64_t>(work.image_width) / 2 *
                                      static_cast<std::uint64_t>(work.image_height);
    // The span is formed only now that both readers have taken the file, because `offset` comes
    // straight from the header and is not checked here.
    const PaletteMatch match = match_palette(
        file.bytes(), offset, {file.data() + offset, static_cast<std::size_t>(pixel_bytes)});
    const std::size_t width = static_cast<std::size_t>(picture.width());
    std::vector<std::uint8_t> row(width);
    for (std::int64_t y = 0; y < picture.height(); ++y) {
        picture.read_numbers(y, row.data());
        for (std::size_t x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            const std::uint8_t byte = work.pixel_rows[i / 2];
            const unsigned imported = i % 2 == 0 ? byte >> 4 : byte & 15u;
            // The range test must come first, as the number then indexes the match table. If the
            // decoder says 3 and the palette match maps 3 to 5, the import must have stored 5.
            if (row[x] > 15 || imported != match.game_number[row[x]]) {
                return {true, at("the import read another number than the decoder",
                                 static_cast<std::int64_t>(x), y)};
            }
        }
    }
    return {true, ""};
}

std::string check_bmp_decoder(const std::uint8_t* data, std::size_t size) {
    // A disagreement between the readers is reported before anything else. An empty difference,
    // which includes a file one of them refused, lets the decoder's own checks go on.
    if (ReadersCompared compared = compare_bmp_readers(data, size); !compared.difference.empty())
        return compared.difference;
    DecodeOptions options;
    options.limits.largest_pixel_count = fuzz_largest_pixel_count;
    const PictureLimits& limits = options.limits;
    const Read<Picture> decoded = decode_bmp(ByteString(std::span(data, size)), options);
    if (!decoded) return refusal_fault(decoded.refusal());
    const Picture& picture = *decoded;
    const BmpFacts& bmp = picture.facts.as<BmpFacts>();
    const std::int64_t height = picture.height();
    // Tested before the row buffers below are sized from the width.
    if (picture.width() < 1 || height < 1 || picture.width() > limits.largest_side ||
        height > limits.largest_side || picture.pixel_count() > limits.largest_pixel_count) {
        return "a picture outside its limits";
    }
    // With 4 bits a pixel the palette may have 1 to 16 entries; a picture without a palette skips
    // the test.
    if (picture.indexed() && (picture.palette().empty() ||
                              picture.palette().size() > (std::size_t{1} << bmp.bits_per_pixel))) {
        return "a palette of a size the bits cannot number";
    }
    // A size that cannot be a title does not end the check: the colours are still verified, only
    // no bitmap is built.
    const bool fixable = static_cast<bool>(check_title_size(picture.width(), height));
    std::optional<TitleBitmap> bitmap;
    if (fixable) bitmap.emplace(picture.width(), height);

    const std::size_t width = static_cast<std::size_t>(picture.width());
    std::vector<std::uint32_t> colours(width);
    std::vector<std::uint8_t> indices(width), numbers(width), all_numbers;
    // One fixer serves all rows, since its counts are totalled over the whole picture and read
    // after the loop.
    ColourFixer fixer(picture, false);
    for (std::int64_t y = 0; y < height; ++y) {
        picture.read_colours(y, colours.data());
        fixer.fix_row(y, numbers.data());
        if (picture.indexed()) picture.read_numbers(y, indices.data());
        for (std::size_t x = 0; x < width; ++x) {
            const Rgb colour = rgb_of(colours[x]);
            // The expected number is worked out afresh from the decoded colour, so the fixer's
            // answer is not compared with itself.
            if (numbers[x] != nearest_ega_colour(colour)) {
                return at("a pixel not given its nearest EGA colour", static_cast<std::int64_t>(x),
                          y);
            }
            if (picture.indexed()) {
                // A number past the end of the palette is expected to decode to a default Rgb:
                // with 10 entries, number 12 has no colour of its own.
                const Rgb expected =
                    indices[x] < picture.palette().size() ? picture.palette()[indices[x]] : Rgb{};
                if (colour != expected) {
                    return at("a colour that is not its number's", static_cast<std::int64_t>(x), y);
                }
            }
        }
        if (bitmap) {
            bitmap->set_row(y, numbers.data());
            all_numbers.insert(all_numbers.end(), numbers.begin(), numbers.end());
            // Fills the row up to the bitmap's padded width with number 0, the value expected in
            // the added columns. A row of 13 padded to 16 would gain three zeros; without them
            // every later row would be compared out of step.
            all_numbers.resize(
                all_numbers.size() + static_cast<std::size_t>(bitmap->padded_width()) - width, 0);
        }
    }
    const ColourMatchCounts counts = fixer.counts();
    // Each pixel must be counted once, as exact or as approximated, so a 13 x 5 picture has to
    // give 65 in all.
    if (counts.exact_pixels + counts.approximated_pixels !=
        width * static_cast<std::size_t>(height)) {
        return "the colour counts do not add up to the pixels";
    }
    return bitmap ? import_reads(*bitmap, all_numbers) : "";
}

// Every colour number of the picture, a byte each, top row first.
std::vector<std::uint8_t> numbers_of(const IlbmPicture& picture) {
    // Row y starts at y * width with no padding, the layout on which the callers' comparisons
    // rely.
    const std::size_t width = static_cast<std::size_t>(picture.width);
    std::vector<std::uint8_t> numbers(width * static_cast<std::size_t>(picture.height));
    for (std::int64_t y = 0; y < picture.height; ++y) {
        picture.read_numbers(y, numbers.data() + static_cast<std::size_t>(y) * width);
    }
    return numbers;
}

std::string check_archive_reader(const std::uint8_t* data, std::size_t size) {
    const ByteString file(std::span(data, size));
    const Read<TitleArchive> read = read_title_archive(file);
    if (!read) return refusal_fault(read.refusal());
    for (const ArchiveEntry& entry : read->entries) {
        // The order guards the subtraction: once chunk_at is known to be no larger than size, size
        // - chunk_at cannot wrap, and no sum of two untrusted numbers is needed. In a file of 100
        // bytes, a chunk at 90 may have 10 bytes at most.
        if (entry.chunk_size < 10 || entry.chunk_at > size ||
            size - entry.chunk_at < entry.chunk_size) {
            return "an entry outside the file";
        }
        // Offsets count from the start of the data area, so the absolute position must be that
        // start plus the offset.
        if (entry.chunk_at != read->data_at + entry.offset) return "an entry moved";
    }
    const Read<std::size_t> index = find_title_entry(*read);
    if (!index) return refusal_fault(index.refusal());
    const ArchiveEntry& entry = read->entries[*index];
    const Read<IlbmPicture> decoded =
        decode_ilbm(file, entry.content_at(), entry.content_size(), fuzz_largest_pixel_count);
    if (!decoded) return refusal_fault(decoded.refusal());
    const IlbmPicture& picture = *decoded;
    const std::uint64_t count =
        static_cast<std::uint64_t>(picture.width) * static_cast<std::uint64_t>(picture.height);
    const std::vector<std::uint8_t> decoded_numbers = numbers_of(picture);
    if (decoded_numbers.size() != count) return "numbers for another size";
    for (std::uint64_t i = 0; i < count; ++i) {
        // With 4 planes the highest number is 15: 15 >> 4 is 0, while 16 >> 4 is 1 and fails.
        if (decoded_numbers[i] >> picture.planes != 0) return "a number the planes cannot hold";
    }
    // A picture of a size no title can have has passed all that applies to it, so the round trip
    // is left out.
    if (!check_title_size(picture.width, picture.height)) return "";

    // Export, import, and read the archive back: the same picture.
    TitleBitmap bitmap(picture.width, picture.height);
    const std::size_t width = static_cast<std::size_t>(picture.width);
    const std::size_t padded = static_cast<std::size_t>(bitmap.padded_width());
    std::vector<std::uint8_t> numbers;
    for (std::int64_t y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = decoded_numbers.data() + static_cast<std::size_t>(y) * width;
        bitmap.set_row(y, row);
        numbers.insert(numbers.end(), row, row + width);
        // The same zero padding as the bitmap's, so that `numbers` describes the padded picture
        // and not the decoded one.
        numbers.resize(numbers.size() + padded - width, 0);
    }
    if (std::string wrong = import_reads(bitmap, numbers); !wrong.empty()) return wrong;
    // The archive is made at the padded width, which is why the picture read back is compared with
    // `numbers` and not with decoded_numbers.
    const ByteString archive =
        archive_titleimport_writes(bitmap.padded_width(), bitmap.height(), numbers.data());
    const Read<TitleArchive> again = read_title_archive(archive);
    if (!again) return "titlekit cannot read the archive the import writes";
    const ArchiveEntry& title = again->entries.at(0);
    // Being readable is not enough: both sets of lengths must be recognised as the game's style.
    if (title.directory_lengths != LengthStyle::game || title.cunk_lengths != LengthStyle::game) {
        return "the import's archive does not read as the game's lengths";
    }
    const Read<IlbmPicture> back =
        decode_ilbm(archive, title.content_at(), title.content_size(), fuzz_largest_pixel_count);
    if (!back) return "titlekit cannot read the picture the import writes";
    // Comparing the vectors covers their sizes too, so a picture with more or fewer pixels also
    // fails.
    if (numbers_of(*back) != numbers) {
        return "the round trip through the import changed a pixel";
    }
    // check compares an archive with the import's without building a second one: it must know
    // the import's own.
    if (!is_archive_titleimport_writes(
            archive, back->width, back->height,
            static_cast<std::uint64_t>(back->stored_body - archive.data()),
            static_cast<std::uint64_t>(back->height) * 4 * back->row_bytes)) {
        return "check does not take the import's own archive for it";
    }
    return "";
}

}  // namespace titleimport
