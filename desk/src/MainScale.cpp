// The main window follows its size: the fonts of the button grid, the
// status bar and the tabs grow with the window, the status panels widen, and
// the shown direction is told the new factors.
#include "desk/MainWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabBar>
#include <QTabWidget>

#include "DirectionView.h"
#include "ui/LayoutScaler.h"

namespace desk {

void TfrmMain::SaveLayout() {
    designFonts_.clear();
    std::vector<QWidget*> widgets(cells_.begin(), cells_.end());
    widgets.insert(widgets.end(), {sbSaveMeas, btnZerro, Button1, pcDirections->tabBar()});
    widgets.insert(widgets.end(), panels_.begin(), panels_.end());
    for (QWidget* w : widgets) {
        const bool seen = std::any_of(designFonts_.begin(), designFonts_.end(),
                                      [w](const TDesignFont& f) { return f.Widget == w; });
        const int tag = ui::Tag(w);
        if (seen || tag == ui::TagNotScaled || tag == ui::TagKeepFont || w->font().pointSizeF() <= 0)
            continue;
        designFonts_.push_back({w, w->font().pointSizeF()});
    }
    resizeEnabled_ = true;
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    ScaleControls();
}

void TfrmMain::ScaleControls() {
    if (!resizeEnabled_ || closing_ || isMinimized())
        return;
    const TScale now = ClientScale(width(), height());
    if (!ScaleChanged(scale_, now))
        return;
    scale_ = now;
    // New fonts lay the window out again: no rescale inside a rescale.
    resizeEnabled_ = false;
    const double factor = FontFactor(now);
    for (const TDesignFont& f : designFonts_) {
        if (!f.Widget)
            continue;
        QFont font = f.Widget->font();
        font.setPointSize(ScaledFontSize(f.PointSize, factor));
        f.Widget->setFont(font);
    }
    for (QPushButton* b : pnlControls->findChildren<QPushButton*>())
        b->setMinimumHeight(ScaledLength(DesignButtonHeight, now.Ky));
    for (size_t i = 1; i < panels_.size(); ++i)
        panels_[i]->setFixedWidth(ScaledPanelWidth(PanelWidths[i], now.Kx));
    if (TDirectionView* d = SelectedDirection())
        d->Scale(now.Ky, now.Kx);
    Tick();
    resizeEnabled_ = true;
}

}  // namespace desk
