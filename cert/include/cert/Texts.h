#pragma once
// Texts made from a certificate that the journal page and the printed
// certificate both show: the slow-release search time, the piston-rod
// strokes, the fault list and the column of other data of the printed table.
#include <string>
#include <string_view>
#include <vector>

namespace journal { class TVU45Proxy; }

namespace cert {

// `TimeZO` in milliseconds as "%d мин %.2d сек"; "0 мин 00 сек" when it is
// not a whole number or is negative (-1 stands for none).
std::string TimeZOText(long long milliseconds);
std::string TimeZOText(std::string_view milliseconds);

// Strokes of the tail wagon's two brake cylinders as printed: "ТЦПВТР - a/b мм"
// with both, "ТЦПВ - a мм" with one, "ТЦПВ -   мм" with none.
std::string StrokesPrintText(std::string_view first, std::string_view second);

// The same on the journal page: a caption and the value.
struct TStrokesShown {
    std::string Label;  // "ТЦПВ:" or, with both strokes, "ТЦПВТР:"
    std::string Text;   // "a / b", or the one given, or empty
};
TStrokesShown StrokesShown(std::string_view first, std::string_view second);

// The sensitive-brake findings ("ЧТ5;ЧТ12;") as a list and a verdict.
struct TFaultVerdict {
    std::vector<std::string> Items;
    bool Passed = true;
    std::string Hint;  // "Неисправностей не выявлено" / "Выявлены неисправности"
};
TFaultVerdict FaultVerdict(std::string_view aching);

// Rows of the printed pressure table's column of other data.
constexpr int PrintOtherRows = 24;
std::string PrintOtherText(const journal::TVU45Proxy& record, int row);

}  // namespace cert
