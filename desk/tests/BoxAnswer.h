#pragma once
// Answers the next message box the window shows with a chosen button and
// keeps the box's text for the test to read.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

namespace desk::test {

// Answers the next message box with `button` and keeps its text.
class TBoxAnswer {
public:
    explicit TBoxAnswer(QString button) : button_(std::move(button)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start();
    }
    bool Answered() const { return !text_.isEmpty(); }
    const QString& Text() const { return text_; }

private:
    void Look() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible())
                continue;
            for (QAbstractButton* b : box->buttons())
                if (b->text().remove('&') == button_) {
                    text_ = box->text();
                    timer_.stop();
                    b->click();
                    return;
                }
        }
    }

    QString button_;
    QString text_;
    QTimer timer_;
};

// Closes the print preview the certificate goes to after saving.
class TPreviewCloser {
public:
    TPreviewCloser() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w);
                    d && d->isVisible() && d->windowTitle() == "Предварительный просмотр") {
                    closed_ = true;
                    d->reject();
                }
        });
        timer_.start();
    }
    bool Closed() const { return closed_; }

private:
    QTimer timer_;
    bool closed_ = false;
};

}  // namespace desk::test
