/*
 * Copies the four shift texts between the settings object and the dialog's record. Trimming
 * happens only on the way in, so ReadShift hands back whatever the settings hold.
 */
#include "dialogcore/ShiftData.h"

#include "app/Settings.h"
#include "app/Vocabulary.h"

namespace dialogcore {

TShiftData ReadShift(const app::TVoktSettings& settings)
{
    return {settings.CurrentShift, settings.CurrentOperator, settings.CurrentBeginInspector,
            settings.CurrentEndInspector};
}

void StoreShift(app::TVoktSettings& settings, const TShiftData& data)
{
    settings.CurrentShift = app::Trim(data.Shift);
    settings.CurrentOperator = app::Trim(data.Operator);
    settings.CurrentBeginInspector = app::Trim(data.BeginInspector);
    settings.CurrentEndInspector = app::Trim(data.EndInspector);
}

}  // namespace dialogcore
