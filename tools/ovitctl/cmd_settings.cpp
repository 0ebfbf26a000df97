// ovitctl settings: what the settings object made of config.ini, after the
// base pressures were applied to the mode table.
#include "Commands.h"

#include "app/Settings.h"
#include "app/Vocabulary.h"
#include "platform/Paths.h"

#include <cstdio>
#include <iostream>

namespace ovitctl {

namespace {

// Loads config.ini into a TVoktSettings, applies its base pressures to the mode table and prints
// the result section by section. The order matters: PrintModes is given no settings and reads the
// table through app::Mode, so it has to follow ApplyBasePressures. The printing functions share
// the small text helpers here and write to standard output. A missing file is reported on standard
// error and ends the command with 1.
std::string YesNo(bool on) { return on ? "да" : "нет"; }

std::string Atm(double x) { return app::FormatFixed(x, 3) + " атм"; }

// NoColor becomes a dash. Other values are printed as one number in six hex digits with leading
// zeros, without reordering its bytes: 255 gives #0000FF.
std::string ColorText(app::TColor c) {
    if (c == app::NoColor)
        return "-";
    char buf[16];
    std::snprintf(buf, sizeof(buf), "#%06X", c);
    return buf;
}

// Pads UTF-8 text to a width in characters (Cyrillic letters are two bytes).
std::string Pad(const std::string& s, size_t width) {
    size_t chars = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. "цвет" is 8 bytes
    // but 4 characters, so a width of 9 adds 5 spaces; counting bytes would add 1 and break the
    // columns.
    for (unsigned char c : s)
        chars += (c & 0xC0) != 0x80;
    // Text that fills or exceeds the width still gets one space, so it never runs into the next
    // column; the rest of that row just shifts right.
    return chars >= width ? s + " " : s + std::string(width - chars, ' ');
}

void PrintGeneral(const app::TVoktSettings& s) {
    std::cout << "Файл настроек: " << s.FileName << "\n"
              << "Единица давления: " << app::UnitName(s.PressureUnit) << "\n"
              << "Журнал: " << s.JournalDB << " (шифрование: " << YesNo(s.CryptDB)
              << ", резервная копия: " << YesNo(s.BackUp) << "), архив: " << s.ArhiveDB << "\n"
              << "Радиосеть: " << YesNo(s.EnableRadio) << (s.RadioEmul ? " (эмуляция)" : "")
              << ", эмуляция стенда: " << YesNo(s.VoktEmul) << ", вход по паролю: " << YesNo(s.SignIn) << "\n"
              << "Пороги расхода: стенд " << s.FlowStendPorog << ", продувка " << s.FlowPorogBlow
              << ", целостность " << s.FlowPorogIntegrality << ", чувств. тормоз " << s.FlowPorogFeeling << "\n"
              << "Допустимая погрешность: " << Atm(s.PermissibleErrorAtm)
              << ", шкала графика: " << s.PressureMax << "\n";
    // One filled name is enough for the line to appear; the other side of the slash may then be
    // blank.
    if (!s.AboutVCD.empty() || !s.AboutDepo.empty())
        std::cout << "Предприятие: " << s.AboutVCD << " / " << s.AboutDepo << "\n";
}

void PrintDirections(const app::TVoktSettings& s) {
    std::cout << "\nНаправления (" << s.Directions.Count() << "):\n";
    for (int i = 0; i < s.Directions.Count(); ++i) {
        // i is the place in the list, while d.Index is the direction's own number. The printed
        // number and the way names go by d.Index, so the two must not be swapped.
        const app::TDirection& d = s.Directions.Get(i);
        std::cout << "  " << d.Index << ". " << d.Name << "; пути: " << d.Ways.Join(',') << "; политика "
                  << int(d.Policy) << " \"" << app::PolicyName(d.Policy) << "\"\n";
        for (int w : d.Ways.Items()) {
            const std::string name = s.WayName(d.Index, w);
            // A way without a name already stands in the list of ways above and gets no line of
            // its own.
            if (!name.empty())
                std::cout << "     путь " << w << ": " << name << "\n";
        }
    }
}

void PrintBasePressures(const app::TVoktBasePressure& b) {
    // The longest key, PressAfterCloseProgram, has 22 characters, so the column of 24 leaves at
    // least two spaces before each value. A longer key needs a wider column below.
    const std::pair<const char*, double> rows[] = {
        {"PressUnderLoad", b.PressUnderLoad()},
        {"PressUnderFurLough", b.PressUnderFurLough()},
        {"PressUnderFeeling", b.PressUnderFeeling()},
        {"PressBlow", b.PressBlow()},
        {"PressAfterCloseTrain", b.PressAfterCloseTrain()},
        {"PressAfterCloseProgram", b.PressAfterCloseProgram()},
        {"PressSlowBraking", b.PressSlowBraking()},
        {"PressSlowFurLough", b.PressSlowFurLough()},
    };
    std::cout << "\nБазовые давления:\n";
    for (const auto& [key, value] : rows)
        std::cout << "  " << Pad(key, 24) << Atm(value) << "\n";
    std::cout << "  Темпы, атм/с: торможение " << app::FormatFloat(b.SpeedBrakingAtm()) << ", зарядка "
              << app::FormatFloat(b.SpeedLoadAtm()) << ", мягкость " << app::FormatFloat(b.SpeedFluencyAtm())
              << ", мягкость (ЧТ) " << app::FormatFloat(b.SpeedFluencyBoardyAtm()) << "\n";
}

void PrintModes() {
    std::cout << "\nРежимы:\n  " << Pad("код", 5) << Pad("название", 26) << Pad("сокр.", 7) << Pad("цвет", 9)
              << Pad("цель, атм", 11) << "темпы\n";
    // Both end codes are included. A code without a name is printed with a dash, not skipped, so
    // gaps in the table stay visible.
    for (int code = app::ModeFirst; code <= app::ModeLast; ++code) {
        const app::TVoktMode& m = app::Mode(code);
        // A negative target means the mode has none and prints "нет"; 0 is a real target and
        // prints as a number.
        std::cout << "  " << Pad(std::to_string(code), 5) << Pad(m.Name.empty() ? "-" : m.Name, 26)
                  << Pad(m.Abbrev.empty() ? "-" : m.Abbrev, 7) << Pad(ColorText(m.Color), 9)
                  << Pad(m.Target < 0 ? "нет" : app::FormatFixed(m.Target, 2), 11) << app::FormatFloat(m.Rate1)
                  << " / " << app::FormatFloat(m.Rate2) << "\n";
    }
}

// The number in brackets is EconomMode, shown beside the yes or no of Econom. The new-page remark
// depends on its own flag and appears even when comments are off.
void PrintPrint(app::TVoktPrintSetting& p) {
    std::cout << "\nПечать: экономный режим " << YesNo(p.Econom()) << " (" << p.EconomMode() << "), расход "
              << YesNo(p.PrintFlow()) << ", давление НМ " << YesNo(p.PrintPressureNM()) << ", ось времени "
              << (p.XValuesTime() ? "часы" : "минуты") << ", комментарии " << YesNo(p.PrintComments())
              << (p.PrintCommentsNewPage() ? " (с новой страницы)" : "") << "\n"
              << "  шаблоны: комментарии " << p.CommentsReportPath() << ", полный с комментариями "
              << p.FullReportAndCommentsPath() << ", мониторинг " << p.UsersMonitoringPath() << "\n";
}

void PrintLists(const app::TVoktSettings& s) {
    // Puts "; " between items, so 3 and 5 give "3; 5". An empty list gives a dash, which keeps its
    // heading from standing without a value.
    auto join = [](const std::vector<std::string>& v) {
        std::string out;
        for (const auto& x : v)
            out += (out.empty() ? "" : "; ") + x;
        return out.empty() ? std::string("-") : out;
    };
    std::cout << "\nСписки ВУ-45:\n  нажатие на ось: " << join(s.PressAxis) << "\n  загрузка: " << join(s.LoadPressures)
              << "\n  ступени торможения: " << join(s.StepsOfBreak) << "\n  множители: " << join(s.Multips)
              << "\n  KPress:";
    // These items are objects turned to text by PairText, so join cannot take them. The separator
    // is chosen by position, a space before the first and "; " before the others; an empty list
    // leaves nothing after the colon.
    for (int i = 0; i < s.KPress.Count(); ++i)
        std::cout << (i ? "; " : " ") << app::TKPressList::PairText(*s.KPress.Get(i));
    std::cout << "\n  серии локомотивов: " << join(s.LokoSeries) << "\n";
}

}  // namespace

int CmdSettings(const Station& station, const std::vector<std::string>& args) {
    const CommandLine cl(args, {});
    if (!cl.Positional().empty())
        throw EUsage("лишний параметр " + cl.Positional().front());
    if (!platform::FileExists(station.ConfigPath)) {
        std::cerr << "Файл настроек не найден: " << station.ConfigPath << "\n";
        return 1;
    }
    app::TVoktSettings settings;
    // False means that no direction was found. That is not treated as an error: all sections are
    // still printed, the warning comes last and the exit code stays 0.
    const bool haveDirections = settings.Load(station.ConfigPath);
    // The reset comes first so that the table holds this file's pressures on top of the defaults,
    // with nothing left from an earlier call.
    app::ResetModeTable();
    app::ApplyBasePressures(*settings.BasePressure);

    PrintGeneral(settings);
    PrintDirections(settings);
    PrintBasePressures(*settings.BasePressure);
    PrintModes();
    PrintPrint(*settings.PrintSetting);
    PrintLists(settings);
    if (!haveDirections)
        std::cout << "\nВнимание: в настройках нет ни одного направления.\n";
    return 0;
}

}  // namespace ovitctl
