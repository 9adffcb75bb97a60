/*
 * Passes text on as bytes, so both overloads treat failed writes alike.
 */
#include "util/console.h"

namespace titleimport {

void console_write(const Console& console, std::string_view text) {
    console_write(console,
                  std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace titleimport
