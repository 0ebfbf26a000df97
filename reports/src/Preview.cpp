/*
 * Shows a prepared document in a modal dialog, with a toolbar for printing, PDF saving and zoom.
 * The preview widget asks for its pages through a signal, and the handler draws them with
 * RenderPage, the same routine the print and PDF paths use. One printer object serves both the
 * preview and the print button, so its page setup is done before the widget is built. The dialog
 * shares ownership of the document, which therefore lives as long as the window.
 */
#include "reports/Preview.h"

#include <QApplication>

#include <QAction>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

#include "reports/Render.h"
#include "reports/Report.h"

namespace reports {

TReportPreview::TReportPreview(std::shared_ptr<const TPreparedDocument> document, QWidget* parent)
    : QDialog(parent), document_(std::move(document)), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    printer_->setFullPage(true);
    // With no margins the painter's origin is the corner of the sheet, which is where the objects'
    // millimetre positions are measured from.
    printer_->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // A document with no pages has no first page to read a size from, so the printer then keeps
    // its default sheet.
    if (document_->PageCount() > 0) {
        const TPreparedPage& first = document_->Pages().front();
        printer_->setPageSize(QPageSize(QSizeF(first.Width, first.Height), QPageSize::Millimeter));
    }

    view_ = new QPrintPreviewWidget(printer_.get(), this);
    // Each request redraws the whole document. A painter begun on a printer already stands on a
    // page, so newPage goes only between pages: three pages take two calls.
    connect(view_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        QPainter painter(printer);
        for (int index = 0; index < document_->PageCount(); ++index) {
            if (index > 0)
                printer->newPage();
            RenderPage(painter, *document_, index);
        }
    });

    auto* tools = new QToolBar(this);
    QAction* print = tools->addAction(QStringLiteral("Печать"), this, [this] { PrintNow(); });
    print->setObjectName(QStringLiteral("print"));
    tools->addAction(QStringLiteral("Сохранить в PDF..."), this, [this] { SavePdf(); });
    tools->addSeparator();
    tools->addAction(QStringLiteral("По ширине страницы"), view_, &QPrintPreviewWidget::fitToWidth);
    tools->addAction(QStringLiteral("Страница целиком"), view_, &QPrintPreviewWidget::fitInView);
    // The lambda drops the action's checked flag. Connected directly, that flag would be converted
    // to the zoom factor; this way the widget's default step is used, here and for zooming out.
    tools->addAction(QStringLiteral("Крупнее"), view_, [this] { view_->zoomIn(); });
    tools->addAction(QStringLiteral("Мельче"), view_, [this] { view_->zoomOut(); });
    tools->addSeparator();
    tools->addAction(QStringLiteral("Закрыть"), this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tools);
    layout->addWidget(view_, 1);
    resize(900, 1000);
    view_->setZoomMode(QPrintPreviewWidget::FitToWidth);
}

TReportPreview::~TReportPreview() = default;

// Prints at once on the printer set up in the constructor, with no dialog to choose another. A
// failure is shown to the user and also returned.
bool TReportPreview::PrintNow()
{
    std::string error;
    if (PrintDocument(*document_, *printer_, error))
        return true;
    QMessageBox::warning(this, QStringLiteral("Печать"), QString::fromStdString(error));
    return false;
}

void TReportPreview::SavePdf()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить отчет"), QString(),
                                                      QStringLiteral("Документ PDF (*.pdf)"));
    // An empty path means the user cancelled the file dialog.
    if (path.isEmpty())
        return;
    std::string error;
    if (!WritePdf(*document_, path.toStdString(), error))
        QMessageBox::warning(this, QStringLiteral("Сохранение отчета"), QString::fromStdString(error));
}

void ShowPreview(std::shared_ptr<const TPreparedDocument> document, QWidget* parent)
{
    // Owned by the window in front, so a main window that stays on top of
    // other programs cannot hide the preview it is waiting for.
    TReportPreview preview(std::move(document), parent ? parent : QApplication::activeWindow());
    // Blocks until the dialog is closed, so the preview can live on the stack.
    preview.exec();
}

}  // namespace reports
