#include "command_harness.h"

#include <array>
#include <filesystem>
#include <optional>
#include <span>

#include "bitmap/title_bitmap_reader.h"
#include "colour/ega_colours.h"
#include "driver/work_area.h"
#include "formats/ilbm_decoder.h"
#include "formats/title_archive_reader.h"
#include "kit/kit.h"
#include "kit_harness.h"
#include "picture/picture_reader.h"
#include "picture/png_decoder.h"
#include "support/ilbm_writer.h"
#include "support/scratch.h"
#include "util/run_end.h"

namespace titleimport {

namespace {

constexpr std::array<const char*, 4> modes = {"auto", "none", "diffusion", "pattern"};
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

std::uint32_t packed(Rgb colour) {
    return std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 | colour.blue;
}

// A PNG the kit wrote, against the colour numbers it should show, a pixel each.
std::string png_shows(const testing::Bytes& png, const Imported* expected) {
    const Read<Picture> read = decode_png(bytes_in(png));
    if (!read) return "a PNG the kit wrote does not read back: " + describe(read.refusal());
    if (expected && (read->width != expected->width || read->height != expected->height)) {
        return "a preview of " + std::to_string(read->width) + " x " +
               std::to_string(read->height) + " for a title of " + std::to_string(expected->width) +
               " x " + std::to_string(expected->height);
    }
    std::vector<std::uint32_t> row(static_cast<std::size_t>(read->width));
    for (std::int64_t y = 0; y < read->height; ++y) {
        read->read_colours(y, row.data());
        for (std::size_t x = 0; x < row.size(); ++x) {
            bool ega = false;
            for (const Rgb& colour : ega_colours) ega = ega || packed(colour) == row[x];
            if (!ega) return "a PNG the kit wrote has a colour the game does not show";
            if (expected &&
                row[x] !=
                    packed(ega_colours[expected->numbers[static_cast<std::size_t>(y) * row.size() +
                                                         x]])) {
                return "the preview is not the fixed picture at " + std::to_string(x) + ", " +
                       std::to_string(y);
            }
        }
    }
    return "";
}

}  // namespace

std::string check_kit_commands(const std::uint8_t* data, std::size_t size) {
    const testing::Bytes input(data, data + size);
    const ByteString file(std::span(data, size));
    const PictureFormat format = sniff_picture_format(file);

    // Past the limit a picture is passed over: the commands would take what the kit allows.
    std::optional<std::pair<std::int64_t, std::int64_t>> picture_size;
    if (format == PictureFormat::archive) {
        const Read<TitleArchive> archive = read_title_archive(file);
        if (archive) {
            if (const Read<std::size_t> index = find_title_entry(*archive)) {
                const ArchiveEntry& entry = archive->entries[*index];
                const Read<IlbmPicture> title = decode_ilbm(
                    file, entry.content_at(), entry.content_size(), fuzz_largest_pixel_count);
                if (!title && title.refusal().code == RefusalCode::picture_too_many_pixels) {
                    return "";
                }
            }
        }
    } else {
        PictureLimits limits;
        limits.largest_pixel_count = fuzz_largest_pixel_count;
        const Read<Picture> read = read_picture(file, limits);
        if (read) {
            picture_size.emplace(read->width, read->height);
        } else if (read.refusal().code == RefusalCode::picture_too_many_pixels ||
                   read.refusal().code == RefusalCode::bmp_too_many_pixels) {
            return "";
        }
    }
    // preview shows a bitmap the import takes as the import reads it, and an archive's title;
    // anything else as fix makes it.
    const bool shown_as_fixed = format != PictureFormat::archive && !import_read(file);

    testing::ScratchFolder folder;
    folder.put("INPUT", input);
    const Kit kit{folder.path(), Console{-1, -1, -1}};
    auto run = [&](const std::vector<std::string>& arguments, int& status) -> std::string {
        status = run_titlekit(kit, arguments);
        if (status != kit_success && status != kit_failure) {
            return arguments[0] + " ended with status " + std::to_string(status);
        }
        return "";
    };
    // The folder holds the input as it was, and `written` beside it.
    auto holds = [&](const std::string& command, const char* written) -> std::string {
        std::vector<std::string> expected{"INPUT"};
        if (written) expected.emplace_back(written);
        if (folder.entries() != expected) {
            return command + (written ? " wrote other files than " + std::string(written)
                                      : " wrote a file where it should write none");
        }
        if (folder.get("INPUT") != input) return command + " changed its input";
        return "";
    };
    auto remove = [&](const char* name) {
        std::filesystem::remove(testing::native_path(folder / name));
    };

    const std::uint32_t choice = choice_of(data, size);
    const std::string strength = std::to_string(choice % 101);
    auto fix_options = [&](std::size_t shape) {
        const char* mode = modes[(choice + shape) % modes.size()];
        std::vector<std::string> options{shapes[shape], "--dither", mode};
        if (std::string(mode) == "diffusion")
            options.insert(options.end(), {"--strength", strength});
        return options;
    };

    int status = 0;
    if (std::string failure = run({"check", "INPUT"}, status); !failure.empty()) return failure;
    if (std::string failure = holds("check", nullptr); !failure.empty()) return failure;

    const std::size_t preview_shape = (choice >> 8) % shapes.size();
    std::optional<Imported> preview_expected;
    std::optional<int> fitted_status;
    for (std::size_t shape = 0; shape < shapes.size(); ++shape) {
        std::vector<std::string> arguments{"fix"};
        for (const std::string& option : fix_options(shape)) arguments.push_back(option);
        arguments.insert(arguments.end(), {"INPUT", "OUT.BMP"});
        const std::string command = "fix " + std::string(shapes[shape]);
        if (std::string failure = run(arguments, status); !failure.empty()) return failure;
        if (shape != keep_size) {
            // The screen's shapes all make 320 x 200 of the same picture: none refuses alone.
            if (fitted_status && *fitted_status != status) {
                return command + " ended otherwise than fix " + shapes[0];
            }
            fitted_status = status;
        }
        if (std::string failure = holds(command, status == kit_success ? "OUT.BMP" : nullptr);
            !failure.empty()) {
            return failure;
        }
        if (status != kit_success) continue;
        std::optional<Imported> fixed = import_read(bytes_in(folder.get("OUT.BMP")));
        remove("OUT.BMP");
        if (!fixed) return command + " wrote a bitmap the import refuses";
        std::int64_t width = 320, height = 200;
        if (shape == keep_size) {
            if (!picture_size) {
                width = fixed->width;
                height = fixed->height;
            } else {
                width = (picture_size->first + 7) / 8 * 8;
                height = picture_size->second;
            }
        }
        if (fixed->width != width || fixed->height != height) {
            return command + " wrote " + std::to_string(fixed->width) + " x " +
                   std::to_string(fixed->height) + " where " + std::to_string(width) + " x " +
                   std::to_string(height) + " was due";
        }
        if (shape == preview_shape) {
            // preview shows the picture fix makes, before the bitmap pads its width.
            if (shape == keep_size && picture_size && picture_size->first < fixed->width) {
                const auto shown = static_cast<std::size_t>(picture_size->first);
                const auto stored = static_cast<std::size_t>(fixed->width);
                std::vector<std::uint8_t> numbers;
                for (std::size_t row = 0; row < static_cast<std::size_t>(fixed->height); ++row) {
                    const auto start = fixed->numbers.begin() + static_cast<long>(row * stored);
                    numbers.insert(numbers.end(), start, start + static_cast<long>(shown));
                }
                fixed->width = picture_size->first;
                fixed->numbers = std::move(numbers);
            }
            preview_expected = std::move(fixed);
        }
    }

    std::vector<std::string> arguments{"preview"};
    for (const std::string& option : fix_options(preview_shape)) arguments.push_back(option);
    arguments.insert(arguments.end(), {"--pixel", "1x1", "INPUT", "OUT.PNG"});
    if (std::string failure = run(arguments, status); !failure.empty()) return failure;
    if (std::string failure = holds("preview", status == kit_success ? "OUT.PNG" : nullptr);
        !failure.empty()) {
        return failure;
    }
    if (status == kit_success) {
        if (shown_as_fixed && !preview_expected) return "preview showed a picture fix refused";
        const testing::Bytes png = folder.get("OUT.PNG");
        remove("OUT.PNG");
        if (std::string failure = png_shows(png, shown_as_fixed ? &*preview_expected : nullptr);
            !failure.empty()) {
            return failure;
        }
    }

    const char* exported = choice & 0x10000 ? "OUT.PNG" : "OUT.BMP";
    if (std::string failure = run({"export", "INPUT", exported}, status); !failure.empty()) {
        return failure;
    }
    if (std::string failure = holds("export", status == kit_success ? exported : nullptr);
        !failure.empty()) {
        return failure;
    }
    if (status == kit_success) {
        if (format != PictureFormat::archive) return "export took something that is no archive";
        const testing::Bytes out = folder.get(exported);
        if (exported == std::string("OUT.PNG")) return png_shows(out, nullptr);
        if (!import_read(bytes_in(out))) return "export wrote a bitmap the import refuses";
    }
    return "";
}

}  // namespace titleimport
