// The print module: which template for which print, the chart pages of the
// full report, and the datasets the templates read.
#include "reports/PrintModule.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <algorithm>
#include <filesystem>

#include "PrintChart.h"
#include "app/Settings.h"
#include "journal/Users.h"
#include "journal/VU45Proxy.h"
#include "platform/Paths.h"
#include "reports/Preview.h"
#include "ui/MessageBox.h"

namespace reports {

namespace {

// The field list matters as much as the name: a field that is not in it prints empty, and Value is
// not called for it.
TDataset MakeDataset(const char* name, const std::vector<std::string>& fields)
{
    TDataset dataset;
    dataset.Name = name;
    dataset.Fields = fields;
    return dataset;
}

// The start of work as a clock time for the chart's axis; invalid when the
// record's time does not read.
QDateTime WorkStart(const journal::TVU45Proxy& record)
{
    // Tries the time with seconds first, then without: "08:15" fails the first format and is read
    // by the second.
    const QString timeText = QString::fromStdString(record.FieldText("TimeBeginWork"));
    QTime time = QTime::fromString(timeText, QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(timeText, QStringLiteral("HH:mm"));
    if (!time.isValid())
        return {};
    QDate date = QDate::fromString(QString::fromStdString(record.FieldText("DateBeginWork")), QStringLiteral("dd.MM.yyyy"));
    // A date that does not read must not cost the axis its clock times, so a fixed day stands in
    // for it.
    if (!date.isValid())
        date = QDate(2000, 1, 1);
    return QDateTime(date, time);
}

}  // namespace

// Wires each dataset to a function that looks its values up at the moment a template asks for
// them. The functions hold this object's address, so the module must stay where it was built for
// as long as they are used.
TdmPrint::TdmPrint(app::TVoktSettings& settings)
    : settings_(settings),
      record_(MakeDataset(kRecordSet, RecordFields())),
      table_(MakeDataset(kTableSet, TableFields())),
      comments_(MakeDataset(kCommentsSet, CommentFields())),
      monitoring_(MakeDataset(kMonitoringSet, MonitoringFields())),
      monitoringHeader_(MakeDataset(kMonitoringHeaderSet, MonitoringHeaderFields()))
{
    record_.RowCount = 1;
    monitoringHeader_.RowCount = 1;
    record_.Value = [this](const std::string& field) { return values_.RecordValue(field); };
    // The row is read from the dataset at each call, so moving RecNo is enough to reach another
    // row.
    table_.Value = [this](const std::string& field) { return values_.TableValue(table_.RecNo, field); };
    comments_.Value = [this](const std::string& field) {
        // Deleted comments are already left out of this list, so RecNo counts the remaining ones
        // and not positions in the record.
        const std::vector<std::string> texts = values_.CommentTexts();
        const bool inRange = comments_.RecNo >= 0 && std::size_t(comments_.RecNo) < texts.size();
        return field == "Comment" && inRange ? texts[std::size_t(comments_.RecNo)] : std::string();
    };
    monitoring_.Value = [this](const std::string& field) {
        // The list is set only while PrintLogins prepares its report; at other times these fields
        // are empty.
        return logins_ ? MonitoringValue(*logins_, monitoring_.RecNo, field) : std::string();
    };
    monitoringHeader_.Value = [this](const std::string& field) {
        return logins_ ? MonitoringHeaderValue(*logins_, field) : std::string();
    };
    show_ = [](std::shared_ptr<const TPreparedDocument> document) { ShowPreview(std::move(document)); };
    error_ = [](const std::string& message) { ui::ErrorBox(QString::fromStdString(message)); };
}

TdmPrint::~TdmPrint() = default;

std::string TdmPrint::MissingTemplateText(const std::string& fullPath)
{
    return "Не найден файл отчета!\r\nИмя Файла: " + fullPath + "\r\n" + "Проверьте настройки программы.";
}

// Each failure is reported here before nullopt is returned, so callers only have to stop or go on
// without the page.
std::optional<TTemplate> TdmPrint::LoadTemplate(const std::string& relativePath)
{
    const std::string full = platform::ResolvePath(relativePath);
    std::error_code ec;
    // The error code overload keeps an unreadable path from throwing; it simply counts as not
    // found. An empty setting is tested separately, and its message names the program folder.
    if (relativePath.empty() || !std::filesystem::is_regular_file(full, ec)) {
        error_(MissingTemplateText(relativePath.empty() ? platform::ProgramFolder() + "/" : full));
        return std::nullopt;
    }
    try {
        return LoadTemplateFile(full);
    } catch (const TTemplateError& error) {
        error_(error.what());
        return std::nullopt;
    }
}

// Points the shared values at a record and copies in the settings the templates need. The record
// may be null. Row counts come last, because they are worked out from the axis, the record and the
// comment switches set above them.
void TdmPrint::Borrow(const journal::TVU45Proxy* record)
{
    values_.Record = record;
    values_.PressAxis = settings_.PressAxis;
    // One page is the right answer for the single forms; PrintFull replaces both numbers.
    values_.Page = 1;
    values_.PageCount = 1;
    app::TVoktPrintSetting* print = settings_.PrintSetting.get();
    values_.PrintComments = print && print->PrintComments();
    values_.PrintCommentsNewPage = print && print->PrintCommentsNewPage();
    table_.RowCount = values_.TableRows();
    // With comments switched off the dataset has no rows, even if the record has comments.
    const bool comments = record && values_.PrintComments && !values_.CommentTexts().empty();
    comments_.RowCount = comments ? static_cast<int>(values_.CommentTexts().size()) : 0;
}

// The report is given pointers to members of this module, so the module has to outlive it.
void TdmPrint::AddDatasets(TReport& report)
{
    for (TDataset* dataset : {&record_, &table_, &comments_, &monitoring_, &monitoringHeader_})
        report.AddDataset(dataset);
}

void TdmPrint::Show(std::shared_ptr<const TPreparedDocument> document)
{
    if (show_)
        show_(std::move(document));
}

// Returns false when there are no print settings, the kind is unknown, a needed record is null or
// the main template does not load. The back form alone can be printed without a record, since it
// takes no data.
bool TdmPrint::PrintRecord(const journal::TVU45Proxy* record, int kind)
{
    if (!settings_.PrintSetting)
        return false;
    struct TRelease {
        TdmPrint* Module;
        // A destructor clears the pointer on each way out, exceptions included, so no dataset
        // reads a record its owner may have freed.
        ~TRelease() { Module->values_.Record = nullptr; }  // the record is only borrowed
    } release{this};
    Borrow(record);
    app::TVoktPrintSetting& print = *settings_.PrintSetting;
    if (kind == pkFull)
        return record && PrintFull(*record);
    if (kind == pkFront)
        return record && PrintForm(print.VU45FrontPath(), true);
    if (kind == pkBack)
        return PrintForm(print.VU45BackPath(), false);
    return false;
}

// Without data the datasets are not attached at all, so dataset fields in the template print
// empty.
bool TdmPrint::PrintForm(const std::string& path, bool withData)
{
    std::optional<TTemplate> form = LoadTemplate(path);
    if (!form)
        return false;
    TReport report(std::move(*form));
    if (withData)
        AddDatasets(report);
    auto document = std::make_shared<TPreparedDocument>();
    report.Prepare(*document);
    Show(std::move(document));
    return true;
}

bool TdmPrint::PrintFull(const journal::TVU45Proxy& record)
{
    app::TVoktPrintSetting& print = *settings_.PrintSetting;
    // Comments go either into the first page's template or onto a page of their own, and this
    // choice decides which template opens the report.
    const bool commentsOnFirst = values_.PrintComments && !values_.PrintCommentsNewPage;
    std::optional<TTemplate> first = LoadTemplate(commentsOnFirst ? print.FullReportAndCommentsPath()
                                                                  : print.FullReportPath());
    if (!first)
        return false;

    TChartStyle style;
    style.PrintFlow = print.PrintFlow();
    style.PrintPressureNM = print.PrintPressureNM();
    style.Econom = print.Econom();
    style.EconomMode = print.EconomMode();
    // Otherwise Start stays invalid and the axis counts minutes. WorkStart can also return an
    // invalid time, with the same result.
    if (print.XValuesTime())
        style.Start = WorkStart(record);
    auto chart = std::make_shared<TPrintChart>(record, settings_, style);
    const bool commentsPage = values_.PrintComments && values_.PrintCommentsNewPage && !values_.CommentTexts().empty();
    // For example, a delimiter of 10 and a last sample at minute 45 give three chart pages, and a
    // comments page makes the count four.
    const TPagePlan plan = PlanPages(print.TimeDelimeter(), !chart->Samples().empty(), chart->LastMinute(), commentsPage);
    // Has to be set before the first Prepare, as the templates can read PageCount from the
    // record's dataset on the first page too.
    values_.PageCount = plan.PageCount;
    const std::vector<TStrip> strips = chart->Plan(plan);

    auto document = std::make_shared<TPreparedDocument>();
    TReport firstPage(std::move(*first));
    AddDatasets(firstPage);
    if (!plan.HasChart || plan.PageCount == 1)
        firstPage.SetVisible("Memo161", false);
    // A plan with a chart has at least one strip, so front() is valid here.
    if (plan.HasChart)
        firstPage.SetPicture("Picture1", TPrintChart::Drawing(chart, strips.front()));
    else
        firstPage.SetVisible("Picture1", false);
    values_.Page = 1;
    firstPage.Prepare(*document);

    for (int page = 2; page <= plan.ChartPages(); ++page) {
        // The template is loaded again for each page because the report takes it over by move.
        std::optional<TTemplate> continuation = LoadTemplate(print.GraphReportPath());
        if (!continuation)
            break;  // the chart pages end here; what is prepared is still shown
        TReport report(std::move(*continuation));
        AddDatasets(report);
        for (int k = 1; k <= 3; ++k) {
            const std::string view = "Picture" + std::to_string(k);
            // The search can fail: strips stop once the points run out. With a step of 10 and the
            // last point at minute 45, page 3 gets only its first strip, and the other two
            // pictures are hidden.
            auto strip = std::find_if(strips.begin(), strips.end(),
                                      [&](const TStrip& s) { return s.Page == page && s.Index == k; });
            report.SetVisible(view, strip != strips.end());
            if (strip != strips.end())
                report.SetPicture(view, TPrintChart::Drawing(chart, *strip));
        }
        // The values are shared by all the reports, so the page number must be changed before this
        // page is prepared.
        values_.Page = page;
        report.Prepare(*document);
    }

    if (commentsPage) {
        // If this template does not load, the chart pages are still shown.
        if (std::optional<TTemplate> comments = LoadTemplate(print.CommentsReportPath())) {
            TReport report(std::move(*comments));
            AddDatasets(report);
            values_.Page = plan.PageCount;
            report.Prepare(*document);
        }
    }
    Show(std::move(document));
    return true;
}

// Prints the login list, which is borrowed for the preparation only and must stay unchanged until
// that ends.
bool TdmPrint::PrintLogins(const journal::TMonitorList& list)
{
    if (!settings_.PrintSetting)
        return false;
    std::optional<TTemplate> log = LoadTemplate(settings_.PrintSetting->UsersMonitoringPath());
    if (!log)
        return false;
    logins_ = &list;
    monitoring_.RowCount = list.Count();
    TReport report(std::move(*log));
    AddDatasets(report);
    auto document = std::make_shared<TPreparedDocument>();
    report.Prepare(*document);
    // Cleared before the preview opens, which can stay up for long: drawing the document must not
    // depend on the monitoring datasets.
    logins_ = nullptr;
    Show(std::move(document));
    return true;
}

}  // namespace reports
