// INI files and the settings read from them. The input is written as a
// config.ini; every section and key is read, the settings load it, and one
// value is written: afterwards that value reads back and every value read
// before reads the same, as a write keeps every other line.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/Settings.h"
#include "platform/Errors.h"
#include "platform/Ini.h"

namespace {

// One scratch folder for the whole run (TMPDIR picks where, a RAM disk
// keeps the write's fsync cheap).
struct TScratch {
    std::filesystem::path folder;
    TScratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ovit-ini-fuzz.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        folder = pattern;
    }
    ~TScratch() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

using TValues = std::vector<std::tuple<std::string, std::string, std::string>>;

// Values of the first sections and keys, as a reader of the file sees them.
TValues ReadAll(const platform::TIniFile& ini) {
    TValues values;
    const std::vector<std::string> sections = ini.ReadSections();
    for (size_t s = 0; s < sections.size() && s < 16; ++s) {
        const std::vector<std::string> keys = ini.ReadSection(sections[s]);
        for (size_t k = 0; k < keys.size() && k < 16; ++k) {
            values.emplace_back(sections[s], keys[k], ini.ReadString(sections[s], keys[k], "\x01"));
            (void)ini.ReadInteger(sections[s], keys[k], -1);
            (void)ini.ReadBool(sections[s], keys[k], false);
        }
    }
    return values;
}

bool IsWritten(const std::string& section, const std::string& key) {
    auto lower = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return text;
    };
    return lower(section) == "fuzzsection" && lower(key) == "fuzzkey";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TScratch scratch;
    const std::string path = (scratch.folder / "config.ini").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        if (!out)
            std::abort();
    }

    app::TVoktSettings settings;
    (void)settings.Load(path);

    platform::TIniFile ini(path);
    const TValues before = ReadAll(ini);
    try {
        ini.WriteString("FuzzSection", "FuzzKey", "written");
    } catch (const platform::EFileError&) {
        std::abort();  // the scratch folder is ours: a write must succeed
    }
    const platform::TIniFile after(path);
    if (after.ReadString("FuzzSection", "FuzzKey", "") != "written")
        std::abort();
    for (const auto& [section, key, value] : before) {
        if (!IsWritten(section, key) && after.ReadString(section, key, "\x01") != value)
            std::abort();
    }
    return 0;
}
