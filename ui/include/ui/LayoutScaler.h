#pragma once
// Forms that follow the main window's size remember each child's design
// geometry and font size and rescale them by the client-size factors.
// The Tag property marks exceptions: -2 is laid out by code and never
// rescaled, -1 keeps its font size.
#include <QPointer>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace ui {

constexpr int TagNotScaled = -2;
constexpr int TagKeepFont = -1;

// How a child is anchored in its parent; decides which sides scale.
enum TAlign : int { alNone = 0, alTop, alBottom, alLeft, alRight, alClient, alCustom };

void SetTag(QWidget* widget, int tag);
int Tag(const QWidget* widget);  // 0 when never set
void SetAlign(QWidget* widget, TAlign align);
TAlign Align(const QWidget* widget);

// Rounding of scaled sizes: to the nearest integer, halves to even.
int RoundEven(double x);

class TLayoutScaler {
public:
    // Remembers the design state of every descendant of `form` whose Tag is
    // not -2, and the form's client size.
    void Remember(QWidget* form);
    // Rescales to the form's current size; returns (kx, ky), or (1, 1) when
    // nothing was remembered or the design size is empty.
    QSizeF Rescale();
    // Rescales for an explicit client size (the form's own size otherwise).
    QSizeF RescaleTo(const QSize& client);

    QSize DesignSize() const { return design_; }
    int Count() const { return int(items_.size()); }

private:
    struct TItem {
        QPointer<QWidget> Widget;
        QRect Bounds;
        double FontSize = 0;
    };
    QPointer<QWidget> form_;
    QSize design_;
    std::vector<TItem> items_;
};

}  // namespace ui
