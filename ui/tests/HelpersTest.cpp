/*
 * Covers the shared form helpers on real widgets: scaling a layout from its design size, painting
 * the background, switching compositing, loading translations, the About box and the fonts. The
 * layout tests follow the order the scaler needs, which is to build the form at its design size,
 * let Remember record it, then rescale. An application object must already exist, because widgets,
 * fonts and translations depend on it.
 */
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include "QtPrint.h"

#include "ui/About.h"
#include "ui/LayoutScaler.h"
#include "ui/ViewHelpers.h"

using namespace ui;

TEST(LayoutScaler, RescalesByTheClientSizeFactors)
{
    QWidget form;
    form.resize(400, 200);
    auto* free = new QPushButton("a", &form);
    free->setGeometry(10, 20, 100, 30);
    QFont f = free->font();
    // The point size is set explicitly so that the expected 15 does not depend on the default font
    // of the machine.
    f.setPointSize(10);
    free->setFont(f);
    auto* byCode = new QPushButton("b", &form);
    byCode->setGeometry(5, 5, 50, 50);
    SetTag(byCode, TagNotScaled);
    auto* keepFont = new QPushButton("c", &form);
    keepFont->setGeometry(0, 100, 40, 20);
    keepFont->setFont(f);
    SetTag(keepFont, TagKeepFont);
    auto* top = new QLabel("d", &form);
    top->setGeometry(0, 0, 400, 25);
    SetAlign(top, alTop);

    TLayoutScaler scaler;
    scaler.Remember(&form);
    EXPECT_EQ(scaler.Count(), 3);  // the Tag -2 control is not remembered
    // The factors are new size over design size, 600 / 400 and 300 / 200. They are unequal in
    // general, so width and height are checked separately.
    const QSizeF k = scaler.RescaleTo(QSize(600, 300));
    EXPECT_DOUBLE_EQ(k.width(), 1.5);
    EXPECT_DOUBLE_EQ(k.height(), 1.5);
    EXPECT_EQ(free->geometry(), QRect(15, 30, 150, 45));
    EXPECT_EQ(free->font().pointSize(), 15);
    EXPECT_EQ(byCode->geometry(), QRect(5, 5, 50, 50));
    EXPECT_EQ(keepFont->geometry(), QRect(0, 150, 60, 30));
    EXPECT_EQ(keepFont->font().pointSize(), 10);
    EXPECT_EQ(top->height(), 38);   // 37.5 rounds to even
    EXPECT_EQ(top->width(), 400);   // top-aligned: only the height follows

    // Back to the design size gives the design bounds again, not a drift.
    scaler.RescaleTo(QSize(400, 200));
    // Scaling starts from the remembered bounds, not the current ones. Going back from the rounded
    // height 38 would give 38 / 1.5 = 25.33 instead of 25.
    EXPECT_EQ(free->geometry(), QRect(10, 20, 100, 30));
    EXPECT_EQ(free->font().pointSize(), 10);
}

TEST(LayoutScaler, RoundsHalvesToEvenAndSurvivesEmptyDesign)
{
    EXPECT_EQ(RoundEven(2.5), 2);
    EXPECT_EQ(RoundEven(3.5), 4);
    EXPECT_EQ(RoundEven(-0.5), 0);
    TLayoutScaler scaler;
    EXPECT_EQ(scaler.Rescale(), QSizeF(1, 1));  // nothing remembered
    QWidget empty;
    empty.resize(0, 0);
    scaler.Remember(&empty);
    // A design size of 0 x 0 cannot be divided by, so both factors stay at 1.
    EXPECT_EQ(scaler.RescaleTo(QSize(100, 100)), QSizeF(1, 1));
}

TEST(ViewHelpers, BackgroundIsAGradientWithTheFadedPicture)
{
    const QColor face(200, 200, 200);
    // Starts as true so that the check below proves the call wrote false.
    bool loaded = true;
    const QImage plain = BackgroundImage("/nonexistent/JourBack2.bmp", QSize(200, 100), face, &loaded);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(plain.size(), QSize(200, 100));
    EXPECT_EQ(QColor(plain.pixel(100, 50)), QColor(Qt::white));
    // The gradient is white in the middle and has reached the face colour by the corner.
    EXPECT_EQ(QColor(plain.pixel(0, 0)), face);  // outside the ellipse

    QTemporaryDir dir;
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString file = dir.filePath("red.bmp");
    ASSERT_TRUE(red.save(file));
    const QImage faded = BackgroundImage(file, QSize(200, 100), face, &loaded);
    EXPECT_TRUE(loaded);
    const QColor middle(faded.pixel(100, 50));
    EXPECT_EQ(middle.red(), 255);
    // Three quarters of 255 is about 191, as pure red adds no green. Red stays at 255 because both
    // layers have it in full.
    EXPECT_NEAR(middle.green(), 191, 2);  // white with a quarter of red over it

    QLabel label;
    label.resize(120, 80);
    EXPECT_FALSE(LoadBackground("", &label));
    // Even when loading fails, the label gets a gradient of its own size.
    EXPECT_EQ(label.pixmap().size(), QSize(120, 80));
}

TEST(ViewHelpers, CompositedSwitchChangesOnlyOnARealChange)
{
    QWidget w;
    // The result tells whether the state changed, so this also shows that a new widget starts with
    // compositing off.
    EXPECT_TRUE(SetComposited(&w, true));
    EXPECT_FALSE(SetComposited(&w, true));
    EXPECT_TRUE(IsComposited(&w));
    EXPECT_TRUE(SetComposited(&w, false));
    EXPECT_FALSE(SetComposited(&w, false));
}

TEST(ViewHelpers, RussianTranslationsMakeStandardTextsRussian)
{
    ASSERT_TRUE(LoadRussianTranslations(*QCoreApplication::instance()));
    // Qt looks up the texts of its standard buttons in the QPlatformTheme context, so this stands
    // for what dialogs will show.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Отмена");
}

TEST(About, ProductLineSiteTextsAndVersion)
{
    TfrmAbout plain(false, "ВЧД-1", "Депо Москва", nullptr);
    TfrmAbout radio(true, "", "", nullptr);
    EXPECT_TRUE(plain.ProductLine().endsWith("ВОКТ"));
    EXPECT_TRUE(radio.ProductLine().endsWith("ВОКТ-РАДИО"));
    // The longer radio line starts 30 pixels further left.
    EXPECT_EQ(plain.ProductLineLeft() - radio.ProductLineLeft(), 30);
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(plain.Version()).hasMatch());
    // The labels are found by object name, so renaming them breaks this lookup, and a null result
    // would crash here.
    EXPECT_EQ(plain.findChild<QLabel*>("lblVCD")->text(), "ВЧД-1");
    EXPECT_EQ(plain.findChild<QLabel*>("lblDepo")->text(), "Депо Москва");
}

TEST(ViewHelpers, LabelFontsHaveCyrillicGlyphs)
{
    // Without a font Qt draws boxes, which no colour count would notice.
    for (const char* family : {"Arial", "Courier New", "DejaVu Sans"}) {
        const QFontMetrics metrics{QFont(QString::fromLatin1(family))};
        // The code point is cast to a number for the failure message, since a char32_t is not
        // printed as one.
        for (char32_t c : {U'Ж', U'ы', U'Ё', U'№'})
            EXPECT_TRUE(metrics.inFontUcs4(c)) << family << " " << uint32_t(c);
    }
}
