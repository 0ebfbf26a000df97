// The service password window on a real settings file.
#include "accesswin/Password.h"
#include "access/ServicePassword.h"
#include "sim/testing/StandSim.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(PasswordWindow, WrongStaysRightOpensAndAnOldPlainValueStillCompares) {
    sim::testing::TTempDir station;
    // The password is stored as plain text here, the form that the check must still accept.
    sim::testing::WriteStationConfig(station.Path(), "[VOKT]\nServicePassword=9163\n");
    access_core::TServicePassword password(station.Path() + "/config.ini", journal::MinimumCost());
    accesswin::TfrmPassword dialog(password);
    dialog.show();
    EXPECT_FALSE(dialog.lblError->isVisible());

    // Covers the right password with one more digit, with a letter, no input at all and text with
    // quotes.
    for (const char* wrong : {"91631", "9163x", "", "' OR 1=1 --"}) {
        SCOPED_TRACE(wrong);
        dialog.edPassword->setText(wrong);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        EXPECT_TRUE(dialog.lblError->isVisible());
        // Rejected is also the result of a dialog that was never closed, so this proves little
        // alone; the visibility check below shows that it stayed open.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(dialog.isVisible());
        // The wrong text stays but is fully selected, so typing replaces it.
        EXPECT_EQ(dialog.edPassword->selectedText(), dialog.edPassword->text());
    }
    // The blank at the end is trimmed before the comparison.
    dialog.edPassword->setText("9163 ");
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The plain value was replaced by its hash at this first use.
    EXPECT_EQ(password.Check("9163"), access_core::scOk);
}

}  // namespace
