#include "command_harness.h"

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <tuple>

#include "bitmap/title_bitmap_reader.h"
#include "colour/ega_colours.h"
#include "colour/pixel_packing.h"
#include "driver/work_area.h"
#include "formats/ilbm_decoder.h"
#include "formats/title_archive_reader.h"
#include "kit/kit.h"
#include "kit/refusal_words.h"
#include "kit_harness.h"
#include "picture/picture_reader.h"
#include "picture/png_decoder.h"
#include "support/ilbm_writer.h"
#include "support/scratch.h"
#include "util/run_end.h"

namespace titleimport {

namespace {

constexpr std::uint64_t fuzz_search_limit = 4096;

constexpr std::array<const char*, 5> modes = {"auto", "none", "diffusion", "pattern", "search"};
constexpr std::array<const char*, 4> shapes = {"--fit", "--fill", "--stretch", "--keep-size"};
constexpr std::size_t keep_size = 3;

// The options are taken from the input's bytes, so that every input always gets the same run
// and a corpus covers every mode with every shape.
std::uint32_t choice_of(const std::uint8_t* data, std::size_t size) {
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

// What the import reads from a bitmap: its size and colour numbers, a byte each, top row first.
struct Imported {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<std::uint8_t> numbers;
};

std::optional<Imported> import_read(const ByteString& file) {
    WorkArea work;
    work.console = Console{-1, -1, -1};
    work.input_name = ByteString("TITLESCR.BMP");
    work.file_buffer = file;
    try {
        decode_title_bitmap(work, 0, 0, 16);
    } catch (const RunEnded&) {
        return std::nullopt;
    }
    Imported imported{work.image_width, work.image_height, {}};
    const std::uint64_t count =
        static_cast<std::uint64_t>(imported.width) * static_cast<std::uint64_t>(imported.height);
    imported.numbers.resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < imported.numbers.size(); ++i) {
        const std::uint8_t byte = work.pixel_rows[i / 2];
        imported.numbers[i] = static_cast<std::uint8_t>(i % 2 == 0 ? byte >> 4 : byte & 15u);
    }
    return imported;
}

ByteString bytes_in(const testing::Bytes& bytes) {
    return ByteString(std::span<const std::uint8_t>(bytes));
}

// A PNG the kit wrote, against the colour numbers it should show, a pixel each.
std::string png_shows(const testing::Bytes& png, const Imported* expected) {
    const Read<Picture> read = decode_png(bytes_in(png));
    if (!read) return "a PNG the kit wrote does not read back: " + describe(read.refusal());
    if (expected && (read->width() != expected->width || read->height() != expected->height)) {
        return "a preview of " + std::to_string(read->width()) + " x " +
               std::to_string(read->height()) + " for a title of " +
               std::to_string(expected->width) + " x " + std::to_string(expected->height);
    }
    std::vector<std::uint32_t> row(static_cast<std::size_t>(read->width()));
    for (std::int64_t y = 0; y < read->height(); ++y) {
        read->read_colours(y, row.data());
        for (std::size_t x = 0; x < row.size(); ++x) {
            bool ega = false;
            for (const Rgb& colour : ega_colours) ega = ega || packed_rgb(colour) == row[x];
            if (!ega) return "a PNG the kit wrote has a colour the game does not show";
            if (expected &&
                row[x] !=
                    packed_rgb(
                        ega_colours[expected
                                        ->numbers[static_cast<std::size_t>(y) * row.size() + x]])) {
                return "the preview is not the fixed picture at " + std::to_string(x) + ", " +
                       std::to_string(y);
            }
        }
    }
    return "";
}

// The input as the harness sees it before any command runs.
struct Subject {
    testing::Bytes bytes;
    PictureFormat format = PictureFormat::other;
    bool too_large = false;  // past the kit fuzz targets' limit: passed over
    std::optional<std::pair<std::int64_t, std::int64_t>> size;  // where it decodes
    // preview shows a bitmap the import takes as the import reads it, and an archive's title;
    // anything else as fix makes it.
    bool shown_as_fixed = false;
    // A bitmap the import takes and titlekit's decoder does not (an odd header field): fix makes
    // it from what the import reads, at that size, whatever the shape.
    bool read_as_the_import_does = false;
    std::pair<std::int64_t, std::int64_t> import_size;  // where the import takes it
    std::uint32_t choice = 0;                           // the options, from the input's bytes
};

Subject subject_of(const std::uint8_t* data, std::size_t size) {
    Subject subject;
    subject.bytes.assign(data, data + size);
    const ByteString file(std::span(data, size));
    subject.format = sniff_picture_format(file);
    subject.choice = choice_of(data, size);
    if (subject.format == PictureFormat::archive) {
        const Read<TitleArchive> archive = read_title_archive(file);
        const Read<std::size_t> index =
            archive ? find_title_entry(*archive) : Read<std::size_t>(Refusal{});
        if (index) {
            const ArchiveEntry& entry = archive->entries[*index];
            const Read<IlbmPicture> title = decode_ilbm(
                file, entry.content_at(), entry.content_size(), fuzz_largest_pixel_count);
            subject.too_large =
                !title && title.refusal().code == RefusalCode::picture_too_many_pixels;
        }
        return subject;
    }
    DecodeOptions options;
    options.limits.largest_pixel_count = fuzz_largest_pixel_count;
    const Read<Picture> read = read_picture(file, options);
    if (read) subject.size.emplace(read->width(), read->height());
    subject.too_large = !read && read.refusal().code == RefusalCode::picture_too_many_pixels;
    const std::optional<Imported> imported = import_read(file);
    subject.shown_as_fixed = !imported;
    subject.read_as_the_import_does = imported && !read;
    if (imported) subject.import_size = {imported->width, imported->height};
    return subject;
}

// A scratch folder holding the input as INPUT, and titlekit pointed at it.
class Folder {
  public:
    explicit Folder(const testing::Bytes& input) : input_(input) {
        folder_.put("INPUT", input);
        kit_ = Kit{folder_.path(), Console{-1, -1, -1}};
        // Under the sanitizers a screen's search takes seconds, and auto runs it for every
        // picture: the search and auto's comparison work on small pictures only (those kept at
        // their own size), and larger ones take the hand-over's way.
        kit_.search_limit = fuzz_search_limit;
    }

