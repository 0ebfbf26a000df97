#pragma once
// Segment bars for link quality and battery: lit segments from the bottom,
// and on TMiIndicator a status segment (gray, green, red) under them.
#include <QPixmap>
#include <QWidget>

namespace ui {

class TIndicator : public QWidget {
    Q_OBJECT
public:
    explicit TIndicator(QWidget* parent = nullptr);

    void SetValue(int n);
    void SetSegments(int n);
    int Value() const { return value_; }
    int Segments() const { return segments_; }
    // The picture segment i (0 = bottom) shows, for tests and the painter.
    virtual int Picture(int fromBottom) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    QPixmap lit_;
    QPixmap unlit_;

private:
    void Fit();
    int segments_ = 10;
    int value_ = 0;
};

class TMiIndicator : public TIndicator {
    Q_OBJECT
public:
    explicit TMiIndicator(QWidget* parent = nullptr);

    void SetStatusShown(bool on);
    void SetStatus(int colour);  // 0 gray, 1 green, 2 red
    bool StatusShown() const { return statusShown_; }
    int Status() const { return status_; }
    int Picture(int fromBottom) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap green_;
    QPixmap red_;
    bool statusShown_ = false;
    int status_ = 0;
};

}  // namespace ui
