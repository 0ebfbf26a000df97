#pragma once
// The report preview: the pages at page width, zoom, printing straight to
// the chosen printer (no printer dialog) and saving as PDF. The pages cannot
// be edited here.
#include <QDialog>
#include <memory>

class QPrinter;
class QPrintPreviewWidget;

namespace reports {

class TPreparedDocument;

class TReportPreview : public QDialog {
    Q_OBJECT
public:
    // The document is shared: the preview may outlive the caller's copy.
    TReportPreview(std::shared_ptr<const TPreparedDocument> document, QWidget* parent = nullptr);
    ~TReportPreview() override;

    QPrintPreviewWidget* View() const { return view_; }
    QPrinter& Printer() { return *printer_; }

    // Prints every page on the preview's printer; false with a message box
    // when it cannot.
    bool PrintNow();

private:
    void SavePdf();

    std::shared_ptr<const TPreparedDocument> document_;
    std::unique_ptr<QPrinter> printer_;
    QPrintPreviewWidget* view_ = nullptr;
};

// Shows the document modally; returns when the operator closes it.
void ShowPreview(std::shared_ptr<const TPreparedDocument> document, QWidget* parent = nullptr);

}  // namespace reports