    // Runs titlekit; a failure unless it ends with 0 or 1.
    std::string run(const std::vector<std::string>& arguments, int& status) const {
        status = run_titlekit(kit_, arguments);
        if (status != kit_success && status != kit_failure) {
            return arguments[0] + " ended with status " + std::to_string(status);
        }
        return "";
    }

    // A failure unless the folder holds the input as it was and `written` beside it (nothing,
    // when null).
    std::string holds(const std::string& command, const char* written) const {
        std::vector<std::string> expected{"INPUT"};
        if (written) expected.emplace_back(written);
        if (folder_.entries() != expected) {
            return command + (written ? " wrote other files than " + std::string(written)
                                      : " wrote a file where it should write none");
        }
        if (folder_.get("INPUT") != input_) return command + " changed its input";
        return "";
    }

    // A file's bytes, removed from the folder.
    testing::Bytes take(const char* name) const {
        testing::Bytes bytes = folder_.get(name);
        std::filesystem::remove(testing::native_path(folder_ / name));
        return bytes;
    }

  private:
    testing::ScratchFolder folder_;
    const testing::Bytes& input_;
    Kit kit_;
};

// The options of fix (and preview) for a shape: the dither mode taken in turn from the choice.
std::vector<std::string> fix_options(const Subject& subject, std::size_t shape) {
    const char* mode = modes[(subject.choice + shape) % modes.size()];
    std::vector<std::string> options{shapes[shape], "--dither", mode};
    if (std::string(mode) == "diffusion") {
        options.insert(options.end(), {"--strength", std::to_string(subject.choice % 101)});
    }
    if (std::string(shapes[shape]) == "--fill") {
        // Anywhere in the picture, to a tenth of a percent: it moves the cut, never the size.
        auto percent = [](std::uint32_t tenths) {
            return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
        };
        options.insert(options.end(), {"--focus", percent(subject.choice % 1001) + "," +
                                                      percent((subject.choice >> 10) % 1001)});
    }
    return options;
}

std::string try_check(const Folder& folder) {
    int status = 0;
    if (std::string failure = folder.run({"check", "INPUT"}, status); !failure.empty()) {
        return failure;
    }
    return folder.holds("check", nullptr);
}

// fix with a shape: `fixed` is the bitmap it wrote as the import reads it, unset when it refused.
std::string try_fix(const Subject& subject, const Folder& folder, std::size_t shape, int& status,
                    std::optional<Imported>& fixed) {
    std::vector<std::string> arguments{"fix"};
    for (const std::string& option : fix_options(subject, shape)) arguments.push_back(option);
    arguments.insert(arguments.end(), {"INPUT", "OUT.BMP"});
    const std::string command = "fix " + std::string(shapes[shape]);
    if (std::string failure = folder.run(arguments, status); !failure.empty()) return failure;
    if (std::string failure = folder.holds(command, status == kit_success ? "OUT.BMP" : nullptr);
        !failure.empty()) {
        return failure;
    }
    if (status != kit_success) return "";
    fixed = import_read(bytes_in(folder.take("OUT.BMP")));
    if (!fixed) return command + " wrote a bitmap the import refuses";
    std::int64_t width = 320, height = 200;
    if (subject.read_as_the_import_does) {
        std::tie(width, height) = subject.import_size;
    } else if (shape == keep_size) {
        width = subject.size ? (subject.size->first + 7) / 8 * 8 : fixed->width;
        height = subject.size ? subject.size->second : fixed->height;
    }
    if (fixed->width != width || fixed->height != height) {
        return command + " wrote " + std::to_string(fixed->width) + " x " +
               std::to_string(fixed->height) + " where " + std::to_string(width) + " x " +
               std::to_string(height) + " was due";
    }
    return "";
}

// fix in every shape. The screen's shapes all make 320 x 200 of the same picture, so none
// refuses alone. `shown` is what preview should show with `preview_shape`'s options.
std::string try_fixes(const Subject& subject, const Folder& folder, std::size_t preview_shape,
                      std::optional<Imported>& shown) {
    std::optional<int> fitted_status;
    for (std::size_t shape = 0; shape < shapes.size(); ++shape) {
        int status = 0;
        std::optional<Imported> fixed;
        if (std::string failure = try_fix(subject, folder, shape, status, fixed);
            !failure.empty()) {
            return failure;
        }
        if (shape != keep_size) {
            if (fitted_status && *fitted_status != status) {
                return "fix " + std::string(shapes[shape]) + " ended otherwise than fix " +
                       shapes[0];
            }
            fitted_status = status;
        }
        if (shape != preview_shape || !fixed) continue;
        // preview shows the picture fix makes, before the bitmap pads its width.
        if (shape == keep_size && subject.size && subject.size->first < fixed->width) {
            const auto width = static_cast<std::size_t>(subject.size->first);
            const auto padded = static_cast<std::size_t>(fixed->width);
            std::vector<std::uint8_t> numbers;
            for (std::size_t y = 0; y < static_cast<std::size_t>(fixed->height); ++y) {
                const auto row = fixed->numbers.begin() + static_cast<long>(y * padded);
                numbers.insert(numbers.end(), row, row + static_cast<long>(width));
            }
            fixed->width = subject.size->first;
            fixed->numbers = std::move(numbers);
        }
        shown = std::move(fixed);
    }
    return "";
}

std::string try_preview(const Subject& subject, const Folder& folder, std::size_t shape,
                        const std::optional<Imported>& shown) {
    std::vector<std::string> arguments{"preview"};
    for (const std::string& option : fix_options(subject, shape)) arguments.push_back(option);
    arguments.insert(arguments.end(), {"--pixel", "1x1", "INPUT", "OUT.PNG"});
    int status = 0;
    if (std::string failure = folder.run(arguments, status); !failure.empty()) return failure;
    if (std::string failure = folder.holds("preview", status == kit_success ? "OUT.PNG" : nullptr);
        !failure.empty()) {
        return failure;
    }
    if (status != kit_success) return "";
    if (subject.shown_as_fixed && !shown) return "preview showed a picture fix refused";
    return png_shows(folder.take("OUT.PNG"), subject.shown_as_fixed ? &*shown : nullptr);
}

std::string try_export(const Subject& subject, const Folder& folder) {
    const char* output = subject.choice & 0x10000 ? "OUT.PNG" : "OUT.BMP";
    int status = 0;
    if (std::string failure = folder.run({"export", "INPUT", output}, status); !failure.empty()) {
        return failure;
    }
    if (std::string failure = folder.holds("export", status == kit_success ? output : nullptr);
        !failure.empty()) {
        return failure;
    }
    if (status != kit_success) return "";
    if (subject.format != PictureFormat::archive) return "export took something that is no archive";
    const testing::Bytes written = folder.take(output);
    if (output == std::string("OUT.PNG")) return png_shows(written, nullptr);
    if (!import_read(bytes_in(written))) return "export wrote a bitmap the import refuses";
    return "";
}

}  // namespace

std::string check_kit_commands(const std::uint8_t* data, std::size_t size) {
    const Subject subject = subject_of(data, size);
    if (subject.too_large) return "";
    const Folder folder(subject.bytes);
    const std::size_t preview_shape = (subject.choice >> 8) % shapes.size();
    std::optional<Imported> shown;
    std::string failure = try_check(folder);
    if (failure.empty()) failure = try_fixes(subject, folder, preview_shape, shown);
    if (failure.empty()) failure = try_preview(subject, folder, preview_shape, shown);
    if (failure.empty()) failure = try_export(subject, folder);
    return failure;
}

}  // namespace titleimport
