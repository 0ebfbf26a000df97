/*
 * Asks the operator for a track number in a modal dialog. ChooseTrack fills the list and runs the
 * dialog; after it returns, the caller reads ChosenTrack. The Apply button follows the list's
 * selection, so the dialog cannot be accepted through it without a track.
 */
#include "ui/NewTrain.h"

#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "DialogParts.h"
#include "dialogcore/TrackChoice.h"

namespace ui {

TfrmNewTrain::TfrmNewTrain(const app::TVoktSettings& settings, QWidget* parent)
    : TScaledDialog(parent), settings_(settings)
{
    setObjectName("frmNewTrain");
    setWindowTitle("Предъявление состава");
    // No close, minimise or maximise box: the operator answers or cancels.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    ComboWay = new QComboBox(this);
    ComboWay->setObjectName("ComboWay");
    ComboWay->setToolTip("Укажите номер пути");
    ComboWay->setGeometry(16, 36, 288, 26);
    AddLabel(this, "Укажите номер пути", ComboWay, QRect(16, 12, 288, 20));

    btnApply = AddButton(this, "btnApply", "Принять", QRect(104, 82, 96, 28));
    btnApply->setDefault(true);
    btnApply->setEnabled(false);
    btnCancel = AddButton(this, "btnCancel", "Отмена", QRect(208, 82, 96, 28));
    connect(btnApply, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Index -1 means nothing is selected, which switches Apply off again.
    connect(ComboWay, &QComboBox::currentIndexChanged, this,
            [this](int index) { btnApply->setEnabled(index >= 0); });

    // Must stay last: it records the geometry of the children present now, and a widget added
    // later would not be scaled.
    RememberDesign(320, 124);
}

void TfrmNewTrain::Fill(int direction, const std::vector<int>& candidates)
{
    ComboWay->clear();
    for (const dialogcore::TTrackItem& item : dialogcore::TrackItems(settings_, direction, candidates))
        ComboWay->addItem(QString::fromStdString(item.Text), item.Track);
    // QComboBox selects the first item added to an empty list. Resetting to -1 makes the operator
    // choose, and the signal disables Apply. With no items the dialog can just be cancelled.
    ComboWay->setCurrentIndex(-1);
}

int TfrmNewTrain::ChooseTrack(int direction, const std::vector<int>& candidates)
{
    Fill(direction, candidates);
    return exec();
}

// The selection survives a cancel, so check the result of ChooseTrack before using this. The
// number comes from the item's data, not from its text.
int TfrmNewTrain::ChosenTrack() const
{
    if (ComboWay->currentIndex() < 0)
        return -1;
    return ComboWay->currentData().toInt();
}

void TfrmNewTrain::showEvent(QShowEvent* event)
{
    TScaledDialog::showEvent(event);
    // The pointer waits over the list, which opens by itself: one click picks.
    QCursor::setPos(ComboWay->mapToGlobal(QPoint(ComboWay->width() * 9 / 10, ComboWay->height() / 2)));
    // A zero timer delays the popup until control is back in the event loop, after this show event
    // is handled. With ComboWay as context, the call is dropped if the list is destroyed first.
    QTimer::singleShot(0, ComboWay, [combo = ComboWay] {
        if (combo->isVisible() && combo->count() > 0)
            combo->showPopup();
    });
}

}  // namespace ui
