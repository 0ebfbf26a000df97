// The Print menu of the journal page: the report and the two sides of the
// certificate of the chosen record, and the print options, each written to
// the print settings at once.
#include "JournalPage.h"

#include "app/Settings.h"
#include "reports/PrintModule.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace desk {
namespace {

// The economy items' samples: the hatch of each mode in red.
QIcon HatchIcon(int tag) {
    QPixmap pixmap(32, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // On the 32 by 16 pixmap this gives a 27 by 11 rectangle at (2, 2). The one-pixel outline adds
    // a pixel each way, so the box covers x 2..29 and y 2..13 and leaves an even two-pixel margin.
    const QRect box = pixmap.rect().adjusted(2, 2, -3, -3);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(box);
    // The hatch brush paints only its lines, so the white box drawn first shows between them. Tag
    // 1 has no hatch and stays plain white.
    if (tag > 1) {
        painter.setBrush(QBrush(Qt::red, JournalHatch(tag)));
        painter.drawRect(box);
    }
    return QIcon(pixmap);
}

// A click (or Enter) on a print option or an economy mode keeps its menu
// open with the item still highlighted: the operator sees the new check and
// sets the next option without walking the menus again.
class TKeepMenuOpen : public QObject {
public:
    using QObject::QObject;

protected:
    // Swallows the release or Enter before QMenu sees it, because QMenu closes itself on either.
    // Everything else returns false and takes the menu's normal course.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu)
            return false;
        QAction* action = nullptr;
        if (event->type() == QEvent::MouseButtonRelease) {
            action = menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                action = menu->activeAction();
        }
        // The report item is not checkable, so it still closes the menu and prints. The economy
        // submenu's own entry is checkable but has a menu, and triggering it here would flip its
        // mark without choosing a mode.
        if (!action || !action->isCheckable() || !action->isEnabled() || action->menu())
            return false;
        action->trigger();
        return true;
    }
};

}  // namespace

// Tags 0 and 1 get no brush, as does a value outside 2..7.
Qt::BrushStyle JournalHatch(int tag) {
    switch (tag) {
    case 2: return Qt::HorPattern;
    case 3: return Qt::VerPattern;
    case 4: return Qt::BDiagPattern;  // forward diagonal: lower left to upper right
    case 5: return Qt::FDiagPattern;
    case 6: return Qt::CrossPattern;
    case 7: return Qt::DiagCrossPattern;
    default: return Qt::NoBrush;
    }
}

