#pragma once
// The settings file as a settings object holds it: read on first use, and read
// again when asked or when the object now names another path. Writers ask for
// a fresh read: several objects write the same file, and a write from an older
// view would put back what another one changed since.
#include "platform/Ini.h"

#include <memory>
#include <string>

namespace app {

inline platform::TIniFile& HeldFile(std::unique_ptr<platform::TIniFile>& file, const std::string& path, bool fresh) {
    if (!file || file->FileName() != path)
        file = std::make_unique<platform::TIniFile>(path);
    else if (fresh)
        file->Reload();
    return *file;
}

}  // namespace app
