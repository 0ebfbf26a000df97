#pragma once
// Who works this shift: the four run-time texts the shift dialog edits and
// the certificates take over.
#include <string>

namespace app { class TVoktSettings; }

namespace dialogcore {

struct TShiftData {
    std::string Shift;
    std::string Operator;
    std::string BeginInspector;
    std::string EndInspector;
};

TShiftData ReadShift(const app::TVoktSettings& settings);
// Stores the texts trimmed; they are never written to the file.
void StoreShift(app::TVoktSettings& settings, const TShiftData& data);

}  // namespace dialogcore
