/*
 * Checks the range rule on plain dates, then reads a range from a journal created in a temporary
 * folder, first while it is empty and then with three records.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/Settings.h"
#include "dialogcore/DateRange.h"
#include "journal/JournalPrompts.h"
#include "journal/VoktDataBase.h"
#include "testutil/TempDir.h"

using namespace dialogcore;

TEST(DateRange, BeginAfterEndIsRefused)
{
    struct TCase {
        journal::TDate Begin, End;
        bool Valid;
    };
    // The year and leap day rows would go wrong if days or months were compared alone: 31 December
    // comes before 1 January of the next year.
    const TCase cases[] = {
        {{2017, 3, 5}, {2017, 3, 5}, true},
        {{2017, 3, 5}, {2017, 3, 6}, true},
        {{2017, 3, 6}, {2017, 3, 5}, false},
        {{2017, 12, 31}, {2018, 1, 1}, true},   // across a year
        {{2018, 1, 1}, {2017, 12, 31}, false},
        {{2016, 3, 1}, {2016, 2, 29}, false},   // across a leap day
    };
    for (const TCase& c : cases) {
        const std::string error = RangeError(c.Begin, c.End);
        EXPECT_EQ(error.empty(), c.Valid) << journal::ShownDate(c.Begin) << " " << journal::ShownDate(c.End);
        if (!c.Valid) {
            EXPECT_EQ(error, "Не корректный диапазон дат.");
        }
    }
}

// The range comes from a real journal file in a temporary program folder.
TEST(DateRange, ReadFromTheJournalOrRaised)
{
    testutil::TempDir home;
    // The variable holds for the whole process. The inner block destroys the journal and settings
    // while it is still set and the folder still exists.
    setenv("OVIT_HOME", home.Path().c_str(), 1);
    {
        app::TVoktSettings settings;
        journal::TScriptedPrompts prompts;
        journal::TVoktDataBase db("Journal.db3", settings, prompts);
        db.PasswordCost = journal::MinimumCost();
        db.OpenJournal();
        try {
            ReadDateRange(db);
            // Reached only when nothing was thrown; without it an empty journal that gave a range
            // would pass unnoticed.
            ADD_FAILURE() << "an empty journal has no range";
        } catch (const EDialogError& e) {
            EXPECT_STREQ(e.what(), "Ошибка чтения диапазона дат.");
        }

        // Saved out of order on purpose: 5 March goes in second, yet has to come out as the first
        // day.
        for (const char* day : {"06.03.2017", "05.03.2017", "10.04.2017"}) {
            journal::TVU45Proxy record;
            record.SetFieldText("DatePresentTrain", day);
            ASSERT_TRUE(db.SaveRecord(record, false));
        }
        const journal::TDateRange range = ReadDateRange(db);
        EXPECT_EQ(journal::ShownDate(range.First), "05.03.2017");
        EXPECT_EQ(journal::ShownDate(range.Last), "10.04.2017");
    }
    unsetenv("OVIT_HOME");
}
