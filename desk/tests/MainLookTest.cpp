// The main window's own look and start-up extras on the simulated demo
// station, offscreen: the tabs that show where a train is, the
// data-collection program, the fonts that follow the window's size.
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "../src/OwnerTabs.h"
#include "BoxAnswer.h"
#include "DeskStation.h"
#include "app/Settings.h"
#include "desk/MainWindow.h"
#include "deskcore/DataServer.h"
#include "deskcore/TabLook.h"

namespace {

using desk::test::TBoxAnswer;
using desk::test::TDeskStation;
using desk::test::Shot;

desk::TOwnerTabBar* Bar(QWidget* root, const char* tabs) {
    auto* widget = root->findChild<QTabWidget*>(tabs);
    return widget ? widget->findChild<desk::TOwnerTabBar*>() : nullptr;
}

bool SameLook(const desk::TTabLook& a, const desk::TTabLook& b) {
    return a.Background == b.Background && a.Text == b.Text && a.Bold == b.Bold;
}

class MainLookTest : public ::testing::Test {
protected:
    TDeskStation station_;
};

TEST_F(MainLookTest, TabsShowWhereTheTrainIs) {
    auto frm = std::make_unique<desk::TfrmMain>();
    ASSERT_TRUE(frm->InitOk());
    frm->resize(1366, 740);
    frm->show();
    desk::TOwnerTabBar* directions = Bar(frm.get(), "pcDirections");
    ASSERT_TRUE(directions && directions->Look);
    EXPECT_TRUE(SameLook(directions->Look(0), desk::JournalTabLook(true)));

    desk::test::PresentOnTrack4(*frm);
    desk::TOwnerTabBar* channels = Bar(frm->findChild<QTabWidget*>("pcDirections")->currentWidget(), "pcChannels");
    ASSERT_TRUE(channels && channels->Look);
    // The busy track's tab and its direction's tab: bold white on blue.
    EXPECT_TRUE(SameLook(channels->Look(1), desk::PageTabLook(true, true)));
    EXPECT_TRUE(SameLook(directions->Look(2), desk::PageTabLook(true, true)));
    // The idle track beside it and the other direction: light gray.
    EXPECT_TRUE(SameLook(channels->Look(2), desk::PageTabLook(false, false)));
    EXPECT_TRUE(SameLook(directions->Look(1), desk::PageTabLook(false, false)));
    EXPECT_TRUE(SameLook(directions->Look(0), desk::JournalTabLook(false)));
    Shot(*frm, "busy-track-tabs");

    // Back on the journal, the direction with the train stands out.
    frm->findChild<QTabWidget*>("pcDirections")->setCurrentIndex(0);
    EXPECT_TRUE(SameLook(directions->Look(2), desk::PageTabLook(false, true)));
    Shot(*frm, "busy-direction-behind");

    TBoxAnswer yes("Да");
    frm->close();
}

// The window's fonts follow its size from the 800 x 600 it was designed at:
// on a 1366 x 768 screen and on a large one every caption fits its button
// and the window keeps the size it was given.
TEST_F(MainLookTest, FontsFollowTheWindowAndCaptionsFit) {
    auto frm = std::make_unique<desk::TfrmMain>();
    ASSERT_TRUE(frm->InitOk());
    frm->show();
    auto* begin = frm->findChild<QPushButton*>("sbBegin");
    const double design = begin->font().pointSizeF();
    ASSERT_GT(design, 0);
    frm->findChild<QTabWidget*>("pcDirections")->setCurrentIndex(2);
    struct Case {
        int width, height;
        const char* shot;
    };
    for (const Case& c : {Case{1366, 740, "scaled-1366x768"}, Case{1920, 1050, "scaled-1920x1080"},
                          Case{800, 600, "scaled-800x600"}}) {
        frm->resize(c.width, c.height);
        ASSERT_TRUE(QTest::qWaitFor([&] { return frm->size() == QSize(c.width, c.height); }, 5000));
        const double factor = desk::FontFactor(desk::ClientScale(c.width, c.height));
        EXPECT_EQ(begin->font().pointSize(), desk::ScaledFontSize(design, factor)) << c.shot;
        QApplication::processEvents();
        // At its smallest the window is narrower than eight captions.
        for (QPushButton* b : frm->findChild<QWidget*>("pnlControls")->findChildren<QPushButton*>()) {
            if (!b->isVisible() || c.width == 800)
                continue;
            EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width())
                << c.shot << " " << b->text().toStdString();
        }
        EXPECT_EQ(frm->size(), QSize(c.width, c.height)) << c.shot;
        Shot(*frm, c.shot);
    }
}

