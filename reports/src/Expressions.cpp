// Memo text expressions. A value handed out by a dataset is printed as it
// is: it is never read again as an expression, and it cannot forge a page
// number marker.
#include "reports/Report.h"

#include <algorithm>
#include <exception>

namespace reports {

namespace {

constexpr char kMarker = '\x1E';
constexpr char kPageMarker = 'P';
constexpr char kCountMarker = 'C';

std::string DatasetValue(const std::vector<TDataset*>& datasets, const std::string& name, const std::string& field)
{
    auto found = std::find_if(datasets.begin(), datasets.end(),
                              [&](const TDataset* dataset) { return dataset && dataset->Name == name; });
    if (found == datasets.end())
        return {};
    const TDataset& dataset = **found;
    if (!dataset.Value || std::find(dataset.Fields.begin(), dataset.Fields.end(), field) == dataset.Fields.end())
        return {};
    std::string value;
    try {
        value = dataset.Value(field);
    } catch (const std::exception&) {
        return {};  // a value that cannot be had prints empty, like an unknown one
    }
    value.erase(std::remove(value.begin(), value.end(), kMarker), value.end());
    return value;
}

// Reads `dataset."Field"`; false when the inside of the brackets is not that.
bool SplitField(const std::string& inside, std::string& dataset, std::string& field)
{
    const std::size_t dot = inside.find(".\"");
    if (dot == std::string::npos || dot == 0 || inside.size() < dot + 3 || inside.back() != '"')
        return false;
    dataset = inside.substr(0, dot);
    field = inside.substr(dot + 2, inside.size() - dot - 3);
    return dataset.find_first_of("[]\" ") == std::string::npos && field.find('"') == std::string::npos;
}

}  // namespace

std::string ExpandText(const std::string& text, const std::vector<TDataset*>& datasets, const std::string& time,
                       const std::string& date)
{
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('[', at);
        if (open == std::string::npos) {
            out.append(text, at, std::string::npos);
            break;
        }
        out.append(text, at, open - at);
        const std::size_t close = text.find(']', open + 1);
        if (close == std::string::npos) {
            out.append(text, open, std::string::npos);
            break;
        }
        const std::string inside = text.substr(open + 1, close - open - 1);
        std::string dataset, field;
        if (inside == "Page")
            out += std::string{kMarker, kPageMarker};
        else if (inside == "PageCount")
            out += std::string{kMarker, kCountMarker};
        else if (inside == "Time")
            out += time;
        else if (inside == "Date")
            out += date;
        else if (inside == "Hour")
            out += time.substr(0, 2);
        else if (inside == "Minute")
            out += time.size() >= 5 ? time.substr(3, 2) : std::string();
        else if (SplitField(inside, dataset, field))
            out += DatasetValue(datasets, dataset, field);
        else {
            // Not an expression: keep the bracket and look again just after it.
            out += '[';
            at = open + 1;
            continue;
        }
        at = close + 1;
    }
    return out;
}

std::string FillPageNumbers(const std::string& text, int page, int pageCount)
{
    if (text.find(kMarker) == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != kMarker || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        ++i;
        out += std::to_string(text[i] == kPageMarker ? page : pageCount);
    }
    return out;
}

}  // namespace reports
