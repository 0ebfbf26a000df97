// ovitctl: the command-line companion of the stand program, for service work
// over SSH and for black-box tests.
#include "Commands.h"

#include "platform/Paths.h"

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace ovitctl {

// Finds the station folder, looks up the command in one table and runs it with the words that
// follow. main reads the leading options, fills Station and passes it with the remaining arguments
// to the Run function of the matching row. The usage text is built from the same rows, so a new
// command needs only one more entry here. The exit code is the command's own, or 2 for a usage
// error and 1 for another exception.
const std::vector<Command>& Commands() {
    static const std::vector<Command> table = {
        {"settings", "settings                      что загружено из config.ini", CmdSettings},
        {"journal", "journal [--yes] open|dates|list ДАТА|show ID|count|vacuum|archive ДАТА ДАТА|restore ДАТА...|\n"
                    "        backup on|off|users|logins ДАТА ДАТА|export ФАЙЛ.mdb [ДАТА ДАТА]|import ФАЙЛ.mdb\n"
                    "                                журнал станции (даты ДД.ММ.ГГГГ)", CmdJournal},
        {"scan", "scan [--addresses 48-63|0-16|all] [--speeds high|all] [--command 0x55] [--slow]\n"
                 "                                поиск устройств HDLC на COM-портах (lenvix.ini, lenvix.txt)", CmdScan},
        {"monitor", "monitor [--seconds N] [--activate К:КАН]... [--target К:КАН:ДАВЛ[:ПОДЪЁМ:СПАД]]...\n"
                    "        [--bind К:КАН:ГОЛОВА:ХВОСТ:ПУТЬ]... [--emulate]\n"
                    "                                опрос стенда: давление, расход, НМ, связь, датчики (атм; Ctrl+C - стоп)", CmdMonitor},
        {"calibrate", "calibrate К:КАН [--targets load,braking,blow] [--threshold РАСХОД] [--save]\n"
                      "                                калибровка датчика давления канала по уставкам регулятора", CmdCalibrate},
        {"service", "service К vex ПОРОГ | service К flowmeters | service К bind КАН\n"
                    "                                команды контроллеру: порог ИТВ (атм), привязка расходомеров", CmdService},
        {"selfcheck", "selfcheck К:КАН [--charge 0,5] [--step 0,06] [--actions testing,load,break,release,link]\n"
                      "        [--link-seconds N]      проверка канала стенда (давления в МПа)", CmdSelfcheck},
        {"report", "report full|front|back ID | report logins ДАТА ДАТА; --pdf ФАЙЛ и/или --png ПРЕФИКС\n"
                   "                                справка о тормозах или журнал входа в PDF, PNG (без экрана)", CmdReport},
        {"users", "users list|add ЛОГИН ФАМИЛИЯ ИМЯ [ОТЧЕСТВО]|passwd ЛОГИН|del ЛОГИН|card ЛОГИН [--key КЛЮЧ]|admin-password\n"
                  "                                пользователи (пароль с терминала или stdin)", CmdUsers},
    };
    return table;
}

}  // namespace ovitctl

namespace {

// The caller picks the stream: standard output when help was asked for, standard error after a
// mistake.
void PrintUsage(std::ostream& out) {
    out << "Использование: ovitctl [--home ПАПКА] КОМАНДА [параметры]\n"
           "  --home ПАПКА   папка станции (config.ini); иначе $OVIT_HOME или папка программы\n"
           "Команды:\n";
    for (const auto& c : ovitctl::Commands())
        out << "  " << c.Usage << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ovitctl::Station station;
    size_t i = 0;
    // Only options before the command are read here; the first word without leading dashes ends
    // the loop, and later options go to the command untouched. With "--home /st users list" i
    // stops at 2, name is "users" and rest holds "list".
    while (i < args.size() && args[i].rfind("--", 0) == 0) {
        // A --home with no folder after it does not match and is reported below as an unknown
        // parameter. If it is given twice, the last one counts.
        if (args[i] == "--home" && i + 1 < args.size()) {
            station.Home = args[i + 1];
            i += 2;
            continue;
        }
        if (args[i] == "--help") {
            PrintUsage(std::cout);
            return 0;
        }
        std::cerr << "ovitctl: неизвестный параметр " << args[i] << "\n";
        PrintUsage(std::cerr);
        return 2;
    }
    // The size is tested first so that args[i] is not read past the end. A missing command is a
    // mistake with code 2; "help" prints the same text with code 0.
    if (i >= args.size() || args[i] == "help") {
        PrintUsage(i >= args.size() ? std::cerr : std::cout);
        return i >= args.size() ? 2 : 0;
    }
    // The folder is settled before any command runs, because commands take the configuration path
    // from station. Only a folder given with --home replaces the program folder.
    if (station.Home.empty())
        station.Home = platform::ProgramFolder();
    else
        platform::SetProgramFolder(station.Home);  // logs and relative paths follow the station
    station.ConfigPath = platform::JoinPath(station.Home, "config.ini");

    const std::string name = args[i];
    const std::vector<std::string> rest(args.begin() + i + 1, args.end());
    for (const auto& c : ovitctl::Commands()) {
        if (name != c.Name)
            continue;
        // A usage error adds the command's own usage row and returns 2, while other exceptions
        // return 1, so a script can tell a wrong call from failed work.
        try {
            return c.Run(station, rest);
        } catch (const ovitctl::EUsage& e) {
            std::cerr << "ovitctl " << name << ": " << e.what() << "\n  " << c.Usage << "\n";
            return 2;
        } catch (const std::exception& e) {
            std::cerr << "ovitctl " << name << ": " << e.what() << "\n";
            return 1;
        }
    }
    std::cerr << "ovitctl: неизвестная команда " << name << "\n";
    PrintUsage(std::cerr);
    return 2;
}
