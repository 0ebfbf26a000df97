#pragma once
// The settings object: the general sections of config.ini, read once at start
// and written back for the few values the operator changes from the menus.
// The stand's own sections are read by the stand model from the same file.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform { class TIniFile; }

namespace app {

// A set of way (track) numbers: ordered, non-negative, no duplicates.
class TChannelWays {
public:
    void Add(int way);
    bool Contains(int way) const;
    int Count() const { return int(ways_.size()); }
    int Get(int position) const;  // -1 outside
    void Sort();
    void Clear() { ways_.clear(); }
    // False on an empty text or at the first item that is not an integer
    // (the ways before it stay).
    bool Parse(std::string_view text, char delimiter);
    std::string Join(char separator) const;
    const std::vector<int>& Items() const { return ways_; }

private:
    std::vector<int> ways_;
};

struct TDirection {
    std::string Name = "1";
    int Index = 0;
    TChannelWays Ways;
    uint8_t Policy = 0;
};

class TDirectionList {
public:
    int Count() const { return int(items_.size()); }
    TDirection& Get(int position) { return items_.at(position); }
    const TDirection& Get(int position) const { return items_.at(position); }
    std::optional<std::string> NameByIndex(int index) const;
    TDirection& Add();
    // A direction whose index is already known (read from the file): unlike
    // Add, no search for the largest index, so loading stays linear.
    void Append(TDirection direction) { items_.push_back(std::move(direction)); }
    void Clear() { items_.clear(); }

private:
    int LowestFreeIndex() const;
    std::vector<TDirection> items_;
};

struct TKPress {
    double A = 0;
    double B = 0;
};

class TKPressList {
public:
    void Parse(std::string_view text);
    int Count() const { return int(items_.size()); }
    std::optional<TKPress> Get(int position) const;
    // "a / b": a with 3 decimals, b with 1, decimal comma.
    static std::string PairText(const TKPress& pair);

private:
    std::vector<TKPress> items_;
};

class TMiAddressList {
public:
    void Parse(std::string_view text, char delimiter);
    std::string Join(char separator) const;
    int Count() const { return int(items_.size()); }
    std::optional<uint8_t> Get(int position) const;
    void Add(uint8_t address) { items_.push_back(address); }
    void Clear() { items_.clear(); }

private:
    std::vector<uint8_t> items_;
};

// Section "AutoSettings": numbers remembered per certificate list position.
// Reads and writes the file on each call.
class TVoktAutoSettings {
public:
    explicit TVoktAutoSettings(std::string path);
    ~TVoktAutoSettings();

    int KPress(int i, int j) const;
    int LoadPressure(int i, int j) const;
    int Multip(int i, int j) const;
    int StepOfBreak(int i, int j) const;
    void SetKPress(int i, int j, int value);
    void SetLoadPressure(int i, int j, int value);
    void SetMultip(int i, int j, int value);
    void SetStepOfBreak(int i, int j, int value);

private:
    int Get(const char* family, int i, int j) const;
    void Set(const char* family, int i, int j, int value);
    std::string path_;
    mutable std::unique_ptr<platform::TIniFile> ini_;
};

// Section "BasePressure": pressures in the settings' unit on disk, returned
// in atmospheres; rates as written.
class TVoktBasePressure {
public:
    TVoktBasePressure() = default;
    TVoktBasePressure(const platform::TIniFile& ini, int unit);

    double PressUnderLoad() const { return pressUnderLoad_; }
    double PressUnderFurLough() const { return pressUnderFurLough_; }
    double PressUnderFeeling() const { return pressUnderFeeling_; }
    double PressBlow() const { return pressBlow_; }
    double PressAfterCloseTrain() const { return pressAfterCloseTrain_; }
    double PressAfterCloseProgram() const { return pressAfterCloseProgram_; }
    double PressSlowBraking() const { return pressSlowBraking_; }
    double PressSlowFurLough() const { return pressSlowFurLough_; }
    double SpeedBrakingAtm() const { return speedBrakingAtm_; }
    double SpeedFluencyAtm() const { return speedFluencyAtm_; }
    double SpeedLoadAtm() const { return speedLoadAtm_; }
    double SpeedFluencyBoardyAtm() const { return speedFluencyBoardyAtm_; }

private:
    double pressUnderLoad_ = 0, pressUnderFurLough_ = 0, pressUnderFeeling_ = 0;
    double pressBlow_ = 0, pressAfterCloseTrain_ = 0, pressAfterCloseProgram_ = 0;
    double pressSlowBraking_ = 0, pressSlowFurLough_ = 0;
    double speedBrakingAtm_ = 0.3, speedFluencyAtm_ = 0.0025;
    double speedLoadAtm_ = 0.3, speedFluencyBoardyAtm_ = 0.005;
};

// Section "Print": read on first use, written at once when changed.
class TVoktPrintSetting {
public:
    explicit TVoktPrintSetting(std::string path);
    ~TVoktPrintSetting();

