/*
 * Ties record fields to the kinds of editor control that show them, and moves values both ways.
 * LoadValue decides how a stored text appears and whether its control is locked; StoreEditedFields
 * writes changed texts back. Both the field list and the storing go through EditorControl, so a
 * field absent from the binding table is neither offered nor saved. The pressing table is stored
 * separately, and only into a record that had no rows.
 */
#include "cert/EditorFields.h"

#include "app/Vocabulary.h"
#include "cert/PressTable.h"
#include "journal/VU45Proxy.h"

namespace cert {
namespace {

struct TEditorBinding {
    const char* Field;
    TEditorControl Control;
};

// Names are compared exactly, including case. A new editable field needs a row here, or
// StoreEditedFields silently skips it.
constexpr TEditorBinding Bindings[] = {
    {"MiddleVagon1", TEditorControl::Edit},     {"MiddleVagon2", TEditorControl::Edit},
    {"MiddleVagon3", TEditorControl::Edit},     {"MiddleVagon4", TEditorControl::Edit},
    {"MiddleVagon5", TEditorControl::Edit},     {"EndVagon", TEditorControl::Edit},
    {"AllOs", TEditorControl::Edit},            {"WantManualOs", TEditorControl::Static},
    {"ManualOs", TEditorControl::Edit},         {"Multip", TEditorControl::DropDown},
    {"ForMultip", TEditorControl::Static},      {"KPress", TEditorControl::DropDown},
    {"Bulk", TEditorControl::Edit},             {"ExitShtok", TEditorControl::Edit},
    {"ExitShtok2", TEditorControl::Edit},       {"TimeLeft", TEditorControl::Edit},
    {"Composit", TEditorControl::Edit},         {"PressureEnd", TEditorControl::Edit},
    {"AllEnterOs", TEditorControl::Static},     {"AllPress", TEditorControl::Static},
    {"TimePresentTrain", TEditorControl::Static}, {"DatePresentTrain", TEditorControl::Static},
    {"LocoSeries", TEditorControl::Loco},       {"TrainNumber", TEditorControl::Edit},
    {"DensityGo", TEditorControl::Static},      {"DensityBrake", TEditorControl::Static},
    {"PressureGo", TEditorControl::Static},     {"StepOfBreak", TEditorControl::Static},
    {"Way", TEditorControl::Static},
};

}  // namespace

std::optional<TEditorControl> EditorControl(std::string_view field) {
    for (const TEditorBinding& b : Bindings)
        if (field == b.Field)
            return b.Control;
    return std::nullopt;
}

// The order is that of VU45FieldNames, not of the binding table, and a bound name missing from
// that list is left out.
std::vector<std::string> EditorFieldNames() {
    std::vector<std::string> names;
    for (const std::string& name : journal::VU45FieldNames())
        if (EditorControl(name))
            names.push_back(name);
    return names;
}

// An empty text returns early with nothing locked, so the control stays open for input. The items
// matter only for a drop-down.
TEditorValue LoadValue(TEditorControl control, const std::string& text, const std::vector<std::string>& items) {
    TEditorValue value;
    value.Text = text;
    if (text.empty())
        return value;
    switch (control) {
    case TEditorControl::Edit:
        value.Locked = true;
        break;
    // A static control just shows its text, so there is nothing to lock.
    case TEditorControl::Static:
        break;
    case TEditorControl::DropDown:
        // The first equal item wins. A text matching no item is still kept in Text, but nothing is
        // selected or locked, so the user can choose a valid entry.
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == text) {
                value.Selection = int(i);
                value.Locked = true;
                break;
            }
        break;
    case TEditorControl::Loco:
        value.Locked = true;
        value.AsLabel = true;
        break;
    }
    return value;
}

// Returns how many fields the record accepted. Blank texts are skipped, so emptying a control does
// not erase a stored value.
int StoreEditedFields(journal::TVU45Proxy& record, const std::vector<std::pair<std::string, std::string>>& shown) {
    int set = 0;
    for (const auto& [field, text] : shown) {
        // The binding is checked first, so the record is not asked for unbound names. Trimming
        // serves only the blank test: the comparison and the stored value use the text as typed,
        // so "5 " replaces "5".
        if (!EditorControl(field) || app::Trim(text).empty() || record.FieldText(field) == text)
            continue;
        if (record.SetFieldText(field, text))
            ++set;
    }
    return set;
}

// Rows already in the record are final here: nothing is added to them, which also avoids
// duplicates when a record is opened again.
int StoreEditedTable(journal::TVU45Proxy& record, bool recordHadRows, const TPressTable& table) {
    if (recordHadRows)
        return 0;
    int added = 0;
    // RowsToStore returns copies, so moving the strings out leaves the table itself intact.
    for (journal::TVU45TableRow& row : table.RowsToStore()) {
        record.AddTableRow(std::move(row.PressOs), std::move(row.EnterOs), std::move(row.PressBlock));
        ++added;
    }
    return added;
}

}  // namespace cert
