#pragma once
// A copy of the demo station in a temporary folder, its simulated stand
// running, the program folder and COM ports pointing at them, and a journal
// made beforehand (the window then opens it without asking).
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <QDir>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "BoxAnswer.h"
#include "algo/Diagnostic.h"
#include "app/Settings.h"
#include "journal/JournalPrompts.h"
#include "journal/VoktDataBase.h"
#include "platform/Ini.h"
#include "platform/Paths.h"
#include "sim/testing/StandSim.h"
#include "system/System.h"
#include "testutil/TempDir.h"

namespace desk::test {

class TDeskStation {
public:
    TDeskStation() {
        const std::string source = std::getenv("OVIT_SOURCE_DIR");
        std::filesystem::copy(source + "/station", dir_.Path(), std::filesystem::copy_options::recursive);
        sim_ = std::make_unique<sim::testing::TStandSim>(dir_.Path());
        platform::SetProgramFolder(dir_.Path());
        setenv("OVIT_COM_DIR", sim_->PortsDir().c_str(), 1);
        app::TVoktSettings settings;
        settings.Load(Config());
        journal::TScriptedPrompts prompts(true);
        journal::TVoktDataBase db(settings.JournalDB, settings, prompts);
        db.OpenJournal();
    }
    ~TDeskStation() { unsetenv("OVIT_COM_DIR"); }

    const std::string& Path() const { return dir_.Path(); }
    std::string Config() const { return platform::JoinPath(dir_.Path(), "config.ini"); }
    // Changes one key of the station's settings before the window reads them.
    void Set(const char* key, const std::string& value) {
        platform::TIniFile ini(Config());
        ini.WriteString(Section(ini, key), key, value);
    }
    sim::testing::TStandSim& Sim() { return *sim_; }

private:
    static std::string Section(const platform::TIniFile& ini, const char* key) {
        for (const std::string& section : ini.ReadSections())
            if (ini.ValueExists(section, key))
                return section;
        return "Settings";
    }

    testutil::TempDir dir_;
    std::unique_ptr<sim::testing::TStandSim> sim_;
};

// Pictures for people to look at, when asked for.
inline void Shot(QWidget& w, const char* name) {
    if (const char* dir = std::getenv("OVIT_DESK_SHOTS"))
        w.grab().save(QDir(dir).filePath(QString(name) + ".png"));
}

// The diagnostics' mode of a stand channel, -1 without a train.
inline int ChannelMode(int controller, int channel) {
    const algo::TChannelDiagnostic* d = ovsys::System().Diagnostics->FindChannel(controller, channel);
    return !d || d->Mode == algo::ModeNoneByte ? -1 : d->Mode;
}

// Presents a train on track 4 of "Нечётная горловина" (controller 1,
// channel 0) as the operator does: its direction page, its track tab, "Да".
inline void PresentOnTrack4(QWidget& frm) {
    auto* directions = frm.findChild<QTabWidget*>("pcDirections");
    ASSERT_NE(directions, nullptr);
    directions->setCurrentIndex(2);
    auto* channels = directions->currentWidget()->findChild<QTabWidget*>("pcChannels");
    ASSERT_NE(channels, nullptr);
    ASSERT_EQ(channels->tabText(1), "Путь № Путь 4");
    TBoxAnswer yes("Да");
    channels->setCurrentIndex(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return yes.Answered(); }, 10000));
    EXPECT_EQ(yes.Text(), "Предъявить состав к опробованию?");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ChannelMode(1, 0) == 0; }, 5000));
}

}  // namespace desk::test
