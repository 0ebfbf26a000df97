#pragma once
// The service menu's items that write the journal to an old-format ".mdb"
// file and read one into it.
#include <functional>

class QMenu;
class QWidget;

namespace journal {
class TVoktDataBase;
}

namespace desk {

// `journal` gives the open journal, or null when it is not open;
// `imported` is called after an import, whatever it brought.
void AddOldJournalItems(QMenu* menu, QWidget* parent, std::function<journal::TVoktDataBase*()> journal,
                        std::function<void()> imported);

}  // namespace desk
