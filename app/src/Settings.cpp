/*
 * Loads the program settings from one ini file into TVoktSettings and the small list types it
 * owns, and writes single values back. Load reads the directions, the general values and the base
 * pressures through one held copy, while the print and auto settings get their own objects on the
 * same path. Because several objects write that file, each write starts from a fresh read. The
 * lists parse delimited text and differ in how they treat blank input and bad items, so check each
 * Parse before reusing it. Pressures are held in one internal unit and converted on reading by
 * PressureUnit.
 */
#include "app/Settings.h"

#include "HeldFile.h"
#include "app/Vocabulary.h"
#include "platform/Ini.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace app {

namespace {

constexpr const char* kVokt = "VOKT";

std::string Key(const char* family, int n) { return family + std::to_string(n); }

}  // namespace

// Reads the value as text so that both "0,3" and "0.3" work; a missing key gives empty text and so
// def.
double ReadFloat(const platform::TIniFile& ini, std::string_view section, std::string_view key, double def) {
    return ParseFloat(ini.ReadString(section, key, ""), def);
}

// ---- TChannelWays ----

void TChannelWays::Add(int way) {
    // Negative and repeated ways are dropped silently, so the list holds each way once, in order
    // of arrival until Sort.
    if (way < 0 || Contains(way))
        return;
    ways_.push_back(way);
}

bool TChannelWays::Contains(int way) const { return std::find(ways_.begin(), ways_.end(), way) != ways_.end(); }

// Since Add refuses negative ways, -1 can only mean that the position does not exist.
int TChannelWays::Get(int position) const {
    if (position < 0 || position >= Count())
        return -1;
    return ways_[size_t(position)];
}

void TChannelWays::Sort() { std::sort(ways_.begin(), ways_.end()); }

// Adds to what is already there and stops at the first bad item: "1,2,x,4" adds 1 and 2 and
// returns false. Blank text also returns false and changes nothing.
bool TChannelWays::Parse(std::string_view text, char delimiter) {
    const std::string t = Trim(text);
    if (t.empty())
        return false;
    for (const std::string& item : Split(t, delimiter)) {
        const auto n = TryParseInt(item);
        // TryParseInt reads long long, so the range is checked before the cast to int.
        if (!n || *n > 2147483647LL || *n < -2147483648LL)
            return false;
        Add(int(*n));
    }
    return true;
}

std::string TChannelWays::Join(char separator) const {
    std::string out;
    for (size_t i = 0; i < ways_.size(); ++i) {
        if (i)
            out += separator;
        out += std::to_string(ways_[i]);
    }
    return out;
}

// ---- TDirectionList ----

std::optional<std::string> TDirectionList::NameByIndex(int index) const {
    // If two directions share an index, the first in the list answers.
    for (const auto& d : items_)
        if (d.Index == index)
            return d.Name;
    return std::nullopt;
}

// One more than the largest index. A file may hold the largest int as an
// index; the next one would not fit, so the lowest positive index no other
// direction has is taken instead.
TDirection& TDirectionList::Add() {
    // Starting from 0 makes the first index 1 and ignores negative indexes from the file.
    int largest = 0;
    for (const auto& d : items_)
        largest = std::max(largest, d.Index);
    // Worked out before the new element is appended, so that the element does not count itself.
    // Testing for the maximum first avoids overflow in largest + 1.
    const int index = largest < std::numeric_limits<int>::max() ? largest + 1 : LowestFreeIndex();
    TDirection& d = items_.emplace_back();
    d.Index = index;
    return d;
}

// Walks the sorted positive indexes and moves free past each one that matches: 1, 2, 4 gives 3. A
// repeated index is smaller than free by then and changes nothing.
int TDirectionList::LowestFreeIndex() const {
    std::vector<int> used;
    for (const auto& d : items_)
        if (d.Index > 0)
            used.push_back(d.Index);
    std::sort(used.begin(), used.end());
    int free = 1;
    for (int index : used) {
        // Everything after this is larger still, so the gap is found.
        if (index > free)
            break;
        if (index == free)
            ++free;
    }
    return free;
}

// ---- TKPressList ----

