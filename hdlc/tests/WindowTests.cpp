// The scan window, offscreen, opened through hdlcScanOne by a host that has
// no Qt application of its own: the export creates one for the window.
#include "PtyDevice.h"
#include "hdlc.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <filesystem>
#include <functional>

#include <unistd.h>

using hdlctest::Frame;
using hdlctest::TBytes;
using hdlctest::TPtyDevice;
using hdlctest::TRequest;

namespace {

// What to do once the library has created its application: runs inside the
// window's own event loop.
std::function<void()> gInWindow;

void OnApplicationStart() {
    if (gInWindow)
        QTimer::singleShot(0, [] { std::exchange(gInWindow, nullptr)(); });
}

QDialog* LenvixWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "Lenvix" && w->isVisible())
            return qobject_cast<QDialog*>(w);
    }
    return nullptr;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        static bool registered = false;
        if (!registered)
            qAddPreRoutine(OnApplicationStart);
        registered = true;
        ASSERT_EQ(QCoreApplication::instance(), nullptr);
        ::setenv("OVIT_COM_DIR", dir_.Path().c_str(), 1);
        ASSERT_TRUE(::getcwd(folder_, sizeof folder_));
        ASSERT_EQ(::chdir(dir_.Path().c_str()), 0);  // the result files go to the current folder
        device_.Serve([](const TRequest& r) {
            if ((r.Address != 0x31 && r.Address != 0x35) || r.Baud != 230400)
                return TBytes{};
            return Frame({r.Address, 0x01, 0x02}, false);
        });
    }
    void TearDown() override {
        ASSERT_EQ(::chdir(folder_), 0);
        ::unsetenv("OVIT_COM_DIR");
        hdlcSetup(100, 2, 10, 0);
    }

    // Presses START with the slow-device option and waits for the scan, which
    // runs inside the click.
    static void RunScan(QDialog* window) {
        window->findChild<QCheckBox*>("lowSpeed")->setChecked(true);
        window->findChild<QPushButton*>("START")->click();
    }

    hdlctest::TTempDir dir_;
    TPtyDevice device_{dir_.Path(), 2};
    char folder_[4096] = {};
};

TEST_F(WindowTest, ShowsTheFoundDevicesAndReturnsTheChosenOne) {
    std::vector<QString> found;
    QString memo;
    bool startVisibleAfter = false;
    gInWindow = [&] {
        QDialog* window = LenvixWindow();
        if (!window) {
            ADD_FAILURE() << "no scan window";
            QApplication::closeAllWindows();
            return;
        }
        EXPECT_EQ(window->findChild<QComboBox*>("selectKod")->currentText(), "0x55");
        EXPECT_EQ(window->findChild<QComboBox*>("selectAdr")->currentText(), "48-63 (0x30 - 0x3F)");
        EXPECT_TRUE(window->findChild<QPlainTextEdit*>("Memo1")->toPlainText().contains("медленное устройство"));
        RunScan(window);
        for (QRadioButton* b : window->findChildren<QRadioButton*>())
            found.push_back(b->text());
        memo = window->findChild<QPlainTextEdit*>("Memo1")->toPlainText();
        startVisibleAfter = window->findChild<QPushButton*>("START")->isVisible();
        // For people to look at, beside the test binary's other output.
        window->grab().save(QString::fromLocal8Bit(folder_) + "/lenvix.png");
        // The first device is chosen after a scan; the user picks the second.
        EXPECT_TRUE(window->findChildren<QRadioButton*>().value(0)->isChecked());
        window->findChildren<QRadioButton*>().value(1)->click();
        window->close();
    };
    int32_t port = -1, address = -1, speed = -1;
    EXPECT_EQ(hdlcScanOne(&port, &address, &speed), 1);
    EXPECT_EQ(QCoreApplication::instance(), nullptr);  // the library's own application is gone again
    EXPECT_EQ(port, 2);
    EXPECT_EQ(address, 0x35);
    EXPECT_EQ(speed, 230400);
    EXPECT_EQ(found, (std::vector<QString>{"com=2/adr=49/speed=230400 (ответ: 0x01 0x02)",
                                           "com=2/adr=53/speed=230400 (ответ: 0x01 0x02)"}));
    EXPECT_TRUE(memo.contains("Найдено устройств: 2"));
    EXPECT_TRUE(memo.contains("а также в файле \"lenvix.ini\""));
    EXPECT_TRUE(startVisibleAfter);
    EXPECT_TRUE(std::filesystem::exists(dir_.Path() + "/lenvix.ini"));
    EXPECT_TRUE(std::filesystem::exists(dir_.Path() + "/lenvix.txt"));
}

TEST_F(WindowTest, NothingChosenLeavesTheOutputsAlone) {
    gInWindow = [&] {
        QDialog* window = LenvixWindow();
        if (!window) {
            ADD_FAILURE() << "no scan window";
            QApplication::closeAllWindows();
            return;
        }
        RunScan(window);
        EXPECT_EQ(window->findChildren<QRadioButton*>().size(), 2);
        window->findChild<QPushButton*>("clear")->click();
        window->close();
    };
    int32_t port = -7, address = -7, speed = -7;
    EXPECT_EQ(hdlcScanOne(&port, &address, &speed), -1);
    EXPECT_EQ(port, -7);
    EXPECT_EQ(address, -7);
    EXPECT_EQ(speed, -7);
}

}  // namespace
