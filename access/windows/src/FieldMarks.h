#pragma once
// The pieces the user editor and the password dialog share: a label named
// as its edit's buddy (so a screen reader names the edit), a masked edit,
// the red "*" beside a field.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace accesswin {

inline QLabel* BuddyLabel(QWidget* parent, const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

inline QLineEdit* PasswordEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(64);
    return edit;
}

inline QLabel* RedMark(QWidget* parent, const char* name, const QString& hint) {
    auto* mark = new QLabel("*", parent);
    mark->setObjectName(name);
    mark->setStyleSheet("color: red; font-weight: bold;");
    mark->setToolTip(hint);
    mark->setFixedWidth(12);
    return mark;
}

inline void AddRow(QGridLayout* grid, int row, QLabel* label, QWidget* field, QWidget* mark) {
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    if (mark)
        grid->addWidget(mark, row, 2);
}

// The OK and "Отмена" buttons at the right of a row.
inline QHBoxLayout* OkCancelRow(QWidget* parent, const QString& okText, QPushButton*& ok, QPushButton*& cancel) {
    ok = new QPushButton(okText, parent);
    ok->setObjectName("btnOK");
    ok->setDefault(true);
    cancel = new QPushButton("Отмена", parent);
    cancel->setObjectName("btnCancel");
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

}  // namespace accesswin