QMenu* TJournalPage::CreatePrintMenu(QWidget* parent) {
    miPrint = new QMenu("Печать", parent);
    miPrint->setObjectName("miPrint");
    QMenu* chart = miPrint->addMenu("Печать диаграммы");
    QAction* full = chart->addAction("Единый отчет", this, [this] { PrintRecord(0); });
    full->setObjectName("miFullReport");
    full->setShortcut(QKeySequence("Ctrl+P"));

    QMenu* economy = chart->addMenu("... эконом-режим");
    economy->setObjectName("miEconomMenu");
    chart->setObjectName("miChartMenu");
    auto* keepOpen = new TKeepMenuOpen(chart);
    chart->installEventFilter(keepOpen);
    economy->installEventFilter(keepOpen);
    // The submenu's entry carries a check of its own, so the chart menu shows whether economy is
    // on without opening the submenu.
    miEconom = economy->menuAction();
    miEconom->setCheckable(true);
    // A QActionGroup is exclusive by default: checking one mode unchecks the previous one.
    auto* group = new QActionGroup(economy);
    const char* const modes[] = {"Отключен", "Clear",     "Horizontal", "Vertikal",
                                 "FDiagonal", "bDaigonal", "Cross",      "DIagCross"};
    // The index is the stored mode, the hatch tag and the object name's suffix at once, so
    // reordering the captions changes what saved settings mean.
    for (int tag = 0; tag < 8; ++tag) {
        QAction* item = economy->addAction(modes[tag]);
        item->setObjectName(QString("N7_%1").arg(tag));
        item->setCheckable(true);
        if (tag > 0)
            item->setIcon(HatchIcon(tag));
        group->addAction(item);
        // Listens to triggered, which setChecked does not emit, so LoadPrintMenu can mark the
        // stored mode without writing it back.
        connect(item, &QAction::triggered, this, [this, tag] {
            if (!settings_ || !settings_->PrintSetting)
                return;
            settings_->PrintSetting->SetEconom(tag > 0);
            settings_->PrintSetting->SetEconomMode(tag);
            miEconom->setChecked(tag > 0);
        });
    }
    struct TOption {
        const char* caption;
        bool (app::TVoktPrintSetting::*get)();
        void (app::TVoktPrintSetting::*set)(bool);
    };
    const TOption options[] = {
        {"... печать расхода", &app::TVoktPrintSetting::PrintFlow, &app::TVoktPrintSetting::SetPrintFlow},
        {"... печать давления НМ", &app::TVoktPrintSetting::PrintPressureNM,
         &app::TVoktPrintSetting::SetPrintPressureNM},
        {"... время часы:мин", &app::TVoktPrintSetting::XValuesTime, &app::TVoktPrintSetting::SetXValuesTime},
        {"... печать комментариев", &app::TVoktPrintSetting::PrintComments,
         &app::TVoktPrintSetting::SetPrintComments},
        {"... комментарии на листе", &app::TVoktPrintSetting::PrintCommentsNewPage,
         &app::TVoktPrintSetting::SetPrintCommentsNewPage},
    };
    QAction* comments = nullptr;
    QAction* onNewPage = nullptr;
    for (const TOption& o : options) {
        QAction* item = chart->addAction(o.caption);
        item->setCheckable(true);
        connect(item, &QAction::toggled, this, [this, set = o.set](bool on) {
            if (settings_ && settings_->PrintSetting)
                (settings_->PrintSetting.get()->*set)(on);
        });
        printOptions_.push_back({item, o.get});
        // Trails one item behind, so after the loop the two pointers hold the last two options.
        // The comments option and its new-page option must stay last, in this order.
        comments = onNewPage;
        onNewPage = item;
    }
    // Comments on a page of their own only mean something when comments print.
    connect(comments, &QAction::toggled, onNewPage, &QAction::setEnabled);

    miPrint->addAction("Верх Справки о тормозах", this, [this] { PrintRecord(1); })->setObjectName("N3");
    miPrint->addAction("Оборот Справки о тормозах", this, [this] { PrintRecord(2); })->setObjectName("N4");
    miPrint->setEnabled(false);
    LoadPrintMenu();
    return miPrint;
}

// Copies the print settings into the menu; does nothing until both the menu and the settings
// exist.
void TJournalPage::LoadPrintMenu() {
    if (!miPrint || !settings_ || !settings_->PrintSetting)
        return;
    app::TVoktPrintSetting& print = *settings_->PrintSetting;
    for (const TPrintOption& o : printOptions_) {
        // The options write on toggled, so without the blocker loading would store each changed
        // value again.
        const QSignalBlocker quiet(o.Item);
        o.Item->setChecked((print.*o.Get)());
    }
    // The blocked toggled signal also skipped the link between the last two options, so the
    // enabled state is set by hand.
    printOptions_.back().Item->setEnabled(printOptions_[printOptions_.size() - 2].Item->isChecked());
    miEconom->setChecked(print.Econom());
    // The search descends through the submenus. A stored mode outside 0..7 finds no item and
    // leaves the marks alone.
    if (auto* item = miPrint->findChild<QAction*>(QString("N7_%1").arg(print.EconomMode())))
        item->setChecked(true);
}

void TJournalPage::AllowPrint(bool on) {
    if (miPrint)
        miPrint->setEnabled(on && HasDates());
}

// Kinds 0 and 1 need a chosen record; kind 2 prints without one and passes null even when a record
// is chosen.
void TJournalPage::PrintRecord(int kind) {
    if (!settings_)
        return;
    journal::TVU45Proxy* record = SelectedRecord();
    if (kind != 2 && !record)
        return;
    // Made on the first print and kept for the later ones.
    if (!printer_)
        printer_ = std::make_unique<reports::TdmPrint>(*settings_);
    printer_->PrintRecord(kind == 2 ? nullptr : record, kind);
}

}  // namespace desk