void TKPressList::Parse(std::string_view text) {
    // Clears before looking at the text, so blank input empties the list, unlike
    // TMiAddressList::Parse.
    items_.clear();
    if (Trim(text).empty())
        return;
    for (const std::string& item : Split(text, ';')) {
        const size_t slash = item.find('/');
        // An item without a slash, or with nothing before it, is skipped and the rest still count.
        if (slash == std::string::npos || slash == 0)
            continue;
        // The default -1 marks an unreadable number, and the test below drops such pairs along
        // with negative ones. "0,5/10;x/3;7" leaves only the pair 0.5 and 10.
        const double a = ParseFloat(Trim(item.substr(0, slash)), -1);
        const double b = ParseFloat(Trim(item.substr(slash + 1)), -1);
        if (a >= 0 && b >= 0)
            items_.push_back({a, b});
    }
}

std::optional<TKPress> TKPressList::Get(int position) const {
    if (position < 0 || position >= Count())
        return std::nullopt;
    return items_[size_t(position)];
}

std::string TKPressList::PairText(const TKPress& pair) { return FormatFixed(pair.A, 3) + " / " + FormatFixed(pair.B, 1); }

// ---- TMiAddressList ----

void TMiAddressList::Parse(std::string_view text, char delimiter) {
    // Blank text leaves the current addresses in place; only text with content replaces them.
    if (Trim(text).empty())
        return;
    items_.clear();
    for (const std::string& item : Split(text, delimiter))
        if (const auto n = TryParseInt(item))
            items_.push_back(uint8_t(*n & 0xFF));
}

std::string TMiAddressList::Join(char separator) const {
    std::string out;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (i)
            out += separator;
        // uint8_t promotes to int here, so the address is written as digits and not as a
        // character.
        out += std::to_string(items_[i]);
    }
    return out;
}

std::optional<uint8_t> TMiAddressList::Get(int position) const {
    if (position < 0 || position >= Count())
        return std::nullopt;
    return items_[size_t(position)];
}

// ---- TVoktAutoSettings ----

TVoktAutoSettings::TVoktAutoSettings(std::string path) : path_(std::move(path)) {}
TVoktAutoSettings::~TVoktAutoSettings() = default;

// Read on each call: another window may have written since. Nothing is read
// before the first call, so a load does not pay for a second read of the file.
int TVoktAutoSettings::Get(const char* family, int i, int j) const {
    // The key joins the family and both numbers, such as KPress1_2, and -1 means that nothing is
    // stored.
    return HeldFile(ini_, path_, true).ReadInteger("AutoSettings", family + std::to_string(i) + "_" + std::to_string(j), -1);
}

void TVoktAutoSettings::Set(const char* family, int i, int j, int value) {
    // Both numbers count from 1; a call with zero or less is ignored without a word to the caller.
    if (i <= 0 || j <= 0)
        return;
    HeldFile(ini_, path_, true).WriteInteger("AutoSettings", family + std::to_string(i) + "_" + std::to_string(j), value);
}

int TVoktAutoSettings::KPress(int i, int j) const { return Get("KPress", i, j); }
int TVoktAutoSettings::LoadPressure(int i, int j) const { return Get("LoadPressure", i, j); }
int TVoktAutoSettings::Multip(int i, int j) const { return Get("Multip", i, j); }
int TVoktAutoSettings::StepOfBreak(int i, int j) const { return Get("StepOfBreak", i, j); }
void TVoktAutoSettings::SetKPress(int i, int j, int v) { Set("KPress", i, j, v); }
void TVoktAutoSettings::SetLoadPressure(int i, int j, int v) { Set("LoadPressure", i, j, v); }
void TVoktAutoSettings::SetMultip(int i, int j, int v) { Set("Multip", i, j, v); }
void TVoktAutoSettings::SetStepOfBreak(int i, int j, int v) { Set("StepOfBreak", i, j, v); }

// ---- TVoktBasePressure ----

