#pragma once

#include <concepts>
#include <string>

namespace titleimport {

// A whole number in words' digits, for messages: "65535", "-5".
template <std::integral T>
std::string number(T value) {
    return std::to_string(value);
}

}  // namespace titleimport
