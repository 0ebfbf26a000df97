/*
 * Builds the about box once, in its constructor, from labels at fixed positions on a frameless
 * window of fixed size. The caller supplies two of the texts and the radio switch, which changes
 * the product name and where its line starts. The accessors read the text and position back from
 * the labels, so no second copy is kept.
 */
#include "ui/About.h"

#include <QLabel>
#include <QBitmap>
#include <QPixmap>
#include <QScreen>
#include <QToolButton>

#include "ui/MessageBox.h"
#include "ui/ViewHelpers.h"

namespace ui {

namespace {
constexpr int kWidth = 520;
constexpr int kHeight = 300;
constexpr int kLineLeft = 165;
// The longer radio name starts this much further left: the product line begins at 135 instead of
// 165 and is 365 wide instead of 335, with the right edge still at 500.
constexpr int kRadioShift = 30;

// The parent owns the label, so a caller with no further use for it may drop the result.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& bounds,
                  int pointSize, bool bold)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(bounds);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}
}  // namespace

// OVIT_VERSION_TEXT must be defined as a string literal, since QStringLiteral works on literals
// only.
QString ProgramVersion() { return QStringLiteral(OVIT_VERSION_TEXT); }

// Without a given parent the main window is used, which also gives showEvent something to centre
// on.
TfrmAbout::TfrmAbout(bool enableRadio, const QString& vcd, const QString& depo, QWidget* parent)
    : QDialog(parent != nullptr ? parent : MainForm(), Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("О программе"));
    setFixedSize(kWidth, kHeight);

    // Created first because later siblings stack above earlier ones; created last, it would cover
    // the texts and the close button.
    imgBack = new QLabel(this);
    imgBack->setGeometry(0, 0, kWidth, kHeight);
    imgBack->setFrameShape(QFrame::Box);
    LoadBackground(ImagePath(QStringLiteral("JourBack2.bmp")), imgBack);

    imgLogo = new QLabel(this);
    imgLogo->setGeometry(20, 40, 100, 100);
    imgLogo->setScaledContents(true);
    QImage logo(ImagePath(QStringLiteral("logo.bmp")));
    // An unreadable logo leaves the label empty. The check also keeps the corner pixel from being
    // read out of a null image.
    if (!logo.isNull()) {
        // Transparent where it has the colour of its corner, as the marks.
        QPixmap pixmap = QPixmap::fromImage(logo);
        pixmap.setMask(pixmap.createMaskFromColor(QColor(logo.pixel(0, 0)), Qt::MaskInColor));
        imgLogo->setPixmap(pixmap);
    }

    const QString product = enableRadio ? QStringLiteral("ВОКТ-РАДИО") : QStringLiteral("ВОКТ");
    const int left = enableRadio ? kLineLeft - kRadioShift : kLineLeft;
    lbLine4 = MakeLabel(this, "lbLine4",
                        QStringLiteral("Система автоматизированного опробования тормозов ") + product,
                        QRect(left, 40, kWidth - left - 20, 60), 13, true);
    lblVCD = MakeLabel(this, "lblVCD", vcd, QRect(kLineLeft, 130, kWidth - kLineLeft - 20, 40), 10,
                       false);
    lblDepo = MakeLabel(this, "lblDepo", depo, QRect(kLineLeft, 175, kWidth - kLineLeft - 20, 40),
                        10, false);
    MakeLabel(this, "lblVersionCaption", QStringLiteral("Версия:"), QRect(kLineLeft, 240, 70, 24),
              9, false);
    lVersion = MakeLabel(this, "lVersion", ProgramVersion(), QRect(kLineLeft + 70, 240, 200, 24),
                         9, false);

    // A frameless window has no title bar to close it by, so the dialog brings its own button.
    sbClose = new QToolButton(this);
    sbClose->setObjectName(QStringLiteral("sbClose"));
    sbClose->setText(QStringLiteral("✕"));
    sbClose->setToolTip(QStringLiteral("Закрыть"));
    sbClose->setAutoRaise(true);
    sbClose->setGeometry(kWidth - 30, 6, 24, 24);
    connect(sbClose, &QToolButton::clicked, this, &QDialog::accept);
}

QString TfrmAbout::ProductLine() const { return lbLine4->text(); }

QString TfrmAbout::Version() const { return lVersion->text(); }

int TfrmAbout::ProductLineLeft() const { return lbLine4->x(); }

// Runs at each show, so the box follows a main window that has moved. With the owner at (100, 100)
// and 1000 x 700 in size, the centres (599, 449) and (259, 149) put the box at (340, 300). Without
// an owner the position is left alone.
void TfrmAbout::showEvent(QShowEvent* event)
{
    // Centred on the main window.
    if (QWidget* owner = parentWidget())
        move(owner->geometry().center() - rect().center());
    QDialog::showEvent(event);
}

}  // namespace ui