// A radio station with StartServer on starts the program that `Server`
// names, from under the program's folder, with no arguments.
TEST_F(MainLookTest, TheDataCollectionProgramIsStartedFromTheProgramFolder) {
    const std::string stub = platform::JoinPath(station_.Path(), "Radio/server.sh");
    platform::EnsureDirectory(platform::JoinPath(station_.Path(), "Radio"));
    std::ofstream(stub) << "#!/bin/sh\necho \"$# $PWD\" > \"$(dirname \"$0\")/started.tmp\"\n"
                           "mv \"$(dirname \"$0\")/started.tmp\" \"$(dirname \"$0\")/started.txt\"\n";
    ::chmod(stub.c_str(), 0755);
    station_.Set("StartServer", "1");
    station_.Set("Server", "Radio\\server.sh");
    auto frm = std::make_unique<desk::TfrmMain>();
    ASSERT_TRUE(frm->InitOk());
    QFile started(QString::fromStdString(platform::JoinPath(station_.Path(), "Radio/started.txt")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.exists(); }, 10000));
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(started.readAll().trimmed().toStdString(), "0 " + platform::JoinPath(station_.Path(), "Radio"));
}

// A missing program or an empty setting is reported and the start goes on.
TEST_F(MainLookTest, AMissingDataCollectionProgramIsReported) {
    station_.Set("StartServer", "1");
    struct Case {
        const char* setting;
        std::string text;
    };
    const Case cases[] = {
        {"", desk::ServerNotSetText},
        {"Radio\\absent.exe", desk::ServerMissingText(platform::JoinPath(station_.Path(), "Radio/absent.exe"))},
    };
    for (const Case& c : cases) {
        station_.Set("Server", c.setting);
        TBoxAnswer ok("OK");
        auto frm = std::make_unique<desk::TfrmMain>();
        EXPECT_TRUE(ok.Answered()) << c.setting;
        EXPECT_EQ(ok.Text().toStdString(), c.text);
        EXPECT_TRUE(frm->InitOk()) << c.setting;
    }
}

// "Сохранить" stores the shown channel's certificate while the train stays;
// the button then goes grey and ending the train asks no second save.
TEST_F(MainLookTest, SaveStoresTheCertificateOnceAndTheTrainStays) {
    auto frm = std::make_unique<desk::TfrmMain>();
    ASSERT_TRUE(frm->InitOk());
    frm->show();
    desk::test::PresentOnTrack4(*frm);
    auto* begin = frm->findChild<QPushButton*>("sbBegin");
    auto* save = frm->findChild<QPushButton*>("sbSaveMeas");
    auto* end = frm->findChild<QPushButton*>("sbEnd");
    ASSERT_TRUE(begin && save && end);
    begin->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return desk::test::ChannelMode(1, 0) == 1; }, 5000));
    ASSERT_TRUE(save->isVisible() && save->isEnabled());

    app::TVoktSettings settings;
    settings.Load(station_.Config());
    journal::TScriptedPrompts prompts(true);
    journal::TVoktDataBase db(settings.JournalDB, settings, prompts);
    db.OpenJournal();
    const int64_t before = db.CountRecords();
    {
        TBoxAnswer no("Нет");
        save->click();
        ASSERT_TRUE(no.Answered());
        EXPECT_EQ(no.Text(), "Сохранить данные в журнале работы?");
    }
    EXPECT_EQ(db.CountRecords(), before);
    EXPECT_TRUE(save->isEnabled());
    {
        TBoxAnswer yes("Да");
        desk::test::TPreviewCloser preview;
        save->click();
        ASSERT_TRUE(yes.Answered());
        EXPECT_TRUE(preview.Closed());
    }
    EXPECT_EQ(db.CountRecords(), before + 1);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(desk::test::ChannelMode(1, 0), 1);  // the train stays on its track
    EXPECT_TRUE(end->isEnabled());

    // Ending now only asks about dropping the pressure; nothing is stored twice.
    TBoxAnswer yes("Да");
    end->click();
    ASSERT_TRUE(yes.Answered());
    EXPECT_TRUE(yes.Text().startsWith("Завершение работы со сбросом"));
    ASSERT_TRUE(QTest::qWaitFor([] { return desk::test::ChannelMode(1, 0) == -1; }, 5000));
    EXPECT_EQ(db.CountRecords(), before + 1);
}

}  // namespace
