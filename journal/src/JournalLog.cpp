#include "JournalLog.h"

#include "app/Log.h"

namespace journal {

void LogBase(std::string_view text) {
    try {
        app::WriteLog(app::logBase, text);
    } catch (...) {
        // the operation goes on; there is nowhere else to report to
    }
}

}  // namespace journal