    bool Econom();
    int EconomMode();
    bool PrintFlow();
    bool PrintPressureNM();
    std::string FullReportPath();
    std::string GraphReportPath();
    std::string VU45FrontPath();
    std::string VU45BackPath();
    int TimeDelimeter();
    bool XValuesTime();
    bool PrintComments();
    bool PrintCommentsNewPage();
    std::string CommentsReportPath();
    std::string FullReportAndCommentsPath();
    std::string UsersMonitoringPath();

    void SetEconom(bool v);
    void SetEconomMode(int v);
    void SetPrintFlow(bool v);
    void SetPrintPressureNM(bool v);
    void SetXValuesTime(bool v);
    void SetPrintComments(bool v);
    void SetPrintCommentsNewPage(bool v);

private:
    std::string Text(int field);
    int Int(int field);
    void Write(int field, const std::string& value);
    std::string path_;
    std::unique_ptr<platform::TIniFile> ini_;
    std::vector<std::optional<std::string>> cache_;
};

class TVoktSettings {
public:
    TVoktSettings();
    ~TVoktSettings();

    // False when the file does not exist (nothing changes then), otherwise
    // whether at least one direction was read.
    bool Load(const std::string& path);

    int FlowThreshold(int modeCode) const;
    // From the file as loaded: listing every track never reads it again.
    std::string WayName(int direction, int way) const;
    void SetBackUp(bool on);
    void SetRegSmena(bool on);

    std::string FileName;
    int PressureUnit = 1;
    int64_t TimeStability = 0;
    int FlowStendPorog = 100;
    double VexPorog = 0;
    bool CalcDensityOk = false;
    int FlowPorogBlow = 100;
    int FlowPorogIntegrality = 100;
    int FlowPorogFeeling = 100;
    int TimeAfteIntegrality = 0;
    int TimeAfteZO = 120;
    int TimeBeforeZO = 120;
    bool LogDisconect = false;
    int64_t FlowStendInterval = 100;
    double PermissibleErrorAtm = 0.15;
    int FlowStendWindow = 3;
    bool EnableRadio = false;
    bool RadioEmul = false;
    bool VoktEmul = false;
    int StartMode = 1;
    std::string JournalDB = "Journal.db3";
    std::string ArhiveDB = "Arhive.db3";
    std::string AboutVCD;
    std::string AboutDepo;
    bool RegSmena = false;
    std::string Server;
    bool SignIn = false;
    std::string ELock;
    bool CryptDB = false;
    std::string CryptKey = "Ruvelo3";
    std::string AdminPassword = "Ruvelo3";
    // No built-in service password: a station without one asks for it to be
    // set. The stored value is an Argon2id hash (a plain value from an older
    // file still compares once and is then replaced).
    std::string ServicePassword;
    bool BackUp = false;
    bool StartServer = false;
    bool VisibleSaveBtn = true;
    bool UseHead = true;
    double TempDown = 0.03;
    bool ShowKran = true;
    int PressureMax = 8;
    int CommentCount = 20;
    std::vector<std::string> PressAxis;
    std::vector<std::string> LoadPressures;
    std::vector<std::string> StepsOfBreak;
    std::vector<std::string> Multips;
    TKPressList KPress;
    std::vector<std::string> LokoSeries;

    std::string CurrentShift;
    std::string CurrentOperator;
    std::string CurrentBeginInspector;
    std::string CurrentEndInspector;

    TDirectionList Directions;
    TMiAddressList HeadAddresses;
    TMiAddressList TailAddresses;
    std::unique_ptr<TVoktAutoSettings> AutoSettings;
    std::unique_ptr<TVoktBasePressure> BasePressure;
    std::unique_ptr<TVoktPrintSetting> PrintSetting;

private:
    bool ReadDirections(const platform::TIniFile& ini);
    void ReadGeneral(const platform::TIniFile& ini);
    void WriteBack(const char* key, bool on);
    // The file as the last load or write-back read it.
    mutable std::unique_ptr<platform::TIniFile> file_;
};

// Reads a float key with ParseFloat (point or comma).
double ReadFloat(const platform::TIniFile& ini, std::string_view section,
                 std::string_view key, double def);

}  // namespace app
