// ovitctl report: a certificate or the login log written as PDF, without a
// display. The same print module as the program fills the same templates;
// instead of the preview the prepared document goes to the file, and the
// error box becomes a line on stderr.
#include "Commands.h"

#include "app/Settings.h"
#include "app/Vocabulary.h"
#include "journal/DateTexts.h"
#include "journal/JournalPrompts.h"
#include "journal/Users.h"
#include "journal/VU45Proxy.h"
#include "journal/VoktDataBase.h"
#include "platform/Paths.h"
#include "reports/PrintModule.h"
#include "reports/Render.h"

#include <QApplication>

#include <filesystem>
#include <iostream>
#include <memory>

namespace ovitctl {

namespace {

// The journal's questions are answered No: a report never changes it.
class TReportPrompts : public journal::IJournalPrompts {
public:
    bool Confirm(const std::string& question) override {
        std::cerr << question << " Нет\n";
        return false;
    }
    void ShowError(const std::string& text) override {
        std::cerr << text << "\n";
        ++Errors;
    }
    void ShowInfo(const std::string& text) override { std::cerr << text << "\n"; }
    void ProgressStart(uint64_t) override {}
    void ProgressPosition(uint64_t) override {}
    void ProgressText(const std::string&) override {}
    void ProgressEnd() override {}

    int Errors = 0;
};

// A QApplication on the offscreen platform: fonts and the chart need one,
// a display is never needed.
std::unique_ptr<QApplication> OffscreenApplication() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "ovitctl";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
}

journal::TDate DateArg(const CommandLine& cl, size_t i, const char* what) {
    const auto date = journal::ParseShownDate(cl.Word(i, what));
    if (!date)
        throw EUsage("дата не распознана: " + cl.Word(i, what) + " (ожидается ДД.ММ.ГГГГ)");
    return *date;
}

}  // namespace

int CmdReport(const Station& station, const std::vector<std::string>& args) {
    const CommandLine cl(args, {});
    const std::string& kind = cl.Word(0, "full, front, back или logins");
    const auto pdf = cl.Value("pdf");
    const auto png = cl.Value("png");  // page images "<prefix>-<n>.png", for the screens
    if ((!pdf || pdf->empty()) && (!png || png->empty()))
        throw EUsage("не указан файл: --pdf ФАЙЛ или --png ПРЕФИКС");
    int printKind = -1;
    if (kind == "full")
        printKind = reports::pkFull;
    else if (kind == "front")
        printKind = reports::pkFront;
    else if (kind == "back")
        printKind = reports::pkBack;
    else if (kind != "logins")
        throw EUsage("неизвестный вид отчета: " + kind);
    std::optional<int64_t> id;
    journal::TDate first{}, last{};
    if (printKind >= 0) {
        id = app::TryParseInt(cl.Word(1, "номер записи"));
        if (!id)
            throw EUsage("номер записи не распознан: " + cl.Word(1, "номер записи"));
    } else {
        first = DateArg(cl, 1, "первая дата");
        last = DateArg(cl, 2, "последняя дата");
    }

    const auto application = OffscreenApplication();
    app::TVoktSettings settings;
    settings.Load(station.ConfigPath);
    TReportPrompts prompts;
    journal::TVoktDataBase base(settings.JournalDB, settings, prompts);
    base.PressureUnit = settings.PressureUnit;
    // Opening a missing journal would make a new empty one (or bring back
    // the mirror): a report only reads what is there.
    if (!platform::FileExists(base.Path())) {
        std::cerr << "Журнал не найден: " << base.Path() << "\n";
        return 1;
    }
    base.OpenJournal();
    if (!base.IsOpen() || prompts.Errors > 0) {
        std::cerr << "Журнал не открыт: " << base.Path() << "\n";
        return 1;
    }

    reports::TdmPrint print(settings);
    bool failed = false;
    print.SetError([&failed](std::string message) {
        for (std::size_t at = message.find("\r\n"); at != std::string::npos; at = message.find("\r\n", at))
            message.erase(at, 1);  // the error box's line ends, as a terminal wants them
        std::cerr << message << "\n";
        failed = true;
    });
    bool written = false;
    print.SetShow([&](std::shared_ptr<const reports::TPreparedDocument> document) {
        if (failed)
            return;  // a page is missing: no file rather than a short one
        std::string error;
        std::vector<std::string> pages;
        const bool pdfWritten = !pdf || reports::WritePdf(*document, *pdf, error);
        if (!pdfWritten || (png && !reports::WritePngPages(*document, *png, 100, pages, error))) {
            std::error_code ignored;
            if (pdf && pdfWritten)
                std::filesystem::remove(*pdf, ignored);  // all of the report or nothing
            std::cerr << error << "\n";
            failed = true;
            return;
        }
        for (const std::string& page : pages)
            std::cout << page << "\n";
        written = true;
    });

    bool shown = false;
    if (printKind >= 0) {
        journal::TVU45Proxy record(*id);
        record.SetUnit(settings.PressureUnit);
        if (printKind != reports::pkBack) {
            base.LoadDetails(record);
            if (!record.DetailsLoaded) {
                std::cerr << "Запись " << *id << " не найдена.\n";
                return 1;
            }
        }
        shown = print.PrintRecord(&record, printKind);
    } else {
        const auto list = base.ListLogins(journal::ShownDate(first), journal::ShownDate(last));
        if (!list) {
            std::cerr << "Не удалось прочитать журнал входа.\n";
            return 1;
        }
        if (list->FirstDay.empty())
            list->FirstDay = journal::ShownDate(first);
        if (list->LastDay.empty())
            list->LastDay = journal::ShownDate(last);
        shown = print.PrintLogins(*list);
    }
    if (!shown && !failed)
        std::cerr << "В настройках нет раздела печати.\n";
    if (!shown || failed || !written)
        return 1;
    if (pdf)
        std::cout << *pdf << "\n";
    return 0;
}

}  // namespace ovitctl
