// Feeds arbitrary bytes to the old journal's curve-text readers and writes
// what they read back out: nothing may crash, hang or grow without bound.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "oldjournal/CurveTexts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first NUL parts the pressures from the codes; the size is the count.
    const auto cut = input.find('\0');
    const auto pressures = input.substr(0, cut);
    const auto codes = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
    const auto samples = oldjournal::ParseCurve(pressures, codes, static_cast<long long>(size));
    const auto texts = oldjournal::FormatCurve(samples);
    const auto again = oldjournal::ParseCurve(texts.PressureJ, texts.ModeJ, texts.Entries);
    if (again.size() != samples.size()) __builtin_trap();
    oldjournal::FormatBlockSeries(oldjournal::ParseBlockSeries(input));
    return 0;
}
