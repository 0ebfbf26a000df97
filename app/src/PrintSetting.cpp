/*
 * Gives typed access to the print options in the "Print" section of the settings file. Every
 * getter goes through Text, which reads a field once, stores it as normalised text in cache_ and
 * answers from there afterwards. Setters go through Write, which compares with that text, writes
 * to a freshly read file and then updates the cache. Fields are known by their position in
 * kFields, which the getters and setters repeat as plain numbers.
 */
#include "app/Settings.h"

#include "HeldFile.h"

namespace app {

namespace {

enum Kind { kBool, kString, kInt };

struct Field {
    const char* key;
    Kind kind;
    const char* def;       // default text when the key is missing
    const char* fallback;  // returned for an empty stored text (report paths)
};

// A new field belongs at the end: inserting or moving a row would shift the numbers used below,
// and cache_ takes its size from here.
constexpr Field kFields[15] = {
    {"Econom", kBool, "0", nullptr},
    {"EconomMode", kInt, "-1", nullptr},
    {"PrintFlow", kBool, "0", nullptr},
    {"PrintPressureNM", kBool, "0", nullptr},
    {"FullReportPath", kString, "", nullptr},
    {"GraphReportPath", kString, "", nullptr},
    {"VU45FrontPath", kString, "", nullptr},
    {"VU45BackPath", kString, "", nullptr},
    {"TimeDelimeter", kInt, "-1", nullptr},
    {"XValuesTime", kBool, "0", nullptr},
    {"PrintComments", kBool, "0", nullptr},
    {"PrintCommentsNewPage", kBool, "0", nullptr},
    {"CommentsReportPath", kString, "", "Report\\comments.fr3"},
    {"FullReportAndCommentsPath", kString, "", "Report\\fully_comments.fr3"},
    {"UsersMonitoringPath", kString, "", "Report\\monitoring.fr3"},
};

constexpr const char* kSection = "Print";

}  // namespace

TVoktPrintSetting::TVoktPrintSetting(std::string path) : path_(std::move(path)), cache_(std::size(kFields)) {}
TVoktPrintSetting::~TVoktPrintSetting() = default;

// The stored text of a field, read from the file on first use only.
std::string TVoktPrintSetting::Text(int field) {
    // A reference into the cache, so the assignments below fill the slot for later calls. A stored
    // text then stands until Write replaces it, whatever happens to the file.
    auto& cached = cache_[size_t(field)];
    if (cached)
        return *cached;
    const Field& f = kFields[field];
    // One read of the file serves the first call of every getter: the print
    // dialog asks for them all at once.
    const platform::TIniFile& ini = HeldFile(ini_, path_, false);
    switch (f.kind) {
    // Stored as exactly "1" or "0", the form the setters pass, so the comparison in Write works
    // however the file spells the flag.
    case kBool: cached = std::string(1, ini.ReadBool(kSection, f.key, false) ? '1' : '0'); break;
    case kInt: cached = std::to_string(ini.ReadInteger(kSection, f.key, std::stoi(f.def))); break;
    case kString: cached = ini.ReadString(kSection, f.key, f.def); break;
    }
    return *cached;
}

// Only for flag and integer fields, whose cached text is a number by construction; stoi throws on
// an empty path.
int TVoktPrintSetting::Int(int field) { return std::stoi(Text(field)); }

void TVoktPrintSetting::Write(int field, const std::string& value) {
    // An unchanged value costs no write. A missing key compares as its default, so
    // SetEconom(false) on a file without the key adds nothing.
    if (Text(field) == value)
        return;
    // The fresh read keeps what other objects wrote to the same file since the last one.
    HeldFile(ini_, path_, true).WriteString(kSection, kFields[field].key, value);
    cache_[size_t(field)] = value;  // only after the file took it
}

bool TVoktPrintSetting::Econom() { return Int(0) != 0; }
int TVoktPrintSetting::EconomMode() { return Int(1); }
bool TVoktPrintSetting::PrintFlow() { return Int(2) != 0; }
bool TVoktPrintSetting::PrintPressureNM() { return Int(3) != 0; }
std::string TVoktPrintSetting::FullReportPath() { return Text(4); }
std::string TVoktPrintSetting::GraphReportPath() { return Text(5); }
std::string TVoktPrintSetting::VU45FrontPath() { return Text(6); }
std::string TVoktPrintSetting::VU45BackPath() { return Text(7); }
int TVoktPrintSetting::TimeDelimeter() { return Int(8); }
bool TVoktPrintSetting::XValuesTime() { return Int(9) != 0; }
bool TVoktPrintSetting::PrintComments() { return Int(10) != 0; }
bool TVoktPrintSetting::PrintCommentsNewPage() { return Int(11) != 0; }

std::string TVoktPrintSetting::CommentsReportPath() {
    const std::string t = Text(12);
    // Both a missing key and a stored empty text lead to the fallback, which stays out of the
    // cache and the file.
    return t.empty() ? kFields[12].fallback : t;
}
std::string TVoktPrintSetting::FullReportAndCommentsPath() {
    const std::string t = Text(13);
    return t.empty() ? kFields[13].fallback : t;
}
std::string TVoktPrintSetting::UsersMonitoringPath() {
    const std::string t = Text(14);
    return t.empty() ? kFields[14].fallback : t;
}

void TVoktPrintSetting::SetEconom(bool v) { Write(0, v ? "1" : "0"); }
void TVoktPrintSetting::SetEconomMode(int v) { Write(1, std::to_string(v)); }
void TVoktPrintSetting::SetPrintFlow(bool v) { Write(2, v ? "1" : "0"); }
void TVoktPrintSetting::SetPrintPressureNM(bool v) { Write(3, v ? "1" : "0"); }
void TVoktPrintSetting::SetXValuesTime(bool v) { Write(9, v ? "1" : "0"); }
void TVoktPrintSetting::SetPrintComments(bool v) { Write(10, v ? "1" : "0"); }
void TVoktPrintSetting::SetPrintCommentsNewPage(bool v) { Write(11, v ? "1" : "0"); }

}  // namespace app
