#pragma once
// The legend beside the journal's chart: closed it is one narrow button;
// opened it tells the mode colours, opened again the marks too.
#include <QWidget>

class QToolButton;

namespace desk {

class TLegendPanel : public QWidget {
    Q_OBJECT
public:
    explicit TLegendPanel(QWidget* parent = nullptr);
    int State() const { return state_; }
    void SetState(int state);

private:
    int state_ = 0;
    QWidget* pUnderModes = nullptr;
    QWidget* pUnderMarks = nullptr;
    QToolButton* sbShowModesLegend = nullptr;
    QToolButton* sbCloseModesLegend = nullptr;
};

}  // namespace desk
