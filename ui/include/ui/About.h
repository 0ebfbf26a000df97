#pragma once
// "О программе": product line, the site's texts from the settings and the
// program's version.
#include <QDialog>
#include <QString>

class QLabel;
class QToolButton;

namespace ui {

// The program's version as "major.minor.patch.build".
QString ProgramVersion();

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    // vcd and depo: the settings AboutVCD and AboutDepo.
    TfrmAbout(bool enableRadio, const QString& vcd, const QString& depo,
              QWidget* parent = nullptr);

    QString ProductLine() const;
    QString Version() const;
    int ProductLineLeft() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* imgBack = nullptr;
    QLabel* imgLogo = nullptr;
    QLabel* lbLine4 = nullptr;
    QLabel* lblVCD = nullptr;
    QLabel* lblDepo = nullptr;
    QLabel* lVersion = nullptr;
    QToolButton* sbClose = nullptr;
};

}  // namespace ui
