/*
 * Works the discharge dialog through its lists, channel buttons and start button, then looks in
 * the stand to see which channel got a command. The fixture loads settings and stand from one
 * temporary configuration file, so each test starts with a fresh stand. List rows differ from
 * controller numbers in that configuration, and mixing them up shows as a wrong (controller,
 * channel) pair.
 */
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "DialogTesting.h"
#include "QtPrint.h"
#include "app/Settings.h"
#include "platform/Encoding.h"
#include "stand/Vokt.h"
#include "testutil/TempDir.h"
#include "ui/DownPress.h"

using namespace ui;

namespace {

// Two directions whose controllers are not configured in direction order:
// controller 0 and 2 serve "Юг" (index 1), controller 1 serves "Север" (4).
const char* const kConfig = R"([VOKT]
TempDown=0,05
[Directions]
IndexDir0=4
NameDir0=Север
DirWays0=7
IndexDir1=1
NameDir1=Юг
DirWays1=1,2,3,5,6,8
[Controler0]
Direction=1
[Controler0_Channel0]
ChannelWay=1,2
[Controler0_Channel1]
ChannelWay=3
[Controler1]
Direction=4
[Controler1_Channel0]
ChannelWay=7
[Controler2]
Direction=1
[Controler2_Channel0]
ChannelWay=5
[Controler2_Channel1]
ChannelWay=6,8
)";

class DownPressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The literal is UTF-8, while the file both loaders read is Windows-1251.
        const std::string path = dir_.Write("config.ini", platform::Utf8ToCp1251(kConfig));
        // A fatal failure in SetUp keeps the test body from running on a stand that did not load.
        ASSERT_TRUE(Settings.Load(path));
        ASSERT_TRUE(Stand.Load(path));
        ASSERT_EQ(Stand.ControllerCount(), 3);
    }

    QStringList Texts(const QListWidget& list)
    {
        QStringList texts;
        for (int i = 0; i < list.count(); ++i)
            texts << list.item(i)->text();
        return texts;
    }

    // Looked up anew on each call, because the number and texts of the buttons change with the
    // chosen controller. The index in the result is used as the channel number.
    QList<QRadioButton*> Channels(TfrmDownPress& dialog)
    {
        return dialog.RadioGroup1->findChildren<QRadioButton*>();
    }

    // Set-points waiting to be sent, as (controller, channel).
    std::vector<std::pair<int, int>> Commanded()
    {
        std::vector<std::pair<int, int>> sent;
        // Controllers outside and channels inside give a sorted result, with (1, 0) before (2, 1).
        for (int c = 0; c < Stand.ControllerCount(); ++c)
            for (int ch = 0; ch < Stand.GetController(c)->ChannelCount(); ++ch)
                if (Stand.GetChannel(c, ch)->Regulator.SendSetpoints)
                    sent.push_back({c, ch});
        return sent;
    }

    // Declared first and so destroyed last, after the settings and the stand loaded from its file.
    testutil::TempDir dir_;
    app::TVoktSettings Settings;
    stand::TVOKT Stand;
};

}  // namespace

TEST_F(DownPressTest, EachActivationListsDirectionsControllersAndChannels)
{
    TfrmDownPress dialog(Settings, Stand);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Разрядка состава");
    EXPECT_EQ(Texts(*dialog.ListBox1), QStringList({"Север", "Юг"}));
    EXPECT_EQ(dialog.ListBox1->currentRow(), 0);
    EXPECT_EQ(Texts(*dialog.ListBox2), QStringList({"Контроллер1"}));
    ASSERT_EQ(Channels(dialog).size(), 1);
    EXPECT_EQ(Channels(dialog)[0]->text(), "Пути: 7");
    EXPECT_TRUE(Channels(dialog)[0]->isChecked());
    // The rate is TempDown from the configuration, shown with a decimal comma.
    EXPECT_EQ(dialog.Edit2->text(), "0,05");
    EXPECT_EQ(dialog.Edit1->text(), "0");

    dialog.ListBox1->setCurrentRow(1);
    // Row 1 of this list is controller 2, so a row must not be taken for a controller number.
    EXPECT_EQ(Texts(*dialog.ListBox2), QStringList({"Контроллер0", "Контроллер2"}));
    EXPECT_EQ(dialog.SelectedController(), 0);
    dialog.ListBox2->setCurrentRow(1);
    EXPECT_EQ(dialog.SelectedController(), 2);
    ASSERT_EQ(Channels(dialog).size(), 2);
    EXPECT_EQ(Channels(dialog)[1]->text(), "Пути: 6,8");
    test::SavePicture(dialog, "frmDownPress.png");

    // Hidden and shown again: the lists start over.
    dialog.hide();
    dialog.show();
    EXPECT_EQ(dialog.ListBox1->currentRow(), 0);
    EXPECT_EQ(dialog.SelectedController(), 1);
}