TVoktBasePressure::TVoktBasePressure(const platform::TIniFile& ini, int unit) {
    const char* s = "BasePressure";
    auto press = [&](const char* key) { return FromDisplayUnit(unit, ReadFloat(ini, s, key, 0)); };
    pressUnderLoad_ = press("PressUnderLoad");
    pressUnderFurLough_ = press("PressUnderFurLough");
    pressUnderFeeling_ = press("PressUnderFeeling");
    pressBlow_ = press("PressBlow");
    pressAfterCloseTrain_ = press("PressAfterCloseTrain");
    pressAfterCloseProgram_ = press("PressAfterCloseProgram");
    pressSlowBraking_ = press("PressSlowBraking");
    pressSlowFurLough_ = press("PressSlowFurLough");
    // The speeds are taken without conversion, whatever the unit.
    speedBrakingAtm_ = ReadFloat(ini, s, "SpeedBrakingAtm", 0.3);
    speedFluencyAtm_ = ReadFloat(ini, s, "SpeedFluencyAtm", 0.0025);
    speedLoadAtm_ = ReadFloat(ini, s, "SpeedLoadAtm", 0.3);
    speedFluencyBoardyAtm_ = ReadFloat(ini, s, "SpeedFluencyBoardyAtm", 0.005);
}

// ---- TVoktSettings ----

TVoktSettings::TVoktSettings() = default;
TVoktSettings::~TVoktSettings() = default;

// False has two meanings: the file does not exist and nothing was touched, or it has no directions
// but everything else was loaded.
bool TVoktSettings::Load(const std::string& path) {
    if (!platform::FileExists(path))
        return false;
    FileName = path;
    // A fresh read even for the same path, so loading again picks up changes made by others.
    const platform::TIniFile& ini = HeldFile(file_, path, true);
    const bool haveDirections = ReadDirections(ini);
    // A new object starts with an empty cache, so print options are read again after each load.
    PrintSetting = std::make_unique<TVoktPrintSetting>(path);
    ReadGeneral(ini);
    AutoSettings = std::make_unique<TVoktAutoSettings>(path);
    // Must follow ReadGeneral, which sets PressureUnit; before it the pressures would be converted
    // with the old unit.
    BasePressure = std::make_unique<TVoktBasePressure>(ini, PressureUnit);
    return haveDirections;
}

bool TVoktSettings::ReadDirections(const platform::TIniFile& ini) {
    const char* s = "Directions";
    Directions.Clear();
    for (int n = 0;; ++n) {
        // Directions are numbered from 0 without gaps: if number 2 lacks its index or its name,
        // number 3 is not read even when present.
        if (!ini.ValueExists(s, Key("IndexDir", n)) || !ini.ValueExists(s, Key("NameDir", n)))
            break;
        TDirection d;
        d.Name = ini.ReadString(s, Key("NameDir", n), std::to_string(n));
        d.Index = ini.ReadInteger(s, Key("IndexDir", n), n);
        // The result is ignored on purpose of the list: a bad item keeps the ways before it, and
        // no text gives no ways.
        d.Ways.Parse(ini.ReadString(s, Key("DirWays", n), ""), ',');
        // ParsePolicy returns 0 to 2, so the cast loses nothing, and a missing key gives policy 0.
        d.Policy = uint8_t(ParsePolicy(ini.ReadString(s, Key("SelectWay", n), "").substr(0, 255)));
        Directions.Append(std::move(d));
    }
    return Directions.Count() > 0;
}

