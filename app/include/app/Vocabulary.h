#pragma once
// The fixed tables and small conversions every subsystem speaks in: the test
// mode table, pressure units, number parsing and formatting, names of link
// result codes and radio commands, channel-assignment policies, the tail-car
// pressure check. Pressures inside the system are in atmospheres.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// No reading, everywhere.
constexpr double NoValue = -10.0;
bool IsNoValue(double x);

// Mode codes. A channel is busy when its mode is 0..15; -1 means no train.
enum TVoktModeCode : int {
    modNone = -1,
    modPresented = 0,
    modBlow = 1,
    modFastLoad = 2,
    modLoad = 3,
    modFurLough = 4,
    modBraking = 5,
    modDensity = 6,
    modIntegrality = 7,
    modFastFurLough = 8,
    modTrouble = 9,
    modFeeling = 10,
    modSlowBraking = 11,
    modSlowFurlough = 12,
    modArrow = 13,
    modLoadFeeling = 14,
    modLoadSlowFurlough = 15,
};
constexpr int ModeFirst = -1;
constexpr int ModeLast = 18;
constexpr int ModeCount = 20;

// An RGB colour; NoColor for the rows that have none.
using TColor = uint32_t;
constexpr TColor Rgb(int r, int g, int b) { return (TColor(r) << 16) | (TColor(g) << 8) | TColor(b); }
constexpr TColor NoColor = 0xFFFFFFFFu;

struct TVoktMode {
    int Code = 0;
    std::string Name;
    std::string Abbrev;
    TColor Color = NoColor;
    double Target = 0;  // -1: the mode does not regulate
    double Rate1 = 0.3; // rise rate
    double Rate2 = 0.3; // fall rate
};

class TVoktBasePressure;

// The mode table, indexed by code + 1. Process-wide; only ApplyBasePressures
// changes it, once per system start.
const TVoktMode& Mode(int code);  // codes outside -1..18 give the row of -1
bool IsModeCode(int code);
bool IsBusyMode(int code);         // 0..15
std::string ModeName(int code);
std::string ModeAbbrev(int code);
TColor ModeColor(int code);
double ModeTarget(int code);
double ModeRate1(int code);
double ModeRate2(int code);
// The identifier of codes 1..15 ("modBlow"...), empty for the others.
std::string ModeIdentifier(int code);
// Mode keyword of algorithm files, compared without case: the code, or none.
std::optional<int> FindModeIdentifier(std::string_view word);

void ApplyBasePressures(const TVoktBasePressure& base);
// Puts the table back as it was built (tests, a second system start).
void ResetModeTable();

// Pressure units: 0 "Атм", 1 "МПа", 2 "Бар".
std::string UnitName(int index);
int ParseUnit(std::string_view text);
double ToDisplayUnit(int index, double x);
double FromDisplayUnit(int index, double x);
std::string PressureText(int index, double x);

// Numbers: "." or "," read as the decimal separator; written with a comma.
double ParseFloat(std::string_view text, double def);
std::optional<double> TryParseFloat(std::string_view text);
// Items (delimiter ';') that read as positive numbers, their separators made
// commas; other items dropped.
std::vector<std::string> ParseFloatList(std::string_view text);
// Fixed-point text with the given decimals and a decimal comma.
std::string FormatFixed(double x, int decimals);
// Shortest text that reads back to the same double, decimal comma.
std::string FormatFloat(double x);
// Integer parse of a trimmed text; none when it is not a whole integer.
std::optional<long long> TryParseInt(std::string_view text);

// Names.
std::string HdlcResultName(int code);
constexpr int RadioCommandCount = 20;
std::string RadioCommandName(int index);
std::optional<int> FindRadioCommand(std::string_view text);
std::string MessageKindName(int index);
std::string BlockPositionName(int index);  // "Head", "End"
std::string SensorName(int index);         // "Головной датчик ", "Хвостовой датчик"
std::string PolicyName(int index);
int ParsePolicy(std::string_view text);

// Hexadecimal fields of a "_"-separated reply; none (value -10) on failure.
std::optional<long long> HexFieldsValue(std::string_view text, int first, int last);

struct TTailCheck {
    bool Ok = true;
    std::string Message;
};
TTailCheck CheckTailPressure(int axles, double tailPressure, double chargePressure);

// Journal record texts: "n*a*b*c*d*name" and "a*b", numbers with 2 decimals.
std::string PointText(int n, double a, double b, double c, double d, std::string_view name);
std::string PairText(double a, double b);

// Text helpers shared by the settings readers.
std::string Trim(std::string_view text);
std::string LowerLatin(std::string_view text);
std::vector<std::string> Split(std::string_view text, char delimiter);

}  // namespace app
