/*
 * Puts each small dialog into a presentable state with fixed sample data and hands it to the
 * callback. The dialogs share one settings object, which is changed between them, so values are
 * set before the dialog that reads them is built. Each dialog lives on the stack, so the callback
 * must not keep a reference to it.
 */
#include "SmallDialogs.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QListWidget>
#include <QPushButton>

#include "app/Settings.h"
#include "dialogcore/BlockChoice.h"
#include "platform/Paths.h"
#include "stand/Vokt.h"
#include "ui/Diapazon.h"
#include "ui/DownPress.h"
#include "ui/NewTrain.h"
#include "ui/PressRnd.h"
#include "ui/SelectMi.h"
#include "ui/Smena.h"

namespace screens {

void SmallDialogs(const std::function<void(QWidget&, const QString&)>& save)
{
    const std::string config = platform::ProgramFolder() + "/config.ini";
    app::TVoktSettings settings;
    settings.Load(config);
    stand::TVOKT stand;
    stand.Load(config);

    ui::TfrmNewTrain train(settings);
    train.Fill(1, {1, 2, 3});
    train.ComboWay->setCurrentIndex(1);
    save(train, "dialog_train.png");

    settings.CurrentShift = "2";
    settings.CurrentOperator = "Иванов И.И.";
    settings.CurrentBeginInspector = "Петров П.П.";
    settings.CurrentEndInspector = "Сидоров С.С.";
    ui::TfrmSmena shift(settings);
    save(shift, "dialog_shift.png");

    settings.HeadAddresses.Parse("11;12;13", ';');
    settings.TailAddresses.Parse("21;22;23", ';');
    dialogcore::TBlockUse use;
    // With head blocks enabled in the settings, taking 12 leaves 11 and 13 in the head list, so
    // index 0 below picks 11; the untouched tail list gives 22 for index 1.
    use.Head.Take(12);
    ui::TfrmSelectMi blocks(settings, use);
    blocks.cbMiHead->setCurrentIndex(0);
    blocks.cbMiEnd->setCurrentIndex(1);
    save(blocks, "dialog_blocks.png");

    ui::TfrmDownPress discharge(settings, stand);
    save(discharge, "dialog_discharge.png");

    ui::TfrmPressRnd average;
    average.StartAveraging(10, 0, 0);
    for (double p : {5.01, 5.02, 5.0})
        average.AddSample(0, 0, p);
    save(average, "dialog_average.png");
    average.done(0);

    ui::TfrmDiapazon range;
    range.SetRange({{2026, 1, 12}, {2026, 12, 16}});
    save(range, "dialog_range.png");
}

}  // namespace screens
