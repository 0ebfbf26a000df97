#pragma once
// "Редактор данных поезда": completes a certificate already in the journal.
// What the record holds is shown locked; only the empty values can be typed
// or chosen. The record changes only when the operator stores, and the
// editor never touches the journal: its caller writes the record.
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "journal/Comments.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace app { class TVoktSettings; }
namespace cert { class TPressTable; }
namespace journal { class TVU45Proxy; }

namespace desk {

class TfrmEditor : public QDialog {
    Q_OBJECT
public:
    TfrmEditor(const app::TVoktSettings& settings, QWidget* parent = nullptr);
    ~TfrmEditor() override;

    // Shows the record (not owned); nothing for none.
    void LoadRecord(journal::TVU45Proxy* record);
    // Writes the filled values, the typed table rows and the comments back.
    void StoreRecord();
    bool Changed() const { return changed_; }

    // Closing without "Сохранить" asks when something was typed.
    void reject() override;

private:
    void BuildControls();
    QWidget* BuildTrainGroup();
    QWidget* BuildTable();
    QWidget* BuildIdentification();
    QLineEdit* Edit(const char* field, const char* caption);
    QLabel* Static(const char* field, const char* caption);
    QComboBox* DropDown(const char* field, const char* caption, const std::vector<std::string>& items);
    void SetChanged(bool changed);
    void ShowWagon(int number);
    void TableEdited(int row);
    void RecomputeHandBrake();
    void RecomputePressing();
    void RecomputeTotals();
    void CheckTail();
    QString ShownText(const std::string& field) const;
    QString Text(const char* field) const;

    const app::TVoktSettings& settings_;
    journal::TVU45Proxy* record_ = nullptr;
    journal::TCommentList comments_;
    std::unique_ptr<cert::TPressTable> table_;
    bool recordHadRows_ = false;
    bool changed_ = false;
    bool decided_ = false;

    QLineEdit* cMiddleVagon[5] = {};
    QPushButton* wagonButtons_[5] = {};
    QLineEdit* cAllOs = nullptr;
    QLineEdit* cManualOs = nullptr;
    QLineEdit* cBulk = nullptr;
    QLineEdit* cPressureEnd = nullptr;
    QLabel* cWantManualOs = nullptr;
    QLabel* cForMultip = nullptr;
    QLabel* cAllEnterOs = nullptr;
    QLabel* cAllPress = nullptr;
    QLabel* cPressureGo = nullptr;
    QComboBox* cMultip = nullptr;
    QComboBox* cKPress = nullptr;
    QComboBox* cLocoSeries = nullptr;
    QLabel* stLoco = nullptr;
    QTableWidget* sgTable = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnComments = nullptr;
};

}  // namespace desk
