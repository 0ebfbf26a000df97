#pragma once
// A page control whose tabs are painted by the desk's own colour rule: the
// direction pages of the main window and each direction's channel tabs.
#include <QTabBar>
#include <QTabWidget>
#include <functional>

#include "deskcore/TabLook.h"

namespace desk {

class TOwnerTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit TOwnerTabBar(QWidget* parent = nullptr) : QTabBar(parent) {}
    // The look of tab `index`; without it every tab is an idle page tab.
    std::function<TTabLook(int index)> Look;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Room for a bold caption and the icon's inset whatever the tab's state.
    QSize tabSizeHint(int index) const override;
};

class TOwnerTabs : public QTabWidget {
    Q_OBJECT
public:
    explicit TOwnerTabs(QWidget* parent = nullptr);
    void SetLook(std::function<TTabLook(int index)> look) { bar_->Look = std::move(look); }
    TOwnerTabBar* Bar() const { return bar_; }

private:
    TOwnerTabBar* bar_;
};

}  // namespace desk
