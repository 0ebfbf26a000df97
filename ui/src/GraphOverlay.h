#pragma once
// The layer above the chart that draws the labels and picture marks. It is
// an item of the chart's scene, so it is drawn wherever the scene is: on
// screen, into an image or onto a printer.
#include <QGraphicsItem>

namespace ui {

class TGraphControl;

class TGraphOverlay : public QGraphicsItem {
public:
    explicit TGraphOverlay(TGraphControl* owner);
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget) override;

private:
    TGraphControl* owner_;
};

}  // namespace ui
