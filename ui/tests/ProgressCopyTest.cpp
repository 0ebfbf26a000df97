/*
 * Tests the progress window alone and then as the receiver of a background file copy. Counted work
 * goes through SetTotal and Advance, a copy through CopyStarted and CopyChunk. StartFileCopy only
 * launches the copy; WaitFileCopy must follow before the outcome is read, and before the window
 * that receives the reports is destroyed.
 */
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "QtPrint.h"

#include "ui/FileCopy.h"
#include "ui/ProgressData.h"

using namespace ui;

TEST(ProgressData, AdvanceMovesTheBarByStep)
{
    struct TCase {
        int Total;
        int Moves;         // bar moves over the whole run
        int PositionAt15;  // after 15 items
    };
    // Larger totals move the bar less often. With 155 items it moves at 10, 20 and so on to 150,
    // and once more at 155, so it always ends full.
    const TCase cases[] = {
        {50, 50, 15},     // every item
        {150, 15, 10},    // every 10 items, the 150th is also a tenth
        {155, 16, 10},    // ... and the last one on its own
        {2500, 25, 0},    // every 100 items
    };
    for (const TCase& c : cases) {
        TfrmProgressData dialog;
        dialog.SetTotal(c.Total);
        for (int i = 1; i <= c.Total; ++i) {
            dialog.Advance();
            if (i == 15) {
                EXPECT_EQ(dialog.Position(), c.PositionAt15) << c.Total;
            }
        }
        EXPECT_EQ(dialog.Position(), c.Total);
        EXPECT_EQ(dialog.Moves(), c.Moves) << c.Total;
        // One arg call replaces both %1 marks with the total.
        EXPECT_EQ(dialog.Text(), QString("Обработано %1 из %1").arg(c.Total));
    }
}

TEST(ProgressData, CaptionPercentAndText)
{
    TfrmProgressData dialog;
    EXPECT_EQ(dialog.windowTitle(), "Обработка данных...");
    EXPECT_EQ(dialog.Text(), "Обработано");
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    dialog.SetPercent(42);
    EXPECT_EQ(dialog.Position(), 42);
    EXPECT_EQ(dialog.Text(), "Обработано 42%");
    dialog.SetText("Перенос записей в архив");
    EXPECT_EQ(dialog.Text(), "Перенос записей в архив");
}

TEST(ProgressData, SizeTexts)
{
    const struct {
        uint64_t Bytes;
        const char* Text;
    } cases[] = {
        {0, "0 B"},
        {999, "999 B"},
        {1000, "1,0 KB"},
        {1536, "1,5 KB"},
        {2621440, "2,50 MB"},
        {uint64_t(3) << 30, "3,00 GB"},
        {uint64_t(5) << 40, "5,00 TB"},
        {uint64_t(2000) << 40, "2000,00 TB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SizeText(c.Bytes), QString::fromUtf8(c.Text)) << c.Bytes;
}

TEST(ProgressData, CopyProgressFromSignals)
{
    TfrmProgressData dialog;
    dialog.CopyStarted(1600);
    EXPECT_EQ(dialog.Maximum(), 100);
    // The argument is the total copied so far, not the size of this chunk: 800 of 1600 is 50
    // percent.
    dialog.CopyChunk(800);
    EXPECT_EQ(dialog.Position(), 50);
    EXPECT_EQ(dialog.Text(), "Всего скопировано: 800 B");
    dialog.CopyChunk(1600);
    EXPECT_EQ(dialog.Position(), 100);
    dialog.CopyStarted(0);  // an empty file: nothing to divide by
    dialog.CopyChunk(0);
    EXPECT_EQ(dialog.Position(), 100);
}

TEST(FileCopy, CopiesInTheBackgroundAndReportsToTheWindow)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("Journal.db3");
    const QString target = dir.filePath("journal.back");
    // The 17 extra bytes keep the size from being a multiple of 1024, so a short rest has to be
    // copied too. The changing byte pattern makes shifted or missing data show up.
    QByteArray data(300 * 1024 + 17, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    {
        // The inner scope closes the file, so all data is written out before the copy opens it.
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    TfrmProgressData dialog;
    ASSERT_TRUE(StartFileCopy(source, target, &dialog));
    EXPECT_TRUE(WaitFileCopy());
    EXPECT_EQ(LastFileCopyError(), 0);
    QFile copy(target);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), data);
    // No events are processed here in between, so the reports must have reached the window by the
    // time WaitFileCopy returns.
    EXPECT_EQ(dialog.Position(), 100);
    EXPECT_EQ(dialog.Text(), "Всего скопировано: 300,0 KB");
    EXPECT_FALSE(WaitFileCopy());  // nothing running any more
}

TEST(FileCopy, ErrorsReachTheWindowOnlyAndLongNamesAreRefused)
{
    QTemporaryDir dir;
    TfrmProgressData dialog;
    // A missing source does not stop the start; the error appears once the copy has run, and no
    // empty target is left behind.
    ASSERT_TRUE(StartFileCopy(dir.filePath("missing.db3"), dir.filePath("t.db3"), &dialog));
    EXPECT_TRUE(WaitFileCopy());
    EXPECT_NE(LastFileCopyError(), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("t.db3")));

    const QString longName = dir.filePath(QString(300, QLatin1Char('a')));
    // A name of 300 characters is refused at once, as target or as source. Nothing was started, so
    // the last WaitFileCopy returns false.
    EXPECT_FALSE(StartFileCopy(dir.filePath("x"), longName, &dialog));
    EXPECT_FALSE(StartFileCopy(longName, dir.filePath("x"), nullptr));
    EXPECT_FALSE(WaitFileCopy());
}
