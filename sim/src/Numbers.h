#pragma once
// Numbers typed into control lines and scenario files.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace sim {

// A whole number, decimal or 0x hex, within low ... high.
inline std::optional<int> ParseWhole(const std::string& text, int low, int high) {
    int base = 10;
    size_t skip = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        skip = 2;
    }
    int value = 0;
    const char* first = text.data() + skip;
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, value, base);
    if (first == last || ec != std::errc() || end != last || value < low || value > high) return std::nullopt;
    return value;
}

// A finite decimal number with "." or "," before the fraction.
inline std::optional<double> ParseDecimal(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    double value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    auto [end, ec] = std::from_chars(first, last, value);
    if (first == last || ec != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace sim
