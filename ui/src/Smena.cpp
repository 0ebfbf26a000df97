/*
 * Edits the shift data as four text fields and writes them to the settings. The constructor builds
 * the controls once, while showEvent fills them from the settings, so edits abandoned with Cancel
 * are gone when the dialog is next shown. Store hands over the fields together and closes the
 * dialog as accepted.
 */
#include "ui/Smena.h"

#include <QLineEdit>
#include <QPushButton>

#include "DialogParts.h"
#include "dialogcore/ShiftData.h"

namespace ui {

namespace {

QLineEdit* AddEdit(QWidget* parent, const char* name, const QString& caption, int top)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(140, top, 220, 26);
    // The caption is 20 high beside an edit of 26, so starting (26 - 20) / 2 = 3 lower centres it.
    AddLabel(parent, caption, edit, QRect(12, top + 3, 124, 20));
    return edit;
}

}  // namespace

TfrmSmena::TfrmSmena(app::TVoktSettings& settings, QWidget* parent)
    : TScaledDialog(parent), settings_(settings)
{
    setObjectName("frmSmena");
    setWindowTitle("Регистрация смены");

    edSmena = AddEdit(this, "edSmena", "Смена:", 12);
    edOperator = AddEdit(this, "edOperator", "ФИО оператора:", 46);
    edBeginInspector = AddEdit(this, "edBeginInspector", "Гл. осмоторщик:", 80);
    edEndInspector = AddEdit(this, "edEndInspector", "Хв. осмоторщик:", 114);

    btnOK = AddButton(this, "btnOK", "ОК", QRect(160, 156, 96, 28));
    btnCancel = AddButton(this, "btnCancel", "Отмена", QRect(264, 156, 96, 28));
    connect(btnOK, &QPushButton::clicked, this, &TfrmSmena::Store);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edSmena, &QLineEdit::returnPressed, this, &TfrmSmena::Store);
    connect(edBeginInspector, &QLineEdit::returnPressed, this, &TfrmSmena::Store);

    RememberDesign(372, 196);
}

void TfrmSmena::showEvent(QShowEvent* event)
{
    TScaledDialog::showEvent(event);
    const dialogcore::TShiftData data = dialogcore::ReadShift(settings_);
    edSmena->setText(QString::fromStdString(data.Shift));
    edOperator->setText(QString::fromStdString(data.Operator));
    edBeginInspector->setText(QString::fromStdString(data.BeginInspector));
    edEndInspector->setText(QString::fromStdString(data.EndInspector));
    edSmena->setFocus();
    // With the whole text selected, typing replaces the old shift at once.
    edSmena->selectAll();
}

void TfrmSmena::Store()
{
    // The braced values carry no names, so their order alone decides which text lands in which
    // field.
    dialogcore::StoreShift(settings_, {edSmena->text().toStdString(), edOperator->text().toStdString(),
                                       edBeginInspector->text().toStdString(),
                                       edEndInspector->text().toStdString()});
    accept();
}

}  // namespace ui
