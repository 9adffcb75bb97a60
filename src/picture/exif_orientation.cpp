/*
 * Finds the orientation in an EXIF block by walking its first TIFF directory. The byte-order mark
 * decides how TiffFields joins bytes; TiffFields checks no bounds itself, so the header, the
 * directory offset and the entry table are each tested against the block's size before it reads
 * them. The first orientation entry settles the result, good or bad. Failures leave through
 * fault(), which pairs a warning with the default orientation 1.
 */
#include "picture/exif_orientation.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "util/byte_string.h"
#include "util/byte_text.h"

namespace titleimport {

namespace {

constexpr std::uint16_t orientation_tag = 0x0112;
constexpr std::uint16_t type_short = 3;
constexpr std::uint16_t type_long = 4;
constexpr std::size_t tiff_header_size = 8;
constexpr std::size_t entry_size = 12;

// The block's fields in its own byte order; the caller has checked they are there.
struct TiffFields {
    std::span<const std::uint8_t> block;
    bool big_endian = false;

    std::uint32_t u16(std::size_t at) const {
        // Bytes 01 12 give 0x0112 big-endian and 0x1201 little-endian.
        const std::uint32_t a = block[at], b = block[at + 1];
        return big_endian ? a << 8 | b : b << 8 | a;
    }
    std::uint32_t u32(std::size_t at) const {
        return big_endian ? u16(at) << 16 | u16(at + 2) : u16(at + 2) << 16 | u16(at);
    }
};

ExifOrientation fault(PictureWarningCode code, std::initializer_list<std::string> values) {
    ExifOrientation found;
    found.fault = PictureWarning{code, values};
    return found;
}

}  // namespace

ExifOrientation read_exif_orientation(std::span<const std::uint8_t> block) {
    constexpr char prefix[] = "Exif\0\0";
    // Offsets in the block count from the TIFF header, so the prefix has to go before one is
    // followed.
    if (block.size() >= 6 && std::memcmp(block.data(), prefix, 6) == 0) block = block.subspan(6);
    const bool little = block.size() >= tiff_header_size && block[0] == 'I' && block[1] == 'I' &&
                        block[2] == 42 && block[3] == 0;
    const bool big = block.size() >= tiff_header_size && block[0] == 'M' && block[1] == 'M' &&
                     block[2] == 0 && block[3] == 42;
    if (!little && !big) {
        return fault(
            PictureWarningCode::exif_not_tiff,
            {first_bytes(ByteString(block.first(std::min<std::size_t>(block.size(), 8))))});
    }
    const TiffFields fields{block, big};
    // 64 bits: an offset near 4 GiB plus the count's two bytes does not wrap.
    const std::uint64_t directory = fields.u32(4);
    // Passing this test also keeps block.size() - first_entry below from wrapping under zero.
    if (directory < tiff_header_size || directory + 2 > block.size()) {
        return fault(PictureWarningCode::exif_directory_outside,
                     {std::to_string(directory), std::to_string(block.size())});
    }
    const std::uint64_t entries = fields.u16(static_cast<std::size_t>(directory));
    const std::uint64_t first_entry = directory + 2;
    // The count is at most 65535, so the product cannot overflow; 2 entries need 24 bytes after
    // the count.
    if (entries * entry_size > block.size() - first_entry) {
        return fault(PictureWarningCode::exif_directory_cut_short,
                     {std::to_string(entries), std::to_string(block.size() - first_entry)});
    }
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::size_t at = static_cast<std::size_t>(first_entry + i * entry_size);
        if (fields.u16(at) != orientation_tag) continue;
        const std::uint32_t type = fields.u16(at + 2);
        const std::uint32_t count = fields.u32(at + 4);
        // One number, held in the entry itself: a SHORT as TIFF has it, or a LONG as a few
        // writers put it.
        if ((type != type_short && type != type_long) || count != 1) {
            return fault(PictureWarningCode::exif_orientation_type,
                         {std::to_string(type), std::to_string(count)});
        }
        // A SHORT fills the first two of the four value bytes: big-endian 00 06 00 00 is 6 through
        // u16 but 393216 through u32.
        const std::uint32_t value = type == type_short ? fields.u16(at + 8) : fields.u32(at + 8);
        if (value < 1 || value > 8) {
            return fault(PictureWarningCode::exif_orientation_value, {std::to_string(value)});
        }
        ExifOrientation found;
        found.orientation = static_cast<int>(value);
        return found;
    }
    // A directory without the tag is no fault: orientation stays 1 and no warning is set.
    return {};
}

}  // namespace titleimport
