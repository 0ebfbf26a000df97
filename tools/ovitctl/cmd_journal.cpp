// ovitctl journal: the station's journal from the command line. Questions
// the journal asks while opening are answered No unless --yes is given;
// the command's own confirmation (moving to the archive) is the command.
#include "Commands.h"

#include "journal/DateTexts.h"
#include "journal/Exceptions.h"
#include "journal/JournalMaintenance.h"
#include "journal/JournalPrompts.h"
#include "journal/VoktDataBase.h"

#include "oldjournal/OldJournalExport.h"
#include "oldjournal/OldJournalImport.h"

#include "app/Settings.h"
#include "app/Vocabulary.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>

namespace ovitctl {

namespace {

// Answers the journal's prompts without waiting for input. Questions and errors go to stderr,
// which keeps them out of redirected results; progress calls are ignored, and the long conversions
// report through PercentProgress instead.
class TConsolePrompts : public journal::IJournalPrompts {
public:
    // One answer for every question. OpenSession sets it twice: from --yes before the journal is
    // opened, then to Yes for the command itself.
    bool Answer = false;

    bool Confirm(const std::string& question) override {
        std::cerr << question << " " << (Answer ? "Да" : "Нет") << "\n";
        return Answer;
    }
    void ShowError(const std::string& text) override {
        std::cerr << text << "\n";
        ++Errors;
    }
    void ShowInfo(const std::string& text) override { std::cout << text << "\n"; }
    void ProgressStart(uint64_t) override {}
    void ProgressPosition(uint64_t) override {}
    void ProgressText(const std::string&) override {}
    void ProgressEnd() override {}

