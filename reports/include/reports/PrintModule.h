#pragma once
// The print module: the VU-45 certificate of one record (full report with
// the pressure chart, the front and the back of the printed form) and the
// log of logins. It fills the templates named by the print settings through
// five datasets and hands each prepared document to a sink: the preview in
// the program, a PDF file in ovitctl and the tests.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "reports/PrintValues.h"
#include "reports/Report.h"

namespace app { class TVoktSettings; }
namespace journal {
class TVU45Proxy;
class TMonitorList;
}

namespace reports {

enum TPrintKind : int { pkFull = 0, pkFront = 1, pkBack = 2 };

class TdmPrint {
public:
    using TShow = std::function<void(std::shared_ptr<const TPreparedDocument> document)>;
    using TError = std::function<void(const std::string& message)>;

    // The settings are borrowed for the module's life. By default documents
    // go to the preview and errors to an error box.
    explicit TdmPrint(app::TVoktSettings& settings);
    ~TdmPrint();

    void SetShow(TShow show) { show_ = std::move(show); }
    void SetError(TError error) { error_ = std::move(error); }

    // Kind 0 the full report, 1 the front, 2 the back (needs no record).
    // False when nothing was shown (no print settings, a template missing).
    bool PrintRecord(const journal::TVU45Proxy* record, int kind);
    bool PrintLogins(const journal::TMonitorList& list);

    // The template at `relativePath` under the program folder; the error box
    // and nothing when the file is missing or does not parse.
    std::optional<TTemplate> LoadTemplate(const std::string& relativePath);

    // "Не найден файл отчета!..." for a full path.
    static std::string MissingTemplateText(const std::string& fullPath);

    // The datasets as the engine sees them (tests ask them directly).
    TDataset& RecordSet() { return record_; }
    TDataset& TableSet() { return table_; }
    TDataset& CommentsSet() { return comments_; }
    TDataset& MonitoringSet() { return monitoring_; }
    TDataset& MonitoringHeaderSet() { return monitoringHeader_; }
    TRecordPrint& Values() { return values_; }
    void Borrow(const journal::TVU45Proxy* record);

private:
    bool PrintFull(const journal::TVU45Proxy& record);
    bool PrintForm(const std::string& path, bool withData);
    void AddDatasets(TReport& report);
    void Show(std::shared_ptr<const TPreparedDocument> document);

    app::TVoktSettings& settings_;
    TShow show_;
    TError error_;
    TRecordPrint values_;
    const journal::TMonitorList* logins_ = nullptr;
    TDataset record_, table_, comments_, monitoring_, monitoringHeader_;
};

}  // namespace reports
