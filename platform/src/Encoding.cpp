/*
 * Converts text between Windows-1251 and UTF-8 and changes letter case directly on UTF-8. Both
 * directions pass through Unicode code points: NextCodePoint decodes, AppendUtf8 encodes, and the
 * byte mapping sits between them. Malformed input does not stop a conversion: Utf8ToCp1251 writes
 * '?' for it, the case functions copy it unchanged, and FitsCp1251 reports false.
 */
#include "platform/Encoding.h"

#include <array>
#include <cstdint>

namespace platform {

namespace {

// Unicode code points of Windows-1251 bytes 0x80..0xFF; 0 marks the one byte
// with no character (0x98). 0xC0..0xFF are А..я in order.
constexpr std::array<uint16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

uint32_t ByteToCodePoint(unsigned char b) {
    if (b < 0x80)
        return b;
    // Byte 0xC0 gives 0x0410 and 0xFF gives 0x044F by offset alone, which is why the table covers
    // only 0x80..0xBF.
    if (b >= 0xC0)
        return 0x0410 + (b - 0xC0);
    const uint16_t cp = kHigh[b - 0x80];
    // The byte with no character becomes the replacement character U+FFFD. There is no way back:
    // CodePointToByte returns -1 for it.
    return cp ? cp : 0xFFFD;
}

// The Windows-1251 byte of a code point, or -1.
int CodePointToByte(uint32_t cp) {
    if (cp < 0x80)
        return int(cp);
    if (cp >= 0x0410 && cp <= 0x044F)
        return int(0xC0 + (cp - 0x0410));
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == cp && cp != 0)
            return int(0x80 + i);
    return -1;
}

// Example: 0x0416 takes two bytes, 0xC0 | 0x10 = 0xD0 and then 0x80 | 0x16 = 0x96.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 character at `i`; advances `i`. A malformed sequence
// yields -1 and advances one byte.
long NextCodePoint(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = 0;
    uint32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        ++i;
        return -1;
    }
    // A sequence cut off by the end of the text fails before its absent bytes would be read.
    if (i + len > s.size()) {
        ++i;
        return -1;
    }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the byte that broke the sequence is decoded
            // afresh: 0xD0 0x41 gives -1 and then 'A'.
            ++i;
            return -1;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Indexed by sequence length: the smallest value that needs that many bytes. 0xC0 0x80 decodes
    // to 0, which is below 0x80, so this overlong form is rejected, as are surrogates.
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return -1;
    }
    i += len;
    return long(cp);
}

template <typename Map>
std::string MapLetters(std::string_view utf8, Map map) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const size_t start = i;
        const long cp = NextCodePoint(utf8, i);
        if (cp < 0) {
            out.append(utf8.substr(start, i - start));
            continue;
        }
        AppendUtf8(out, map(uint32_t(cp)));
    }
    return out;
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view cp1251) {
    std::string out;
    // Cyrillic letters take two bytes each; the characters that need three, such as 0x20AC, just
    // make the string grow.
    out.reserve(cp1251.size() * 2);
    for (char c : cp1251)
        AppendUtf8(out, ByteToCodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCp1251(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const long cp = NextCodePoint(utf8, i);
        const int b = cp < 0 ? -1 : CodePointToByte(uint32_t(cp));
        // A valid character outside the code page gives one '?' however long it is, while
        // malformed input gives one per byte skipped.
        out += b < 0 ? '?' : char(b);
    }
    return out;
}

bool FitsCp1251(std::string_view utf8) {
    size_t i = 0;
    while (i < utf8.size()) {
        const long cp = NextCodePoint(utf8, i);
        if (cp < 0 || CodePointToByte(uint32_t(cp)) < 0)
            return false;
    }
    return true;
}

std::string ToUpperRu(std::string_view utf8) {
    return MapLetters(utf8, [](uint32_t cp) -> uint32_t {
        if (cp >= 'a' && cp <= 'z')
            return cp - 32;
        if (cp >= 0x0430 && cp <= 0x044F)
            return cp - 0x20;
        // This row lies 0x50 above its capitals, not 0x20 as а..я do: 0x0451 (ё) becomes 0x0401
        // (Ё).
        if (cp >= 0x0450 && cp <= 0x045F)
            return cp - 0x50;
        return cp;
    });
}

std::string ToLowerRu(std::string_view utf8) {
    return MapLetters(utf8, [](uint32_t cp) -> uint32_t {
        if (cp >= 'A' && cp <= 'Z')
            return cp + 32;
        if (cp >= 0x0410 && cp <= 0x042F)
            return cp + 0x20;
        if (cp >= 0x0400 && cp <= 0x040F)
            return cp + 0x50;
        return cp;
    });
}

}  // namespace platform
