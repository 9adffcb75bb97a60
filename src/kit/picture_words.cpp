/*
 * Puts the facts known about a picture into English phrases for the report, working only from its
 * arguments and keeping no state. describe_picture joins four parts: the format, the frame, the
 * orientation and the scale. The last three are either empty or begin with their own comma, so
 * they can be joined as they come. The format's part is chosen by the type of facts the layout
 * holds, and each format has its own helper. Warnings, format names and the screen focus are
 * worded by separate functions that do not pass through describe_picture.
 */
#include "kit/picture_words.h"

#include <array>
#include <bit>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <variant>

#include "util/number_text.h"

namespace titleimport {

namespace {

std::string number(std::int64_t value) {
    return std::to_string(value);
}

std::string size_words(const PictureFacts& facts) {
    return number(facts.width) + " x " + number(facts.height);
}

// The kind is built first so that transparency joins it before the rest follows, as in "a PNG of
// 640 x 480, 8-bit palette of 16 colours with transparency, interlaced".
std::string png_words(const PictureFacts& facts, const PngFacts& png) {
    std::string kind;
    switch (png.colour_type) {
        case PngColourType::grey:
            kind = "greyscale";
            break;
        case PngColourType::grey_alpha:
            kind = "greyscale with alpha";
            break;
        case PngColourType::rgb:
            kind = "RGB";
            break;
        case PngColourType::rgb_alpha:
            kind = "RGB with alpha";
            break;
        case PngColourType::palette:
            kind = "palette of " + number(png.palette_entries) + " colours";
            break;
    }
    if (png.transparency) kind += " with transparency";
    std::string text = "a PNG of " + size_words(facts) + ", " + number(png.depth) + "-bit " + kind;
    if (png.interlaced) text += ", interlaced";
    return text;
}

// The views point to string literals, so they stay valid after the return. There is no default
// case, which lets a compiler warn when a new colour space is left out; the last line serves a
// value outside the enum.
std::string_view colour_space_words(JpegColourSpace space) {
    switch (space) {
        case JpegColourSpace::grey:
            return "greyscale";
        case JpegColourSpace::ycbcr:
            return "YCbCr colour";
        case JpegColourSpace::rgb:
            return "RGB colour";
        case JpegColourSpace::cmyk:
            return "CMYK";
        case JpegColourSpace::ycck:
            return "YCCK";
    }
    return "unknown";
}

std::string jpeg_words(const PictureFacts& facts, const JpegFacts& jpeg) {
    std::string text = "a JPEG of " + size_words(facts) + ", ";
    // Added with +=, which takes a string_view directly.
    text += colour_space_words(jpeg.colour_space);
    if (jpeg.inverted) text += " (Adobe, inverted)";
    text += jpeg.progressive ? ", progressive" : ", sequential";
    if (jpeg.arithmetic) text += ", arithmetic-coded";
    return text;
}

std::string webp_words(const PictureFacts& facts, const WebpFacts& webp) {
    std::string text = "a WebP of " + size_words(facts);
    text += webp.lossless ? ", lossless" : ", lossy";
    if (webp.alpha) text += ", with alpha";
    if (webp.animated) text += ", animated";
    return text;
}

std::string gif_words(const PictureFacts& facts, const GifFacts& gif) {
    std::string text = "a GIF of " + size_words(facts) + ", " + gif.version;
    // Without a table its number of entries is not told. Otherwise the entries are counted, and a
    // table belonging to the frame is told apart as "local": ", 16 local colours".
    text += gif.no_table ? ", no colour table (read as greys)"
                         : ", " + number(gif.table_entries) +
                               (gif.local_table ? " local colours" : " colours");
    if (gif.interlaced) text += ", interlaced";
    if (gif.transparency) text += ", with a transparent colour";
    // The frame's size and place are told only when it leaves part of the screen bare: ", its
    // picture 100 x 50 at 10, 20", with the left edge before the top one.
    if (!gif.frame_covers_screen) {
        text += ", its picture " + number(gif.frame_width) + " x " + number(gif.frame_height) +
                " at " + number(gif.frame_left) + ", " + number(gif.frame_top);
    }
    return text;
}

std::string pcx_words(const PictureFacts& facts, const PcxFacts& pcx) {
    std::string text = "a PCX of " + size_words(facts) + ", version " + number(pcx.version) + ", ";
    switch (pcx.layout) {
        case PcxLayout::packed:
            // Each pixel is one number of `bits` bits, so the colours are 2 to that power: "4 bits
            // (16 colours)", or "1 bit (2 colours)" with the singular.
            text += number(pcx.bits) + (pcx.bits == 1 ? " bit (" : " bits (") +
                    number(std::int64_t{1} << pcx.bits) + " colours)";
            break;
        case PcxLayout::planar:
            // Here each plane gives one bit of the pixel's number, so the planes set the count of
            // colours: 4 planes make 1 << 4 = 16.
            text += number(pcx.planes) + " planes of 1 bit (" +
                    number(std::int64_t{1} << pcx.planes) + " colours)";
            break;
        case PcxLayout::chunky:
            text += "8 bits";
            break;
        case PcxLayout::rgb:
            // Only 3 planes are told as 24-bit; another count in this layout is worded as four
            // planes with alpha.
            text += pcx.planes == 3 ? "24-bit colour in three planes"
                                    : "32-bit colour in four planes (alpha over black)";
            break;
    }
    switch (pcx.palette) {
        case PcxPalette::extended:
            text += ", a 256-colour palette";
            break;
        case PcxPalette::greys:
            text += ", no palette (read as greys)";
            break;
        case PcxPalette::standard_ega:
            text += ", the standard EGA palette";
            break;
        case PcxPalette::black_and_white:
            text += ", black and white";
            break;
        // These two add no words, so the text goes straight on to the compression.
        case PcxPalette::header:
        case PcxPalette::none:
            break;
    }
    text += pcx.run_length_encoded ? ", run-length encoded" : ", uncompressed";
    return text;
}

// How an ILBM's planes make colours: "4 planes (16 colours)", "6 planes (HAM6, hold-and-modify
// colour)".
std::string lbm_planes_words(const LbmFacts& lbm) {
    // Opens a bracket that each return below has to close, which is why the cases return and do
    // not break.
    std::string text = number(lbm.planes) + (lbm.planes == 1 ? " plane (" : " planes (");
    switch (lbm.colours) {
        case LbmColours::numbers:
            // The planes together give one number a pixel, so 5 planes make 1 << 5 = 32 colours.
            return text + number(std::int64_t{1} << lbm.planes) + " colours)";
        case LbmColours::extra_half_brite:
            text += "Extra Half-Brite, 64 colours";
            // Says what the mode was judged by when the file does not state it, so a reader can
            // tell a conclusion from a stated fact.
            if (lbm.mode_guessed) text += ", known by its 32-colour map: no CAMG chunk";
            return text + ")";
        case LbmColours::hold_and_modify:
            // HAM6 and HAM8 are the established names; with another number of planes the bare
            // "HAM" avoids making up a name.
            text += lbm.planes == 6 || lbm.planes == 8 ? "HAM" + number(lbm.planes) : "HAM";
            text += ", hold-and-modify colour";
            if (lbm.mode_guessed) text += ", known by its 16-colour map: no CAMG chunk";
            return text + ")";
        case LbmColours::true_colour:
            return text + "24-bit colour)";
        case LbmColours::true_colour_alpha:
            return text + "24-bit colour and alpha, over black)";
        case LbmColours::direct_colour:
            // Gives the three channels' widths in their stored order, so 5, 6 and 5 read "direct
            // colour of 5-6-5 bits".
            return text + "direct colour of " + number(lbm.direct_bits[0]) + "-" +
                   number(lbm.direct_bits[1]) + "-" + number(lbm.direct_bits[2]) + " bits)";
    }
    return text + ")";
}

std::string lbm_words(const PictureFacts& facts, const LbmFacts& lbm) {
    std::string text = lbm.chunky ? "a PBM of " : "an ILBM of ";
    text += size_words(facts) + ", ";
    // A chunky picture keeps whole bytes instead of planes, so the wording of planes, colours and
    // mask is left out for it.
    if (lbm.chunky) {
        text += "8 bits a pixel";
    } else {
        text += lbm_planes_words(lbm);
        if (lbm.mask) text += " and a mask";
    }
    text += lbm.byte_run_1 ? ", ByteRun1" : ", uncompressed";
    // Only pictures made of colour numbers look their colours up in a map. For true and direct
    // colour a missing map changes nothing, so it is not mentioned.
    const bool numbered = lbm.chunky || lbm.colours == LbmColours::numbers ||
                          lbm.colours == LbmColours::extra_half_brite ||
                          lbm.colours == LbmColours::hold_and_modify;
    if (numbered && !lbm.colour_map) text += ", no colour map (read as greys)";
    return text;
}

// Which frame of an animation was read: "the first of 3 frames", "frame 2 of 3".
std::string frame_words(const PictureFacts& facts) {
    // A still picture has nothing to choose from, so it gets no words.
    if (facts.frames <= 1) return "";
    if (facts.frame == 0) return ", the first of " + number(facts.frames) + " frames";
    // Frames are counted from 0 in the facts and from 1 in the text, so frame 1 of 3 is told as
    // "frame 2 of 3".
    return ", frame " + number(facts.frame + 1) + " of " + number(facts.frames);
}

}  // namespace

// Gives the depth, palette, compression, channel widths, header and row order, in that order: "24
// bits per pixel, uncompressed, 40-byte header, bottom row first".
std::string describe_bmp_layout(const BmpFacts& bmp) {
    // Appended piece by piece: GCC 12 warns falsely on "text" + std::string temporaries.
    std::string text = number(bmp.bits_per_pixel);
    text += bmp.bits_per_pixel == 1 ? " bit per pixel" : " bits per pixel";
    if (bmp.indexed()) {
        text += " (";
        text += number(static_cast<std::int64_t>(bmp.palette.size()));
        text += bmp.palette.size() == 1 ? " palette entry)" : " palette entries)";
    }
    // Indexed by the compression's enum value, so the order here has to follow the enum, and a
    // value added there needs an entry here.
    static constexpr std::string_view compressions[] = {", uncompressed", ", RLE8 compressed",
                                                        ", RLE4 compressed", ", bit fields"};
    text += compressions[static_cast<int>(bmp.compression)];
    // The set bits of a mask are its channel's width: masks 0xF800, 0x07E0 and 0x001F give
    // "5-6-5". Indexed pictures have no channels, and at 24 bits the widths are not told.
    if (!bmp.indexed() && bmp.bits_per_pixel != 24) {
        text += ' ';
        text += number(std::popcount(bmp.masks[0]));
        text += '-';
        text += number(std::popcount(bmp.masks[1]));
        text += '-';
        text += number(std::popcount(bmp.masks[2]));
    }
    if (bmp.info_header_size == 12) {
        text += ", OS/2 header (12 bytes)";
    } else {
        text += ", ";
        text += number(bmp.info_header_size);
        text += "-byte header";
    }
    text += bmp.top_down ? ", top row first" : ", bottom row first";
    return text;
}

namespace {

// How the picture was turned, or why not: "turned upright as the camera recorded it, to 300 x 400".
std::string orientation_words(const PictureFacts& facts) {
    // Orientation 1 means that the picture is stored upright, so there is nothing to tell.
    if (facts.orientation == 1) return "";
    // The recorded number is named only when the picture was not turned, so the reader can see
    // what was passed over.
    if (!facts.turned) {
        return ", kept as stored (the camera recorded EXIF orientation " +
               number(facts.orientation) + ")";
    }
    std::string text = ", turned upright as the camera recorded it";
    // A quarter turn swaps the sides, so 400 x 300 is seen as 300 x 400. Half turns and mirrorings
    // keep the size, as does any turn of a square, so comparing the widths is enough.
    if (facts.seen_width() != facts.width) {
        text += ", to " + number(facts.seen_width()) + " x " + number(facts.seen_height());
    }
    return text;
}

// "decoded at 1/4 scale, 1000 x 750, all the screen needs"
std::string scale_words(const PictureFacts& facts) {
    // At full scale the decoded size is no news, so nothing is added.
    if (facts.decoded_scale <= 1) return "";
    return ", decoded at 1/" + number(facts.decoded_scale) + " scale (" +
           number(facts.decoded_width()) + " x " + number(facts.decoded_height()) +
           "), all the screen needs";
}

std::string format_words(const PictureFacts& facts) {
    // The lambda is compiled once for each type the layout can hold. `if constexpr` drops the
    // branches of the other types, which would not compile because each helper takes only its own
    // facts.
    return std::visit(
        [&](const auto& layout) -> std::string {
            using Layout = std::decay_t<decltype(layout)>;
            if constexpr (std::is_same_v<Layout, BmpFacts>) {
                return "a BMP of " + size_words(facts) + ", " + describe_bmp_layout(layout);
            } else if constexpr (std::is_same_v<Layout, PngFacts>) {
                return png_words(facts, layout);
            } else if constexpr (std::is_same_v<Layout, JpegFacts>) {
                return jpeg_words(facts, layout);
            } else if constexpr (std::is_same_v<Layout, WebpFacts>) {
                return webp_words(facts, layout);
            } else if constexpr (std::is_same_v<Layout, GifFacts>) {
                return gif_words(facts, layout);
            } else if constexpr (std::is_same_v<Layout, PcxFacts>) {
                return pcx_words(facts, layout);
            } else if constexpr (std::is_same_v<Layout, LbmFacts>) {
                return lbm_words(facts, layout);
            } else {
                // A type without a branch of its own still compiles and ends here, told by its
                // size alone, so new facts need a branch above to be described.
                return "a picture of " + size_words(facts);
            }
        },
        facts.layout);
}

}  // namespace

// A turned photograph reads "a JPEG of 400 x 300, YCbCr colour, sequential, turned upright as the
// camera recorded it, to 300 x 400": the stored size comes first and the seen size after it.
std::string describe_picture(const PictureFacts& facts) {
    return format_words(facts) + frame_words(facts) + orientation_words(facts) + scale_words(facts);
}

// The article is part of the answer because it varies: "an IFF ILBM" but "a PNG", and the archive
// takes "the". `other` shares the last line with values outside the enum.
std::string format_with_article(PictureFormat format) {
    switch (format) {
        case PictureFormat::bmp:
            return "a BMP";
        case PictureFormat::png:
            return "a PNG";
        case PictureFormat::jpeg:
            return "a JPEG";
        case PictureFormat::webp:
            return "a WebP";
        case PictureFormat::gif:
            return "a GIF";
        case PictureFormat::pcx:
            return "a PCX";
        case PictureFormat::ilbm:
            return "an IFF ILBM";
        case PictureFormat::pbm:
            return "an IFF PBM";
        case PictureFormat::archive:
            return "the game's archive";
        case PictureFormat::other:
            break;
    }
    return "a picture of an unknown format";
}

// The meaning of the values depends on the code, and so does their order: for a frame past the
// screen they are width, then height. Code that raises a warning has to fill them in the order
// used here.
std::string describe_warning(const PictureWarning& warning) {
    // A value that was not supplied becomes empty text, so a warning with too few values still
    // gives a sentence and does not read past the list.
    auto value = [&](std::size_t index) {
        return index < warning.values.size() ? warning.values[index] : std::string();
    };
    switch (warning.code) {
        case PictureWarningCode::library_said:
            return value(0) + ": " + value(1);
        case PictureWarningCode::png_no_end:
            return "the PNG ends without its IEND chunk";
        case PictureWarningCode::png_after_pixels:
            return "libpng, after the pixels: " + value(0);
        case PictureWarningCode::gif_numbers_past_table:
            return "colour numbers past the GIF's colour table show black";
        case PictureWarningCode::gif_frame_past_screen:
            return "the GIF's picture reaches past its screen of " + value(0) + " x " + value(1) +
                   ", which is widened to hold it";
        case PictureWarningCode::gif_data_cut_short:
            return "the GIF ends inside its picture's data";
        case PictureWarningCode::pcx_no_palette:
            return "the PCX has no 256-colour palette: read as greys";
        case PictureWarningCode::exif_not_tiff:
            return "its EXIF block does not start as a TIFF structure does (it starts with " +
                   value(0) + "), so its orientation is not used";
        case PictureWarningCode::exif_directory_outside:
            return "its EXIF block's first directory is at byte " + value(0) +
                   ", past the block's " + value(1) + " bytes, so its orientation is not used";
        case PictureWarningCode::exif_directory_cut_short:
            return "its EXIF block's first directory claims " + value(0) + " entries, with " +
                   value(1) + " bytes left for them, so its orientation is not used";
        case PictureWarningCode::exif_orientation_type:
            return "its EXIF orientation is of type " + value(0) + " with " + value(1) +
                   " values, not one number, so it is not used";
        case PictureWarningCode::exif_orientation_value:
            return "its EXIF orientation is " + value(0) +
                   ", which is none of 1 to 8, so it is not used";
        // Worded like a code outside the enum, by the line after the switch.
        case PictureWarningCode::count:
            break;
    }
    return "an unknown fault";
}

std::string describe_focus(const ScreenFocus& focus) {
    return tenths(focus.across) + " % across, " + tenths(focus.down) + " % down";
}

// Returns an empty string when there is nothing to tell, so a caller has to test for that before
// printing. The tests run from the general to the particular: focus left at the centre, a mode
// that ignores it, a picture that is not cut, and last the one direction without effect.
std::string unused_focus_line(const ScreenFocus& focus, ScreenFit mode, const ScreenPlan* plan) {
    if (focus.centred()) return "";
    const std::string unused = "Focus: not used (" + describe_focus(focus) + "): ";
    if (mode != ScreenFit::fill) return unused + "it chooses the part kept under --fill.";
    // The null test comes first because the tests after it read the plan. No plan, a plan that is
    // not scaled, or a scaled size equal to the screen's all count as nothing being cut.
    if (plan == nullptr || plan->kind != ScreenPlan::Kind::scaled ||
        (plan->scaled_width == screen_width && plan->scaled_height == screen_height)) {
        return unused + "the whole picture fills the screen.";
    }
    // Fill cuts one side only; the other is kept whole whatever the focus says of it.
    if (plan->scaled_width > screen_width) {
        // The picture is wider than the screen, so `across` chooses the part kept. Only `down` can
        // be idle, and it deserves a line only if it was moved from the centre.
        if (focus.down == ScreenFocus::centre) return "";
        return "Focus: " + tenths(focus.down) +
               " % down not used: the picture's whole height fills the screen.";
    }
    // Here the width is not cut, so the roles are reversed: `down` is the one that counts, and an
    // `across` away from the centre is reported as unused.
    if (focus.across == ScreenFocus::centre) return "";
    return "Focus: " + tenths(focus.across) +
           " % across not used: the picture's whole width fills the screen.";
}

}  // namespace titleimport
