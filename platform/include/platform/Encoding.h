#pragma once
// Windows-1251 at the boundaries shared with other installations and devices;
// UTF-8 everywhere inside.
#include <string>
#include <string_view>

namespace platform {

// Bytes with no character in Windows-1251 (only 0x98) become U+FFFD, so
// nothing vanishes silently and a round trip shows where the damage was.
std::string Cp1251ToUtf8(std::string_view cp1251);

// Characters with no Windows-1251 byte, and malformed UTF-8 sequences, become
// '?' (one per character or per malformed byte).
std::string Utf8ToCp1251(std::string_view utf8);

// True when every character of the UTF-8 text has a Windows-1251 byte.
bool FitsCp1251(std::string_view utf8);

// Upper/lower case of Latin and Cyrillic letters in UTF-8 text (the Russian
// workstation's rules; other characters unchanged).
std::string ToUpperRu(std::string_view utf8);
std::string ToLowerRu(std::string_view utf8);

}  // namespace platform
