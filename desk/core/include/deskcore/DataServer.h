#pragma once
// The data-collection program named by the setting `Server`: where it is,
// whether it already runs, and what the operator is told when it is not
// there. The window only starts it.
#include <string>
#include <vector>

#include "platform/ProcessList.h"

namespace desk {

extern const char* const ServerNotSetText;
// "Не корректно указан путь к программе сбора данных.\r\n<path> файл не найден."
std::string ServerMissingText(const std::string& path);
std::string ServerFailedText(const std::string& path, const std::string& reason);

// The program folder followed by the setting ('\' read as '/'): the program
// is always looked for under the program's own folder.
std::string DataServerPath(const std::string& programFolder, const std::string& setting);

// True when one of `running` is the program at `path`: its name or full
// path, compared in upper case.
bool ServerRunning(const std::string& path, const std::vector<platform::TProcessEntry>& running);

enum class TServerStep { None, NotSet, Missing, Running, Start };
struct TServerPlan {
    TServerStep Step = TServerStep::None;
    std::string Path;     // for Missing, Running and Start
    std::string Message;  // for NotSet and Missing: the error box's text
};
// Only a radio station starts it.
TServerPlan PlanDataServer(bool enableRadio, const std::string& setting, const std::string& programFolder,
                           const std::vector<platform::TProcessEntry>& running);

}  // namespace desk