void TVoktSettings::ReadGeneral(const platform::TIniFile& ini) {
    // Short readers bound to the main section; f goes through ReadFloat and so accepts a decimal
    // comma.
    auto i = [&](const char* key, int def) { return ini.ReadInteger(kVokt, key, def); };
    auto b = [&](const char* key, bool def) { return ini.ReadBool(kVokt, key, def); };
    auto f = [&](const char* key, double def) { return ReadFloat(ini, kVokt, key, def); };
    auto str = [&](const char* key, const char* def) { return ini.ReadString(kVokt, key, def); };

    // A missing unit gives index 1 through the default of ParseUnit.
    PressureUnit = ParseUnit(str("PressureUnit", ""));
    TimeStability = i("TimeStability", 0);
    FlowStendPorog = i("FlowStendPorog", 100);
    VexPorog = f("VexPorog", 0);
    CalcDensityOk = b("CalcDensityOk", false);
    FlowPorogBlow = i("FlowPorogBlow", 100);
    FlowPorogIntegrality = i("FlowPorogIntegrality", 100);
    FlowPorogFeeling = i("FlowPorogFeeling", 100);
    TimeAfteIntegrality = i("TimeAfteIntegrality", 0);
    TimeAfteZO = i("TimeAfteZO", 0);
    TimeBeforeZO = i("TimeBeforeZO", 120);
    LogDisconect = b("LogDisconect", false);
    FlowStendInterval = i("FlowStendInterval", 10);
    PermissibleErrorAtm = f("PermissibleErrorAtm", 0.15);
    FlowStendWindow = i("FlowStendWindow", 3);
    EnableRadio = b("EnableRadio", false);
    RadioEmul = b("RadioEmul", false);
    VoktEmul = b("VoktEmul", false);
    StartMode = i("StartMode", 1);
    JournalDB = str("JournalDB", "Journal.db3");
    ArhiveDB = str("ArhiveDB", "Arhive.db3");
    AboutVCD = str("AboutVCD", "");
    AboutDepo = str("AboutDepo", "");
    RegSmena = b("RegSmena", false);
    Server = str("Server", "");
    SignIn = b("SignIn", false);
    ELock = str("ELock", "");
    CryptDB = b("CryptDB", false);
    CryptKey = str("CryptKey", "Ruvelo3");
    AdminPassword = str("AdminPassword", "Ruvelo3");
    ServicePassword = str("ServicePassword", "");
    BackUp = b("BackUp", false);
    StartServer = b("StartServer", false);
    VisibleSaveBtn = b("VisibleSaveBtn", true);
    UseHead = b("UseHead", true);
    TempDown = f("TempDown", 0.03);
    // The shift, operator and inspectors are not read from the file; each load starts them empty.
    CurrentShift.clear();
    CurrentOperator.clear();
    CurrentBeginInspector.clear();
    CurrentEndInspector.clear();

    ShowKran = ini.ReadBool("Visibility", "ShowKran", true);
    PressureMax = ini.ReadInteger("Visibility", "PressureMax", 8);
    // A value outside 4 to 10 is replaced by the default, not moved to the nearest limit: 12 gives
    // 8, not 10.
    if (PressureMax > 10 || PressureMax < 4)
        PressureMax = 8;
    CommentCount = ini.ReadInteger("VU45", "CommentCount", 20);
    // These lists keep positive numbers as text with a decimal comma; a missing key leaves the
    // list empty.
    PressAxis = ParseFloatList(ini.ReadString("VU45", "PressAxis", ""));
    LoadPressures = ParseFloatList(ini.ReadString("VU45", "LoadPressures", ""));
    StepsOfBreak = ParseFloatList(ini.ReadString("VU45", "StepsOfBreak", ""));
    Multips = ParseFloatList(ini.ReadString("VU45", "Multips", ""));
    KPress.Parse(ini.ReadString("VU45", "KPress", ""));
    LokoSeries.clear();
    const std::string series = ini.ReadString("VU45", "LokoSeries", "");
    // Split turns empty text into one empty item, so without the test a missing key would give one
    // nameless series.
    if (!series.empty())
        LokoSeries = Split(series, ';');
}

// Three modes have a threshold of their own; every other code, unknown ones included, uses the
// stand value.
int TVoktSettings::FlowThreshold(int modeCode) const {
    switch (modeCode) {
    case modBlow: return FlowPorogBlow;
    case modIntegrality: return FlowPorogIntegrality;
    case modFeeling: return FlowPorogFeeling;
    default: return FlowStendPorog;
    }
}

// Names live in one section per direction and way, such as way1_5. The held copy is used without a
// fresh read, which keeps repeated lookups cheap; a missing name gives an empty string.
std::string TVoktSettings::WayName(int direction, int way) const {
    if (FileName.empty())
        return {};
    char section[64];
    std::snprintf(section, sizeof(section), "way%d_%d", direction, way);
    return HeldFile(file_, FileName, false).ReadString(section, "Name", "");
}

// Written on a fresh read: the print and auto settings write the same file
// through their own objects.
void TVoktSettings::WriteBack(const char* key, bool on) {
    // Before a successful Load there is no file name, and then the change stays in memory only.
    if (!FileName.empty())
        HeldFile(file_, FileName, true).WriteBool(kVokt, key, on);
}

void TVoktSettings::SetBackUp(bool on) {
    // An unchanged flag causes no reading or writing of the file, whereas SetRegSmena writes on
    // every call.
    if (on == BackUp)
        return;
    BackUp = on;
    WriteBack("BackUp", on);
}

void TVoktSettings::SetRegSmena(bool on) {
    RegSmena = on;
    WriteBack("RegSmena", on);
}

}  // namespace app
