/*
 * Sets up a journal page over a real journal file in a temporary folder, with its own small
 * settings file, and gives tests the means to fill and operate it. The constructor writes and
 * loads the settings and opens the journal. A test then saves its records with Seed and calls
 * Show, which hands the journal to the page and lists it. From there it clicks dates and records
 * with real mouse events and reads the widgets back by object name.
 */
#pragma once
// A journal page on a real journal file in a folder of its own, and the
// records a test seeds into it.
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>
#include <QLabel>
#include <fstream>
#include <gtest/gtest.h>

#include "../src/JournalPage.h"
#include "app/Settings.h"
#include "journal/JournalPrompts.h"
#include "journal/VoktDataBase.h"
#include "platform/Paths.h"
#include "testutil/TempDir.h"

namespace desk::test {

// The values that differ between seeded records; the rest is fixed in Seed. The one date serves
// for presentation, beginning and end alike.
struct TSeed {
    const char* date;
    const char* begin;
    const char* train;
    const char* axles;
    const char* densityGo;
    const char* densityBrake;
    const char* aching;
};

class JournalPageTest : public ::testing::Test {
protected:
    JournalPageTest() {
        platform::SetProgramFolder(dir_.Path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before Load reads it. Commas are decimal marks and semicolons part the
        // values: 5,5;6;7 is three axle loads.
        std::ofstream(platform::JoinPath(dir_.Path(), "config.ini"))
            << "[VOKT]\r\n[VU45]\r\nPressAxis=5,5;6;7\r\nMultips=0,33;0,5\r\n"
               "KPress=0,010/0,8;0,012/0,9\r\nLokoSeries=2TE10M;VL80S\r\n";
        settings_.Load(platform::JoinPath(dir_.Path(), "config.ini"));
        db_ = std::make_unique<journal::TVoktDataBase>("Journal.db3", settings_, prompts_);
        db_->OpenJournal();
    }

    int64_t Seed(const TSeed& s) {
        journal::TVU45Proxy r;
        r.SetFieldText("DatePresentTrain", s.date);
        r.SetFieldText("DateBeginWork", s.date);
        r.SetFieldText("DateEndWork", s.date);
        r.SetFieldText("TimePresentTrain", "08:00");
        r.SetFieldText("TimeBeginWork", s.begin);
        r.SetFieldText("TimeEndWork", "09:40");
        r.SetFieldText("TrainNumber", s.train);
        r.SetFieldText("AllOs", s.axles);
        r.SetFieldText("Way", "4");
        r.SetFieldText("PressureGo", "5,2");
        r.SetFieldText("PressureEnd", "4,8");
        r.SetFieldText("DensityGo", s.densityGo);
        r.SetFieldText("DensityBrake", s.densityBrake);
        r.SetFieldText("Aching", s.aching);
        r.SetFieldText("TimeZO", "125000");
        // Thirty samples, i running from 0 to 29, with pressure rising from 5.0 to 5.29; those at
        // 0, 7, 14, 21 and 28 carry a mark.
        for (int i = 0; i < 30; ++i)
            r.AddSample({i % 16, i / 60.0, 5.0 + i * 0.01, 7.9, double(i % 40), i % 7 == 0 ? "метка" : ""});
        r.BlockSeries(1)->push_back({0.1, 4.9});
        EXPECT_TRUE(db_->SaveRecord(r, false));
        // Read after saving, so the caller gets the ID under which the record was stored.
        return r.ID;
    }

    void Show() {
        page_.SetJournal(db_.get(), &settings_);
        page_.resize(1200, 600);
        page_.show();
        page_.ShowJournal(false);
    }

    void ClickDate(int row) {
        QListWidget* dates = Dates();
        // The click goes to the viewport because visualItemRect gives viewport coordinates. The
        // page must be shown first so that the rows are laid out.
        QTest::mouseClick(dates->viewport(), Qt::LeftButton, {}, dates->visualItemRect(dates->item(row)).center());
    }
    void ClickRecord(int row) {
        QTreeWidget* list = Records();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(row)).center());
    }

    QListWidget* Dates() { return page_.findChild<QListWidget*>("lbBegin"); }
    QTreeWidget* Records() { return page_.findChild<QTreeWidget*>("lwForJournal"); }
    QLabel* Info(const char* name) { return page_.findChild<QLabel*>(name); }
    QStringList DateTexts() {
        QStringList texts;
        for (int i = 0; i < Dates()->count(); ++i)
            texts << Dates()->item(i)->text();
        return texts;
    }
    QStringList Trains() {
        QStringList texts;
        for (int i = 0; i < Records()->topLevelItemCount(); ++i)
            texts << Records()->topLevelItem(i)->text(2);
        // Column 2 of the list holds the train number.
        return texts;
    }

    // The order matters: members are destroyed in reverse, so the page goes before the journal it
    // points to, the journal before its settings and prompts, and the folder last.
    testutil::TempDir dir_;
    app::TVoktSettings settings_;
    journal::TScriptedPrompts prompts_{true};
    std::unique_ptr<journal::TVoktDataBase> db_;
    desk::TJournalPage page_;
};

}  // namespace desk::test