    // Errors shown since the session began, including those from opening. It is not reset, and
    // Archive and Restore derive their exit code from it.
    int Errors = 0;
};

// Journal is declared last so that it is destroyed first, while the Settings and Prompts it was
// constructed with still exist.
struct TSession {
    app::TVoktSettings Settings;
    TConsolePrompts Prompts;
    std::unique_ptr<journal::TVoktDataBase> Journal;
};

// The session is built on the heap because the journal is given references to its sibling members;
// returning the pointer leaves their addresses unchanged. The settings are loaded first, since
// they supply the journal's path and pressure unit.
std::unique_ptr<TSession> OpenSession(const Station& station, bool yes) {
    auto s = std::make_unique<TSession>();
    s->Settings.Load(station.ConfigPath);
    s->Prompts.Answer = yes;
    s->Journal = std::make_unique<journal::TVoktDataBase>(s->Settings.JournalDB, s->Settings, s->Prompts);
    s->Journal->PressureUnit = s->Settings.PressureUnit;
    s->Journal->OpenJournal();
    // Has to follow OpenJournal. Set earlier, it would approve the opening questions without
    // --yes; left out, a later confirmation would be refused whenever --yes is absent.
    s->Prompts.Answer = true;
    return s;
}

// Index 0 is the journal command's own name, so its first date is word 1. A missing word and an
// unreadable date both end as EUsage.
journal::TDate DateArg(const CommandLine& cl, size_t i, const char* what) {
    const auto date = journal::ParseShownDate(cl.Word(i, what));
    if (!date)
        throw EUsage("дата не распознана: " + cl.Word(i, what) + " (ожидается ДД.ММ.ГГГГ)");
    return *date;
}

// The journal was already opened by OpenSession; this reports the outcome.
int Open(TSession& s) {
    std::cout << "Журнал: " << s.Journal->Path() << "\nВерсия схемы: " << s.Journal->SchemaVersion()
              << "\nРезервная копия: " << (s.Journal->MirrorActive() ? "включена" : "выключена") << "\n";
    return 0;
}

// A failed read and an empty journal are told apart: the first gives an error and exit code 1, the
// second prints nothing and returns 0.
int Dates(TSession& s) {
    const auto dates = s.Journal->ListDates();
    if (!dates) {
        std::cerr << "Не удалось прочитать даты журнала.\n";
        return 1;
    }
    for (const std::string& d : *dates)
        std::cout << d << "\n";
    return 0;
}

// The date goes through DateArg and back through ShownDate, so the journal is queried with the
// standard text form, not with what was typed. The first column printed is the record number that
// "show" accepts.
int List(TSession& s, const CommandLine& cl) {
    const journal::TDate date = DateArg(cl, 1, "дата");
    const auto list = s.Journal->ListRecords(journal::ShownDate(date));
    if (!list) {
        std::cerr << "Не удалось прочитать записи журнала.\n";
        return 1;
    }
    for (int i = 0; i < list->Count(); ++i) {
        const journal::TVU45Proxy& r = *list->Item(i);
        std::cout << r.ID << "\t" << r.FieldText("TimeBeginWork") << "-" << r.FieldText("TimeEndWork") << "\t"
                  << "поезд " << r.FieldText("TrainNumber") << "\tпуть " << r.FieldText("Way") << "\tосей "
                  << r.FieldText("AllOs") << "\t" << r.FieldText("OperatorName") << "\n";
    }
    return 0;
}

int Show(TSession& s, const CommandLine& cl) {
    const auto id = app::TryParseInt(cl.Word(1, "номер записи"));
    if (!id)
        throw EUsage("номер записи не распознан: " + cl.Word(1, "номер записи"));
    // The proxy starts with nothing but its number, and LoadDetails fills in the rest.
    // DetailsLoaded is the sign of success, so it is checked before any field or table is read.
    journal::TVU45Proxy r(*id);
    s.Journal->LoadDetails(r);
    if (!r.DetailsLoaded) {
        std::cerr << "Запись " << *id << " не найдена.\n";
        return 1;
    }
    for (int i = 0; i < r.FieldCount(); ++i) {
        const journal::TField f = r.GetField(i);
        std::cout << f.Name << ": " << r.FieldText(f.Name) << "\n";
    }
    std::cout << "Таблица нажатий (" << r.TableRowCount() << "):\n";
    for (int i = 0; i < r.TableRowCount(); ++i)
        std::cout << "  " << r.TableRow(i)->PressOs << "\t" << r.TableRow(i)->EnterOs << "\t"
                  << r.TableRow(i)->PressBlock << "\n";
    std::cout << "Замечания (" << r.Comments.Count() << "):\n";
    for (int i = 0; i < r.Comments.Count(); ++i)
        std::cout << "  " << r.Comments.Item(i)->Text << "\n";
    std::cout << "Точек записи: " << r.SampleCount() << "\nТочек головного блока: " << r.BlockSeries(0)->size()
              << "\nТочек хвостового блока: " << r.BlockSeries(1)->size() << "\n";
    return 0;
}

int Archive(TSession& s, const CommandLine& cl) {
    // Both dates are parsed before MoveToArchive is entered, so a bad one ends the command with no
    // record moved.
    const auto result = journal::MoveToArchive(*s.Journal, DateArg(cl, 1, "первая дата"), DateArg(cl, 2, "последняя дата"));
    // Failures are recognised by the messages shown through the prompts; the count of moved
    // records is then not printed.
    if (s.Prompts.Errors > 0)
        return 1;
    std::cout << "Перенесено в архив: " << result.Moved << "\n";
    return 0;
}

// Accepts any number of separate days, not a first and last date as Archive does. All of them are
// parsed before the archive is touched, so one bad date restores nothing.
int Restore(TSession& s, const CommandLine& cl) {
    std::vector<std::string> days;
    for (size_t i = 1; i < cl.Positional().size(); ++i)
        days.push_back(journal::ShownDate(DateArg(cl, i, "дата")));
    // Called for its exception alone: with no days given there is no word 1, so Word throws the
    // usage error.
    if (days.empty())
        cl.Word(1, "дата");
    const auto result = journal::RestoreFromArchive(*s.Journal, days);
    if (s.Prompts.Errors > 0)
        return 1;
    std::cout << "Восстановлено из архива: " << result.Moved << "\n";
    return 0;
}

int Backup(TSession& s, const CommandLine& cl) {
    const std::string& state = cl.Word(1, "on или off");
    if (state != "on" && state != "off")
        throw EUsage("ожидается on или off: " + state);
    // SwitchBackUp returns the state that really resulted, which may differ from the one
    // requested. That state is printed, and the exit code is 0 when the two agree: asking for "on"
    // and ending up off gives 1.
    const bool on = journal::SwitchBackUp(*s.Journal, state == "on");
    std::cout << "Резервная копия: " << (on ? "включена" : "выключена") << "\n";
    return (state == "on") == on ? 0 : 1;
}

int Users(TSession& s) {
    const auto users = s.Journal->ListUsers();
    for (int i = 0; i < users->Count(); ++i) {
        const journal::TUser& u = *users->Item(i);
        std::cout << u.UserID << "\t" << u.ShortName() << "\t" << u.Login << "\t" << u.LK << "\n";
    }
    return 0;
}

// Both ends of the period are required and are parsed before the query; as in List, the journal
// receives them in their standard text form.
int Logins(TSession& s, const CommandLine& cl) {
    const journal::TDate first = DateArg(cl, 1, "первая дата");
    const journal::TDate last = DateArg(cl, 2, "последняя дата");
    const auto list = s.Journal->ListLogins(journal::ShownDate(first), journal::ShownDate(last));
    for (int i = 0; i < list->Count(); ++i) {
        const journal::TUserMonitor& m = *list->Item(i);
        std::cout << m.User->ShortName() << "\t" << m.LogInText() << "\t" << m.LogOutText() << "\t" << m.WorkTime()
                  << "\n";
    }
    return 0;
}

// "Обработка данных... 40%" on stderr at each whole percent, so a long
// conversion shows it is alive without flooding a log.
std::function<void(int, int)> PercentProgress() {
    // The last percentage lives inside the closure, so each PercentProgress call starts afresh.
    // Starting from -1 lets 0% be printed as well.
    return [last = -1](int done, int total) mutable {
        // The product is widened to 64 bits because done * 100 would overflow an int from about
        // 21.5 million rows. The division rounds down: of 200 rows, the first still shows 0% and
        // the second 1%. An empty table counts as 100%, which avoids dividing by zero.
        const int percent = total > 0 ? int(int64_t(done) * 100 / total) : 100;
        if (percent == last)
            return;
        last = percent;
        std::cerr << "Обработка данных... " << percent << "% (" << done << " из " << total << ")\n";
    };
}

// Rows and records are counted from 1 for the operator; -1 is the whole table.
std::string Where(int row, const std::string& column, const char* rowWord) {
    // Row 4 with column "Way" and the word "Запись" becomes "Запись 5, столбец Way"; an empty
    // column name drops the second part.
    std::string where = row >= 0 ? std::string(rowWord) + " " + std::to_string(row + 1) : "таблица";
    return column.empty() ? where : where + ", столбец " + column;
}

int Export(TSession& s, const CommandLine& cl) {
    const std::string& file = cl.Word(1, "файл .mdb");
    std::optional<std::pair<journal::TDate, journal::TDate>> period;
    // The period is optional but not half of it: once a first date follows the file name, DateArg
    // demands the last one too. With no dates the optional stays empty.
    if (cl.Positional().size() > 2)
        period = std::pair{DateArg(cl, 2, "первая дата"), DateArg(cl, 3, "последняя дата")};
    const auto report = oldjournal::ExportOldJournal(*s.Journal, file, period, PercentProgress());
    std::cout << "Экспортировано записей: " << report.Exported << "\n";
    if (report.Losses.DeletedSkipped > 0)
        std::cout << "Удалённые записи не экспортированы: " << report.Losses.DeletedSkipped << "\n";
    if (!report.Losses.PerField.empty()) {
        std::cout << "Не поместилось в формат Access (значений по полям):\n";
        for (const auto& [field, count] : report.Losses.PerField)
            std::cout << "  " << field << ": " << count << "\n";
    }
    for (const auto& p : report.Problems)
        std::cerr << Where(p.Row, p.Column, "Запись") << ": " << p.Text << "\n";
    // Skipped deleted records, values that did not fit and per-record problems are reported above
    // but do not change the exit code.
    return 0;
}

// Problems from reading the file and from converting its rows arrive in separate lists, and the
// difference matters at the end: a read problem makes the exit code 1, while a conversion problem
// by itself is just printed. Rows already in the journal are counted apart and do not count as
// failures.
int Import(TSession& s, const std::string& file) {
    const auto report = oldjournal::ImportOldJournal(*s.Journal, file, PercentProgress());
    for (const auto& p : report.ReadProblems)
        std::cerr << Where(p.Row, p.Column, "Строка") << ": " << p.Text << "\n";
    for (const auto& p : report.ConvertProblems)
        std::cerr << Where(p.Row, p.Column, "Строка") << ": " << p.Text << "\n";
    std::cout << "Строк в файле: " << report.Rows << "\nИмпортировано записей: " << report.Imported
              << "\nУже были в журнале, пропущено: " << report.SkippedExisting << "\n";
    if (report.SkippedDamaged > 0)
        std::cout << "Повреждённые строки не импортированы: " << report.SkippedDamaged << "\n";
    if (report.NotSaved > 0)
        std::cout << "Не удалось сохранить: " << report.NotSaved << "\n";
    // What was read is in the journal; a damaged file or a lost row still fails the command.
    return report.ReadProblems.empty() && report.NotSaved == 0 ? 0 : 1;
}

}  // namespace

// Checks the command name first, then opens the journal, then dispatches. Most arguments are
// parsed inside the handlers, after opening, so a mistyped date is reported once the journal is
// already open.
int CmdJournal(const Station& station, const std::vector<std::string>& args) {
    const CommandLine cl(args, {"yes"});
    const std::string& command = cl.Word(0, "команда журнала");
    // Must stay in step with the dispatch below: a name added here without its own branch would
    // fall through to Logins.
    static const char* const known[] = {"open", "dates", "list", "show", "count", "vacuum",
                                        "archive", "restore", "backup", "users", "logins",
                                        "export", "import"};
    if (std::find(std::begin(known), std::end(known), command) == std::end(known))
        throw EUsage("неизвестная команда журнала: " + command);
    // A missing old file is named before the journal is opened, so nothing is created for it.
    if (command == "import" && !std::filesystem::is_regular_file(cl.Word(1, "файл .mdb"))) {
        std::cerr << "Файл " << cl.Word(1, "файл .mdb") << " не найден\n";
        return 1;
    }
    // Declared outside the try block so that the session outlives it. The handlers run outside as
    // well, which lets their EUsage reach the caller instead of being printed here as an opening
    // failure.
    std::unique_ptr<TSession> s;
    try {
        s = OpenSession(station, cl.Has("yes"));
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    if (command == "open")
        return Open(*s);
    if (command == "dates")
        return Dates(*s);
    if (command == "list")
        return List(*s, cl);
    if (command == "show")
        return Show(*s, cl);
    if (command == "count") {
        std::cout << s->Journal->CountRecords() << "\n";
        return 0;
    }
    if (command == "vacuum") {
        journal::CompactJournal(*s->Journal);
        return 0;
    }
    if (command == "archive")
        return Archive(*s, cl);
    if (command == "restore")
        return Restore(*s, cl);
    if (command == "backup")
        return Backup(*s, cl);
    if (command == "users")
        return Users(*s);
    if (command == "export")
        return Export(*s, cl);
    if (command == "import")
        return Import(*s, cl.Word(1, "файл .mdb"));
    // "logins" is the one known name without a test of its own, so it is what remains at this
    // point.
    return Logins(*s, cl);
}

}  // namespace ovitctl
