/*
 * Decides whether the data-collection program has to be started, without starting it.
 * PlanDataServer tests the reasons against it in turn: no radio, an empty setting, no file at the
 * path, a process already running. The path is built once, so the file check, the process
 * comparison and the caller's start all use the same one.
 */
#include "deskcore/DataServer.h"

#include "platform/Encoding.h"
#include "platform/Paths.h"

namespace desk {

const char* const ServerNotSetText =
    "Настройки программы не корректны.\r\nНе указан путь к программе сбора данных [Server].";

std::string ServerMissingText(const std::string& path) {
    return "Не корректно указан путь к программе сбора данных.\r\n" + path + " файл не найден.";
}

std::string ServerFailedText(const std::string& path, const std::string& reason) {
    return "Не удалось запустить программу сбора данных.\r\n" + path + ": " + reason;
}

namespace {
// The comm name the kernel keeps is cut to 15 bytes.
constexpr size_t CommLength = 15;

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

std::string DataServerPath(const std::string& programFolder, const std::string& setting) {
    std::string relative = setting;
    // Separators are converted first, so that a leading backslash is stripped by the loop below
    // too: "\bin\srv" becomes "/bin/srv" and then "bin/srv".
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    // "Folder followed by the setting": a leading separator does not lead out.
    while (!relative.empty() && relative.front() == '/')
        relative.erase(0, 1);
    return platform::JoinPath(programFolder, relative);
}

bool ServerRunning(const std::string& path, const std::vector<platform::TProcessEntry>& running) {
    const std::string fullPath = platform::ToUpperRu(path);
    const std::string name = platform::ToUpperRu(BaseName(path));
    // Cut to the kernel's length, since a longer name could never equal the stored one: of a
    // 20-byte name the first 15 are compared.
    const std::string comm = name.substr(0, CommLength);
    for (const platform::TProcessEntry& p : running) {
        if (platform::ToUpperRu(p.Name) == comm || platform::ToUpperRu(p.ExePath) == fullPath ||
            platform::ToUpperRu(BaseName(p.ExePath)) == name)
            return true;
        // Words count only as a full path, so a bare file name among them, or the same name in
        // another folder, is no match.
        for (const std::string& word : p.Words)
            if (platform::ToUpperRu(word) == fullPath)
                return true;
    }
    return false;
}

TServerPlan PlanDataServer(bool enableRadio, const std::string& setting, const std::string& programFolder,
                           const std::vector<platform::TProcessEntry>& running) {
    TServerPlan plan;
    if (!enableRadio)
        return plan;
    if (setting.empty()) {
        plan.Step = TServerStep::NotSet;
        plan.Message = ServerNotSetText;
        return plan;
    }
    plan.Path = DataServerPath(programFolder, setting);
    if (!platform::FileExists(plan.Path)) {
        plan.Step = TServerStep::Missing;
        plan.Message = ServerMissingText(plan.Path);
        return plan;
    }
    plan.Step = ServerRunning(plan.Path, running) ? TServerStep::Running : TServerStep::Start;
    return plan;
}

}  // namespace desk
