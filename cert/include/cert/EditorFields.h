#pragma once
// Completing a stored certificate: which fields the record editor shows and
// how, what is locked, and what goes back into the record. Every value the
// journal already holds stays as it is; only the empty ones can be filled.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace journal { class TVU45Proxy; }

namespace cert {

class TPressTable;

enum class TEditorControl {
    Edit,      // typed digits (the tail pressure with its comma too)
    Static,    // shown only, or computed
    DropDown,  // chosen from the settings' list
    Loco,      // typed freely or chosen; a stored one is shown as a label
};

// The editor's control of a field (case as the journal names it); none for
// the fields the editor never shows or changes (MiddleVagon6, the work
// times, TimeZO, the findings, the operator, the shift, the inspectors).
std::optional<TEditorControl> EditorControl(std::string_view field);
// The fields with a control, in record order.
std::vector<std::string> EditorFieldNames();

struct TEditorValue {
    std::string Text;
    bool Locked = false;   // grey and read-only (an edit), disabled (a list)
    int Selection = -1;    // a list's item equal to the text; -1 none
    bool AsLabel = false;  // a stored locomotive replaces its box
};

// What a control shows of a stored text. An edit locks any stored text; a
// drop-down locks it only when the text is one of its items, else it stays
// open with nothing chosen so that the operator can choose.
TEditorValue LoadValue(TEditorControl control, const std::string& text, const std::vector<std::string>& items);

// Writes the shown texts back: only a text that differs from what the
// record shows is set, so a locked value keeps its stored form to the last
// digit (a pressure shown rounded is not written back rounded). A blank text
// never clears a stored value: the editor fills what is empty and nothing
// else (a list whose stored entry the settings no longer hold shows blank).
// Returns the number of fields set.
int StoreEditedFields(journal::TVU45Proxy& record, const std::vector<std::pair<std::string, std::string>>& shown);

// A record that came without table rows gets the rows typed in the editor;
// rows already stored are never touched. Returns the rows added.
int StoreEditedTable(journal::TVU45Proxy& record, bool recordHadRows, const TPressTable& table);

}  // namespace cert
