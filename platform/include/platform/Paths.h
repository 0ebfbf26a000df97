#pragma once
#include <string>
#include <string_view>

namespace platform {

// The program folder: $OVIT_HOME when set and not empty, else the folder of
// the running executable. Without a trailing slash.
std::string ProgramFolder();
// Makes `folder` the program folder for this process and the programs it
// starts (sets $OVIT_HOME): ovitctl --home, tests.
void SetProgramFolder(const std::string& folder);

// A path from the settings, which may use '\' ("Report\comments.fr3",
// "..\config.ini"): separators become '/', and a relative path is taken
// relative to `base` (the program folder when base is empty).
std::string ResolvePath(std::string_view settingPath, std::string_view base = {});

// Joins a folder and a name with one '/'.
std::string JoinPath(std::string_view folder, std::string_view name);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates the folder with all missing parents; false when it cannot.
bool EnsureDirectory(const std::string& path);
// Size in bytes, -1 when the file cannot be examined.
long long FileSize(const std::string& path);

// The device of COM port n: "comN" in $OVIT_COM_DIR when that entry exists,
// else /dev/ttyS<n-1>.
std::string ComDevicePath(int n);

}  // namespace platform