// Follows one choice down to the regulator: direction row 1, controller row 1 and the second
// button must reach channel 1 of controller 2. Taking the row for the number would lead to
// controller 1, which has a single channel.
TEST_F(DownPressTest, DischargesTheChannelShownWhateverTheControllerOrder)
{
    TfrmDownPress dialog(Settings, Stand);
    dialog.show();
    dialog.ListBox1->setCurrentRow(1);
    dialog.ListBox2->setCurrentRow(1);  // controller 2, the third configured
    QTest::mouseClick(Channels(dialog)[1], Qt::LeftButton);
    EXPECT_EQ(dialog.ChosenChannel(), std::make_pair(2, 1));
    QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);

    EXPECT_EQ(Commanded(), (std::vector<std::pair<int, int>>{{2, 1}}));
    const stand::TItv& regulator = Stand.GetChannel(2, 1)->Regulator;
    EXPECT_DOUBLE_EQ(regulator.Target, 0);
    // The text 0,05 must arrive as the number 0.05 in spite of its comma.
    EXPECT_DOUBLE_EQ(regulator.FallRate, 0.05);
    EXPECT_DOUBLE_EQ(regulator.RiseRate, 0);
}

TEST_F(DownPressTest, AChannelWithATrainIsDischargedOnlyWhenConfirmed)
{
    std::vector<std::pair<int, int>> asked;
    TfrmDownPress dialog(Settings, Stand);
    // Reports a train whatever the channel and records which pair it was asked about.
    dialog.SetTrainCheck([&asked](int c, int ch) {
        asked.push_back({c, ch});
        return true;
    });
    dialog.show();

    // The refusal comes first, while nothing has been commanded; after a Yes the pair would
    // already be there and the check for an empty list could not work.
    for (const QString answer : {"Нет", "Да"}) {
        QString question;
        // The click on BitBtn1 does not return until the box is answered, so the step is armed
        // before it. Buttons are found by caption, which also requires the captions to be Russian.
        test::WhenShown<QMessageBox>([&question, answer](QMessageBox* box) {
            question = box->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == answer)
                    b->click();
        });
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        EXPECT_EQ(question, "На канале предъявлен состав (Пути: 7).\nВсё равно выполнить разрядку?");
        if (answer == "Нет") {
            EXPECT_TRUE(Commanded().empty());
        }
    }
    // Two questions but one command: No left nothing behind and Yes set the channel.
    EXPECT_EQ(Commanded(), (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 0}, {1, 0}}));
}

TEST_F(DownPressTest, NumberFieldsTakeOnlyNumbersAndControlsAreNamed)
{
    TfrmDownPress dialog(Settings, Stand);
    dialog.show();
    // Both fields are disabled at this point, so the validators are asked directly instead of
    // typing.
    EXPECT_FALSE(dialog.Edit1->isEnabled());
    EXPECT_FALSE(dialog.Edit2->isEnabled());

    // What the validators let through, typed or pasted alike.
    struct TCase {
        QLineEdit* Edit;
        QString Text;
        bool Accepted;
    };
    const TCase cases[] = {
        {dialog.Edit1, "3", true},     {dialog.Edit1, "abc", false}, {dialog.Edit1, "-1", false},
        {dialog.Edit2, "0,03", true},  {dialog.Edit2, "0.5", true},  {dialog.Edit2, "1e5", false},
        {dialog.Edit2, "0,03x", false},
    };
    for (const TCase& c : cases) {
        QString text = c.Text;
        int pos = 0;
        // An intermediate state counts as accepted too, since a line edit refuses input just when
        // its validator says Invalid.
        EXPECT_EQ(c.Edit->validator()->validate(text, pos) != QValidator::Invalid, c.Accepted)
            << c.Text.toStdString();
    }

    EXPECT_EQ(test::AccessibleName(dialog.ListBox1), "Направления");
    EXPECT_EQ(test::AccessibleName(dialog.ListBox2), "Контроллеры");
    EXPECT_EQ(test::AccessibleName(Channels(dialog)[0]), "Пути: 7");
    EXPECT_EQ(test::AccessibleName(dialog.BitBtn1), "Разрядка");
    EXPECT_EQ(test::AccessibleName(dialog.Edit1), "Конечное давление");
    EXPECT_EQ(test::AccessibleName(dialog.Edit2), "Темп разрядки");
}
