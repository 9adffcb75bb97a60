#pragma once

#include <concepts>
#include <string>

namespace titleimport {

// A whole number in words' digits, for messages: "65535", "-5".
template <std::integral T>
std::string number(T value) {
    return std::to_string(value);
}

// Tenths (0 and up) as a number with at most one decimal, for messages: 305 is "30.5", 300 "30".
inline std::string tenths(int value) {
    std::string text = std::to_string(value / 10);
    if (value % 10 != 0) {
        text += '.';
        text += static_cast<char>('0' + value % 10);
    }
    return text;
}

}  // namespace titleimport
