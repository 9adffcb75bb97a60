#include "picture/lbm_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "formats/ilbm_decoder.h"
#include "formats/title_format.h"
#include "picture/decoder_support.h"
#include "util/big_endian.h"

namespace titleimport {

namespace {

// The steps, in file order:
//   read_form          the FORM, its type and its length;
//   walk_ilbm_chunks   (the ILBM reader's) every chunk, noting the BMHD, CMAP, CAMG, DCOL and BODY;
//   read_mode          the plane count and how the planes make colours;
//   read_ilbm_bmhd     (the ILBM reader's) the BMHD's fields, and the size;
//   read_palette       the CMAP, greys without one; Extra Half-Brite's half-bright half;
//   measure_ilbm_body  (the ILBM reader's) the BODY's rows, counted before any is made;
//   send_lbm_rows      each row as it is unpacked, made into numbers or colours, to the sink.

constexpr std::string_view pbm_tag = "PBM ";
constexpr std::uint64_t bmhd_planes_at = 8;
constexpr int most_numbered_planes = 8;
constexpr int chunky_planes = 8;
constexpr int true_colour_planes = 24;
constexpr int true_colour_alpha_planes = 32;
constexpr int has_mask = 1;

// Amiga display modes in CAMG.
constexpr std::uint32_t ham_mode = 0x800;
constexpr std::uint32_t extra_half_brite_mode = 0x80;
constexpr int ham_or_ehb_planes = 6;
constexpr int fewest_ham_planes = 3;  // two to choose what changes, at least one of value
constexpr int ehb_colours = 32;       // numbers from 32 show 0 to 31 at half brightness
constexpr int ham_guess_colours = 16;

bool tag_is(const ByteString& file, std::uint64_t at, std::string_view tag) {
    return bytes_are(file, at, tag);
}

// The chunks walked, the BMHD read and checked and the palette made, before the BODY.
struct LbmHeader {
    PictureFacts facts;
    LbmFacts lbm;
    IlbmPicture ilbm;
    IlbmChunks chunks;
    std::vector<Rgb> palette;  // numbered pictures, Extra Half-Brite and HAM
};

// The FORM's size in the file: its own length, or the file's when the length counts the header
// too (as the game's archive has it). Bytes after the FORM are not the picture's.
Read<std::uint64_t> read_form(const ByteString& file, bool& chunky) {
    if (!tag_is(file, 0, form_tag)) return Refusal(RefusalCode::not_a_picture, {first_bytes(file)});
    if (file.size() < form_header_length) {
        return Refusal(RefusalCode::cut_short, {"FORM", "inside its header"});
    }
    chunky = tag_is(file, 8, pbm_tag);
    if (!chunky && !tag_is(file, 8, ilbm_tag)) {
        return Refusal(RefusalCode::lbm_form_type, {tag_text(file, 8)});
    }
    const std::uint64_t form_length = read_u32be_or_zero(file, 4);
    std::uint64_t size =
        form_length == file.size() ? form_length : chunk_header_length + form_length;
    if (size > file.size()) {
        return Refusal(RefusalCode::cut_short,
                       {chunky ? "FORM PBM" : "FORM ILBM",
                        "at " + number(file.size()) + " of its " + number(size) + " bytes"});
    }
    if (size % 2 == 1 && size < file.size()) ++size;  // the pad byte of an odd FORM
    return size;
}

// How the planes make colours: by the plane count, a DCOL chunk, and the CAMG's display mode; a
// picture of six planes without a CAMG is HAM over a CMAP of 16 colours and Extra Half-Brite
// over 32, as the Amiga's paint programs left them. In words of its own before the ILBM
// reader's checks.
Read<Done> read_mode(const ByteString& file, LbmHeader& header) {
    const IlbmChunks& chunks = header.chunks;
    LbmFacts& lbm = header.lbm;
    const int planes = read_u8_or_zero(file, header.ilbm.bmhd_at + bmhd_planes_at);
    lbm.planes = planes;
    const auto plane_count = [&] { return number(static_cast<std::uint64_t>(planes)); };
    if (lbm.chunky) {
        if (planes != chunky_planes)
            return Refusal(RefusalCode::lbm_chunky_planes, {plane_count()});
        return Done{};
    }
    if (chunks.dcol_at) {
        const std::uint64_t at = *chunks.dcol_at;
        int total = 0;
        bool each_fits = true;
        for (int c = 0; c < 3; ++c) {
            lbm.direct_bits[static_cast<std::size_t>(c)] = file[at + static_cast<std::uint64_t>(c)];
            total += file[at + static_cast<std::uint64_t>(c)];
            each_fits = each_fits && file[at + static_cast<std::uint64_t>(c)] >= 1 &&
                        file[at + static_cast<std::uint64_t>(c)] <= 8;
        }
        if (!each_fits || total != planes) {
            return Refusal(RefusalCode::lbm_direct_colour,
                           {number(lbm.direct_bits[0]), number(lbm.direct_bits[1]),
                            number(lbm.direct_bits[2]), plane_count()});
        }
        lbm.colours = LbmColours::direct_colour;
        return Done{};
    }
    if (planes == true_colour_planes || planes == true_colour_alpha_planes) {
        // HAM and Extra Half-Brite are modes of numbered planes: a deep picture has neither.
        lbm.colours =
            planes == true_colour_planes ? LbmColours::true_colour : LbmColours::true_colour_alpha;
        return Done{};
    }
    if (planes < 1) return Refusal(RefusalCode::lbm_planes, {plane_count()});
    const std::uint64_t cmap_entries = std::min<std::uint64_t>(chunks.cmap_length / 3, 256);
    const bool six_planes_over = planes == ham_or_ehb_planes && chunks.cmap_at;
    const bool ham = chunks.camg ? (*chunks.camg & ham_mode) != 0
                                 : six_planes_over && cmap_entries == ham_guess_colours;
    if (ham) {
        if (planes < fewest_ham_planes || planes > most_numbered_planes) {
            return Refusal(RefusalCode::lbm_ham, {plane_count()});
        }
        lbm.colours = LbmColours::hold_and_modify;
        lbm.mode_guessed = !chunks.camg;
        return Done{};
    }
    if (planes > most_numbered_planes) return Refusal(RefusalCode::lbm_planes, {plane_count()});
    // Extra Half-Brite is the sixth plane's; with fewer or more the numbers are as they are.
    const bool ehb = chunks.camg ? (*chunks.camg & extra_half_brite_mode) != 0
                                 : six_planes_over && cmap_entries == ehb_colours;
    if (ehb && planes == ham_or_ehb_planes) {
        lbm.colours = LbmColours::extra_half_brite;
        lbm.mode_guessed = !chunks.camg;
    }
    return Done{};
}

// The colours numbers stand for: the CMAP's (a number past its end shows black), greys from
// black to white without one. Extra Half-Brite's numbers from 32 are 0 to 31 at half
// brightness, unless the CMAP lists them itself (as ilbmtoppm takes them); HAM's palette is its
// 2^(planes - 2) base colours.
std::vector<Rgb> read_palette(const ByteString& file, const LbmHeader& header) {
    const LbmFacts& lbm = header.lbm;
    const IlbmChunks& chunks = header.chunks;
    const int number_bits = lbm.colours == LbmColours::hold_and_modify ? lbm.planes - 2
                            : lbm.chunky                               ? chunky_planes
                                                                       : lbm.planes;
    std::vector<Rgb> palette;
    const std::uint64_t entries = std::min<std::uint64_t>(chunks.cmap_length / 3, 256);
    if (chunks.cmap_at) {
        for (std::uint64_t i = 0; i < entries; ++i) {
            const std::uint64_t at = *chunks.cmap_at + 3 * i;
            palette.push_back({file[at], file[at + 1], file[at + 2]});
        }
    } else {
        palette = grey_ramp(1u << number_bits);
    }
    if (lbm.colours == LbmColours::extra_half_brite) {
        palette.resize(std::max<std::size_t>(palette.size(), ehb_colours));
        for (std::size_t i = palette.size(); i < 2 * ehb_colours; ++i) {
            const Rgb& full = palette[i - ehb_colours];
            palette.push_back({static_cast<std::uint8_t>(full.red >> 1),
                               static_cast<std::uint8_t>(full.green >> 1),
                               static_cast<std::uint8_t>(full.blue >> 1)});
        }
    }
    if (lbm.colours == LbmColours::hold_and_modify) palette.resize(std::size_t{1} << number_bits);
    return palette;
}

Read<LbmHeader> read_lbm_header(const ByteString& file, const PictureLimits& limits) {
    LbmHeader header;
    IlbmPicture& ilbm = header.ilbm;
    IlbmChunks& chunks = header.chunks;
    LbmFacts& lbm = header.lbm;
    const Read<std::uint64_t> size = read_form(file, lbm.chunky);
    if (!size) return size.refusal();
    if (Read<Done> walked = walk_ilbm_chunks(file, 0, *size, true, ilbm, chunks); !walked) {
        return walked.refusal();
    }
    if (Read<Done> mode = read_mode(file, header); !mode) return mode.refusal();
    if (Read<Done> bmhd =
            read_ilbm_bmhd(file, limits.largest_pixel_count, true_colour_alpha_planes, ilbm);
        !bmhd) {
        return bmhd.refusal();
    }
    if (Read<Done> checked = check_picture_size(ilbm.width, ilbm.height, limits); !checked) {
        return checked.refusal();
    }
    lbm.mask = ilbm.masking == has_mask;
    lbm.byte_run_1 = ilbm.compression == ilbm_byte_run_1;
    lbm.colour_map = chunks.cmap_at.has_value();
    const bool numbered = lbm.chunky || lbm.colours == LbmColours::numbers ||
                          lbm.colours == LbmColours::extra_half_brite ||
                          lbm.colours == LbmColours::hold_and_modify;
    if (numbered) header.palette = read_palette(file, header);
    PictureFacts& facts = header.facts;
    facts.format = lbm.chunky ? PictureFormat::pbm : PictureFormat::ilbm;
    facts.width = ilbm.width;
    facts.height = ilbm.height;
    facts.layout = lbm;
    return header;
}

// A value of `bits` bits as 8: round(value * 255 / (2^bits - 1)).
std::uint8_t to_eight_bits(unsigned value, int bits) {
    const unsigned largest = (1u << bits) - 1;
    return static_cast<std::uint8_t>((value * 255 + largest / 2) / largest);
}

// Hold-and-modify: each pixel's top two bits say whether its other bits are a base colour (0)
// or the new top bits of the last pixel's blue (1), red (2) or green (3), its low bits kept,
// as the Amiga's AGA chips and ilbmtoppm make them. Each row starts from colour 0, the screen's
// background, as the hardware starts it.
void hold_and_modify(const std::uint8_t* numbers, std::uint64_t width, int planes,
                     const std::vector<Rgb>& base, std::uint32_t* colours) {
    const int value_bits = planes - 2;
    const unsigned value_mask = (1u << value_bits) - 1;
    const int shift = 8 - value_bits;
    const unsigned kept = (1u << shift) - 1;
    Rgb colour = base[0];
    for (std::uint64_t x = 0; x < width; ++x) {
        const unsigned value = numbers[x] & value_mask;
        const auto modified = [&](std::uint8_t last) {
            return static_cast<std::uint8_t>(value << shift | (last & kept));
        };
        switch (numbers[x] >> value_bits) {
            case 0:
                colour = base[value];
                break;
            case 1:
                colour.blue = modified(colour.blue);
                break;
            case 2:
                colour.red = modified(colour.red);
                break;
            default:
                colour.green = modified(colour.green);
                break;
        }
        colours[x] = packed_rgb(colour);
    }
}

// Every row to the sink as the BODY gives it: one row of planes held at a time.
Read<Done> send_lbm_rows(const ByteString& file, LbmHeader& header, RowSink& sink) {
    const IlbmPicture& ilbm = header.ilbm;
    const LbmFacts& lbm = header.lbm;
    const auto width = static_cast<std::uint64_t>(ilbm.width);
    const std::uint64_t row_bytes = ilbm.row_bytes;
    const bool indexed = lbm.chunky || lbm.colours == LbmColours::numbers ||
                         lbm.colours == LbmColours::extra_half_brite;
    if (Read<Done> begun = sink.begin({ilbm.width, ilbm.height, indexed,
                                       indexed ? std::move(header.palette) : std::vector<Rgb>{}});
        !begun) {
        return begun;
    }
    IlbmRowReader reader(file, header.chunks, ilbm);
    std::vector<std::uint8_t> numbers(width);
    const bool channelled = !indexed && lbm.colours != LbmColours::hold_and_modify;
    std::vector<std::uint8_t> channels(channelled ? 4 * width : 0);
    std::vector<std::uint32_t> colours(indexed ? 0 : width);
    // Red, green, blue and alpha, a row of each, for the kinds that have them.
    std::array<std::uint8_t*, 4> channel{};
    for (std::size_t c = 0; channelled && c < channel.size(); ++c) {
        channel[c] = channels.data() + c * width;
    }
    const std::uint8_t* const red = channel[0];
    const std::uint8_t* const green = channel[1];
    const std::uint8_t* const blue = channel[2];
    const std::uint8_t* const alpha = channel[3];
    for (std::int64_t y = 0; y < ilbm.height; ++y) {
        const std::uint8_t* row = reader.next_row();
        if (lbm.chunky) {
            sink.take_numbers(y, row);
            continue;
        }
        switch (lbm.colours) {
            case LbmColours::numbers:
            case LbmColours::extra_half_brite:
                bit_planes_to_numbers(row, row_bytes, lbm.planes, width, numbers.data());
                sink.take_numbers(y, numbers.data());
                continue;
            case LbmColours::hold_and_modify:
                bit_planes_to_numbers(row, row_bytes, lbm.planes, width, numbers.data());
                hold_and_modify(numbers.data(), width, lbm.planes, header.palette, colours.data());
                break;
            case LbmColours::true_colour:
            case LbmColours::true_colour_alpha: {
                // Eight planes of each, lowest bit first: red, green, blue (and alpha).
                const int channel_count = lbm.planes / 8;
                for (int c = 0; c < channel_count; ++c) {
                    bit_planes_to_numbers(row + std::uint64_t(8 * c) * row_bytes, row_bytes, 8,
                                          width, channel[static_cast<std::size_t>(c)]);
                }
                for (std::uint64_t x = 0; x < width; ++x) {
                    colours[x] = channel_count == 3 ? packed_rgb(red[x], green[x], blue[x])
                                                    : packed_rgb(over_black(red[x], alpha[x]),
                                                                 over_black(green[x], alpha[x]),
                                                                 over_black(blue[x], alpha[x]));
                }
                break;
            }
            case LbmColours::direct_colour: {
                // The DCOL's bits of red, then green, then blue, each lowest first.
                std::uint64_t plane = 0;
                for (std::size_t c = 0; c < 3; ++c) {
                    bit_planes_to_numbers(row + plane * row_bytes, row_bytes, lbm.direct_bits[c],
                                          width, channel[c]);
                    plane += static_cast<std::uint64_t>(lbm.direct_bits[c]);
                }
                for (std::uint64_t x = 0; x < width; ++x) {
                    colours[x] = packed_rgb(to_eight_bits(red[x], lbm.direct_bits[0]),
                                            to_eight_bits(green[x], lbm.direct_bits[1]),
                                            to_eight_bits(blue[x], lbm.direct_bits[2]));
                }
                break;
            }
        }
        sink.take_colours(y, colours.data());
    }
    return Done{};
}

}  // namespace

bool sniff_lbm(const ByteString& file) {
    return tag_is(file, 0, form_tag) && (tag_is(file, 8, ilbm_tag) || tag_is(file, 8, pbm_tag));
}

Read<PictureFacts> describe_lbm(const ByteString& file, const DecodeOptions& options) {
    Read<LbmHeader> header = read_lbm_header(file, options.limits);
    if (!header) return header.refusal();
    return std::move(header->facts);
}

Read<PictureFacts> decode_lbm(const ByteString& file, const DecodeOptions& options, RowSink& sink) {
    Read<LbmHeader> read = read_lbm_header(file, options.limits);
    if (!read) return read.refusal();
    LbmHeader& header = *read;
    if (Read<Done> body = measure_ilbm_body(file, header.chunks, header.ilbm); !body) {
        return body.refusal();
    }
    if (Read<Done> sent = send_lbm_rows(file, header, sink); !sent) return sent.refusal();
    return std::move(header.facts);
}

Read<Picture> decode_lbm(const ByteString& file, const DecodeOptions& options) {
    return hold_picture(file, options,
                        [](const ByteString& f, const DecodeOptions& o, RowSink& sink) {
                            return decode_lbm(f, o, sink);
                        });
}

}  // namespace titleimport
