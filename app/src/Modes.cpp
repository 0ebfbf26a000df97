/*
 * Holds the table of working modes and answers lookups by mode code: name, abbreviation, colour,
 * target and two rates. Constant rows seed one process-wide table, and ApplyBasePressures then
 * overwrites some targets and all the rates in its code range from the settings. Lookups read the
 * live table, so they give the seed values until that call and again after ResetModeTable.
 * Identifiers come straight from the constant rows and are not affected by either.
 */
#include "app/Settings.h"
#include "app/Vocabulary.h"


#include <array>

namespace app {

namespace {

constexpr TColor kGrey = Rgb(112, 112, 112);
constexpr TColor kAqua = Rgb(0, 255, 255);
constexpr TColor kGreen = Rgb(0, 128, 0);
constexpr TColor kBlue = Rgb(0, 0, 255);
constexpr TColor kRed = Rgb(255, 0, 0);
constexpr TColor kYellow = Rgb(255, 255, 0);
constexpr TColor kLime = Rgb(0, 255, 0);

struct ModeRow {
    int code;
    const char* identifier;
    const char* name;
    const char* abbrev;
    TColor color;
    double target;
    double rate;
};

// Rows must stay in code order without gaps, starting at -1, because a row is found at index code
// + 1: code 5 is at index 6.
constexpr ModeRow kRows[ModeCount] = {
    {-1, "modNone", "", "", kGrey, 5.0, 0.3},
    {0, "modPresented", "Состав предъявлен", "", kGrey, 5.0, 0.3},
    {1, "modBlow", "Продувка", "Пр", kAqua, 2.0, 0.3},
    {2, "modFastLoad", "Ускоренная зарядка", "УЗ", kGreen, 6.0, 0.3},
    {3, "modLoad", "Зарядка", "З", kGreen, 5.0, 0.3},
    {4, "modFurLough", "Отпуск", "О", kGreen, 5.0, 0.3},
    {5, "modBraking", "Торможение", "Т", kBlue, 4.3, 0.3},
    {6, "modDensity", "Проверка плотности", "Пл", kRed, -1, 0},
    {7, "modIntegrality", "Проверка целостности", "Ц", kYellow, -1, 0},
    {8, "modFastFurLough", "Ускоренный отпуск", "УО", kGreen, 5.3, 0.3},
    {9, "modTrouble", "Диагностика", "Д", kLime, -1, 0.3},
    {10, "modFeeling", "Поиск чувст. тормоза", "", kLime, 5.0, 0.3},
    {11, "modSlowBraking", "Глубокое торможение", "ЗО", kBlue, 2.5, 0.3},
    {12, "modSlowFurlough", "Замедленный отпуск", "", kLime, 3.7, 0.3},
    {13, "modArrow", "Поиск заужения ТМ", "ЗМ", kLime, 5.0, 0.3},
    {14, "modLoadFeeling", "Подготовка к поиску ЧТ", "ЧТ", kLime, 5.7, 0.3},
    {15, "modLoadSlowFurlough", "Подготовка к поиску ЗО", "", kLime, 3.7, 0.3},
    {16, "", "", "", NoColor, 0, 0.3},
    {17, "", "", "", NoColor, 0, 0.3},
    {18, "", "", "", NoColor, 0, 0.3},
};

std::array<TVoktMode, ModeCount> BuildTable() {
    std::array<TVoktMode, ModeCount> table;
    for (int i = 0; i < ModeCount; ++i) {
        const ModeRow& r = kRows[i];
        // The one seed rate fills both rates; they part only when base pressures are applied.
        table[size_t(i)] = TVoktMode{r.code, r.name, r.abbrev, r.color, r.target, r.rate, r.rate};
    }
    return table;
}

// The process-wide mode table: changed only by ApplyBasePressures at system start.
std::array<TVoktMode, ModeCount>& Table() {
    static std::array<TVoktMode, ModeCount> table = BuildTable();
    return table;
}

// Does no range check, so a code from outside must pass IsModeCode first, as Mode does.
TVoktMode& Row(int code) { return Table()[size_t(code + 1)]; }

}  // namespace

bool IsModeCode(int code) { return code >= ModeFirst && code <= ModeLast; }
// Leaves out -1 and the unnamed spare rows 16 to 18.
bool IsBusyMode(int code) { return code >= 0 && code <= 15; }

// An unknown code gets the modNone row, so the getters below need no check of their own.
const TVoktMode& Mode(int code) { return IsModeCode(code) ? Row(code) : Row(modNone); }
std::string ModeName(int code) { return Mode(code).Name; }
std::string ModeAbbrev(int code) { return Mode(code).Abbrev; }
TColor ModeColor(int code) { return Mode(code).Color; }
double ModeTarget(int code) { return Mode(code).Target; }
double ModeRate1(int code) { return Mode(code).Rate1; }
double ModeRate2(int code) { return Mode(code).Rate2; }

std::string ModeIdentifier(int code) {
    // Codes -1 and 0 have identifiers in the rows but give an empty string here;
    // FindModeIdentifier searches the same range 1 to 15.
    if (code < 1 || code > 15)
        return {};
    return kRows[code + 1].identifier;
}

std::optional<int> FindModeIdentifier(std::string_view word) {
    const std::string want = LowerLatin(Trim(word));
    for (int code = 1; code <= 15; ++code)
        if (LowerLatin(kRows[code + 1].identifier) == want)
            return code;
    return std::nullopt;
}

// Only the six targets set here follow the settings; the other modes keep their seed targets, such
// as 4.3 for modBraking.
void ApplyBasePressures(const TVoktBasePressure& base) {
    Row(modNone).Target = base.PressAfterCloseTrain();
    Row(modPresented).Target = base.PressAfterCloseTrain();
    Row(modBlow).Target = base.PressBlow();
    Row(modSlowBraking).Target = base.PressSlowBraking();
    Row(modSlowFurlough).Target = base.PressSlowFurLough();
    Row(modLoadSlowFurlough).Target = base.PressSlowFurLough();
    for (int code = ModeFirst; code <= ModeLast; ++code) {
        TVoktMode& m = Row(code);
        m.Rate1 = base.SpeedLoadAtm();
        m.Rate2 = base.SpeedFluencyAtm();
        // Rate2 starts as the fluency speed, and the braking group and modFeeling then replace it
        // with their own.
        if (code == modPresented || code == modBlow || code == modBraking || code == modSlowBraking)
            m.Rate2 = base.SpeedBrakingAtm();
        if (code == modFeeling)
            m.Rate2 = base.SpeedFluencyBoardyAtm();
    }
    // Comes after the loop so that nothing the loop may give this row can stand.
    Row(modNone).Rate2 = base.SpeedBrakingAtm();
}

// Assigns into the same array, so references handed out by Mode stay valid and see the seed
// values.
void ResetModeTable() { Table() = BuildTable(); }

}  // namespace app
