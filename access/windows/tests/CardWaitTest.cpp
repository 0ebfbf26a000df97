// The card wait against the simulator's reader on a real pseudo-terminal.
#include "accesswin/CardWait.h"
#include "sim/testing/StandSim.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Starts a simulator for each test and points the serial port lookup at it through the
// environment. The simulator is declared after the folder it was started on, so it is also
// destroyed first.
class CardWait : public ::testing::Test {
protected:
    void SetUp() override {
        // The file must be in place before the simulator is created on the same folder. ELock
        // names COM5, which is the port Read opens by default.
        sim::testing::WriteStationConfig(station_.Path(),
                                         "[VOKT]\nELock=COM5\n"
                                         "[Controler0]\nComPort=1\nAdress=10\n5Channel=1\n"
                                         "[Controler0_Channel0]\nAdr=1\n");
        standsim_ = std::make_unique<sim::testing::TStandSim>(station_.Path());
        ::setenv("OVIT_COM_DIR", standsim_->PortsDir().c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("OVIT_COM_DIR");
        // Stops the simulator here, while its station folder still exists.
        standsim_.reset();
    }
    // Reads a key; the error box, if one shows, is answered and its text
    // kept. The watch ends with the read, so no answer is left for later.
    bool Read(std::string& key, QString& said, int port = 5) {
        // ReadKey blocks in the dialog's own event loop, so the box can only be answered from a
        // timer that fires inside that loop.
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&said] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
                said = box->text();
                box->accept();
            }
        });
        watch.start();
        // The dialog is created after the watch has started, so a box shown at any point of the
        // reading gets answered.
        accesswin::TeLock dialog(port);
        return dialog.ReadKey(key);
    }

    sim::testing::TTempDir station_;
    std::unique_ptr<sim::testing::TStandSim> standsim_;
};

TEST_F(CardWait, ASoundKeyIsRead) {
    ASSERT_EQ(standsim_->Control("card present 01A2B3C4D5E6F7"), "ok");
    std::string key;
    QString said;
    EXPECT_TRUE(Read(key, said));
    EXPECT_EQ(key, "01A2B3C4D5E6F7-85");
    EXPECT_TRUE(said.isEmpty());
}

TEST_F(CardWait, AKeyWithAWrongCheckByteIsSaid) {
    ASSERT_EQ(standsim_->Control("card present 01A2B3C4D5E6F7 badcrc"), "ok");
    std::string key;
    QString said;
    EXPECT_FALSE(Read(key, said));
    // A failed read must leave the caller's key untouched, not half filled.
    EXPECT_TRUE(key.empty());
    EXPECT_EQ(said, "Неисправный ключ!");
}

TEST_F(CardWait, AReaderThatFallsSilentMidWaitIsSaid) {
    // Silenced once the dialog shows, after the reader took the start request.
    QTimer silence;
    silence.setInterval(5);
    // Polls until the card dialog is the active modal window, then stops itself so that the fault
    // is sent once. Sending it before Read would give the case of the next test, where the reader
    // is silent from the start.
    QObject::connect(&silence, &QTimer::timeout, [&] {
        if (qobject_cast<accesswin::TeLock*>(QApplication::activeModalWidget())) {
            silence.stop();
            standsim_->Control("card fault silence");
        }
    });
    silence.start();
    std::string key;
    QString said;
    EXPECT_FALSE(Read(key, said));
    EXPECT_EQ(said, "Считыватель не отвечает!");
}

TEST_F(CardWait, ASilentReaderOrAMissingPortShowsNoDialog) {
    // Here the reader is silent before the wait begins, and the read fails without a word, in
    // contrast to the test above.
    ASSERT_EQ(standsim_->Control("card fault silence"), "ok");
    std::string key;
    QString said;
    EXPECT_FALSE(Read(key, said));
    // The watch in Read looks for message boxes, so an empty text means that no error was put up.
    EXPECT_TRUE(said.isEmpty());
    // Port 9 does not appear in the station file, so there is nothing to open.
    EXPECT_FALSE(Read(key, said, 9));
    EXPECT_TRUE(said.isEmpty());
}

}  // namespace
