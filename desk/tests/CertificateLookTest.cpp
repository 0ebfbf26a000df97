// The certificate form as the operator sees it on a 1366 x 768 screen,
// offscreen on the simulated demo station: every caption is whole and no
// caption runs into the control beside it.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "../src/VU45Form.h"
#include "BoxAnswer.h"
#include "DeskStation.h"
#include "desk/MainWindow.h"

namespace {

using desk::test::TBoxAnswer;
using desk::test::TDeskStation;
using desk::test::Shot;

desk::TfrmVU45* ShownForm(QWidget& frm) {
    for (desk::TfrmVU45* f : frm.findChildren<desk::TfrmVU45*>())
        if (f->isVisible())
            return f;
    return nullptr;
}

// The form's own captions and controls (the indicator strip beside them
// has its own layout and is left out).
std::vector<QWidget*> FieldWidgets(desk::TfrmVU45& form) {
    std::vector<QWidget*> out;
    for (QWidget* w : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!w->isVisible())
            continue;
        if (qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QAbstractButton*>(w) || w->objectName() == "stWagons")
            out.push_back(w);
    }
    return out;
}

QString Describe(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w))
        return "'" + l->text() + "'";
    return w->objectName();
}

class CertificateLookTest : public ::testing::Test {
protected:
    // The main window at 1366 x 768 with a train presented on track 4.
    std::unique_ptr<desk::TfrmMain> Presented() {
        auto frm = std::make_unique<desk::TfrmMain>();
        EXPECT_TRUE(frm->InitOk());
        frm->resize(1366, 740);
        frm->show();
        desk::test::PresentOnTrack4(*frm);
        return frm;
    }

    TDeskStation station_;
};

TEST_F(CertificateLookTest, EveryCaptionFitsWithoutOverlapAt1366x768) {
    auto frm = Presented();
    desk::TfrmVU45* form = ShownForm(*frm);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frm->size() == QSize(1366, 740); }, 5000));
    QApplication::processEvents();
    Shot(*frm, "certificate-1366x768");

    const std::vector<QWidget*> widgets = FieldWidgets(*form);
    int captions = 0;
    for (QWidget* w : widgets) {
        auto* label = qobject_cast<QLabel*>(w);
        if (!label || label->text().isEmpty() || label->objectName().startsWith("Static") ||
            label->objectName().startsWith("st"))
            continue;
        ++captions;
        // Measured as drawn: line by line, wrapped only where the label wraps.
        const QRect room = label->contentsRect();
        const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 1000), flags, label->text());
        EXPECT_LE(needed.width(), room.width()) << label->text().toStdString();
        EXPECT_LE(needed.height(), room.height()) << label->text().toStdString();
    }
    EXPECT_GT(captions, 20);
    for (size_t i = 0; i < widgets.size(); ++i)
        for (size_t j = i + 1; j < widgets.size(); ++j)
            EXPECT_FALSE(widgets[i]->geometry().intersects(widgets[j]->geometry()))
                << Describe(widgets[i]).toStdString() << " and " << Describe(widgets[j]).toStdString();

    TBoxAnswer yes("Да");
    frm->close();
}

// Shown for a train, the form puts the pointer and the focus on the axle
// count; edits are grey and only the focused one is white.
TEST_F(CertificateLookTest, TheAxleCountTakesPointerAndFocusAndOnlyTheFocusedEditIsWhite) {
    auto frm = Presented();
    // The question box had the focus; the window takes it back as a
    // window manager gives it.
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    desk::TfrmVU45* form = ShownForm(*frm);
    ASSERT_NE(form, nullptr);
    auto* axles = form->findChild<QLineEdit*>("EditAllOs");
    auto* tail = form->findChild<QLineEdit*>("EditEndWagon");
    auto* charge = form->findChild<QComboBox*>("ComboPressure");
    ASSERT_TRUE(axles && tail && charge);
    ASSERT_TRUE(QTest::qWaitFor([&] { return axles->hasFocus(); }, 5000))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none") << " "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
    EXPECT_TRUE(QRect(axles->mapToGlobal(QPoint(0, 0)), axles->size()).contains(QCursor::pos()))
        << QCursor::pos().x() << "," << QCursor::pos().y();

    const QColor white(Qt::white), grey(230, 230, 230);
    EXPECT_EQ(axles->palette().color(QPalette::Base), white);
    EXPECT_EQ(tail->palette().color(QPalette::Base), grey);
    EXPECT_EQ(charge->palette().color(QPalette::Button), grey);
    tail->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tail->hasFocus(); }, 5000));
    EXPECT_EQ(axles->palette().color(QPalette::Base), grey);
    EXPECT_EQ(tail->palette().color(QPalette::Base), white);

    // The tail pressure in MPa takes one digit and two decimals, whatever
    // else is typed.
    auto* tailPressure = form->findChild<QLineEdit*>("EditEndPressure");
    ASSERT_NE(tailPressure, nullptr);
    const std::pair<const char*, const char*> typed[] = {
        {"0,357", "0,35"}, {"a0,4b", "0,4"}, {"12,5", "1,5"}, {"0.45", "0"}, {",5", "5"}};
    for (const auto& [keys, shown] : typed) {
        tailPressure->clear();
        QTest::keyClicks(tailPressure, keys);
        EXPECT_EQ(tailPressure->text(), shown) << keys;
    }

    // The pressure fields name their unit.
    for (const char* unit : {"lbUnit1", "lbUnit2", "lbUnit3", "lbUnit4"}) {
        auto* label = form->findChild<QLabel*>(unit);
        ASSERT_NE(label, nullptr) << unit;
        EXPECT_EQ(label->text(), "МПа") << unit;
        EXPECT_TRUE(label->isVisible()) << unit;
    }

    TBoxAnswer yes("Да");
    frm->close();
}

}  // namespace
