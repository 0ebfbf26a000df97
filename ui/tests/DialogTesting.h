#pragma once
// What the dialog tests share: accessible names as a screen reader reads
// them, a step that runs once a modal dialog shows, pictures for people.
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace ui::test {

inline QString AccessibleName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face != nullptr ? face->text(QAccessible::Name) : QString();
}

// The text of the label that names the widget. Edits and combo boxes are
// named by their label this way (on Linux a combo's own name is its text).
inline QString LabelledBy(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    if (face == nullptr)
        return {};
    const auto labels = face->relations(QAccessible::Label);
    return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
}

// Types `text` key by key into the focused part of `widget` (QTest's own
// key clicks know only Latin letters).
inline void TypeText(QWidget* widget, const QString& text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

// Runs `step` on the first modal dialog of type T that shows.
template <typename T>
void WhenShown(std::function<void(T*)> step)
{
    auto* timer = new QTimer();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        step(dialog);
    });
    timer->start();
}

// Writes the dialog's picture to $OVIT_SCREENS (default: a folder in the
// temporary directory) for people to look at.
inline void SavePicture(QWidget& widget, const QString& name)
{
    QString folder = qEnvironmentVariable("OVIT_SCREENS");
    if (folder.isEmpty())
        folder = QDir::temp().filePath("ovit-dialogs");
    QDir().mkpath(folder);
    widget.grab().save(QDir(folder).filePath(name));
}

}  // namespace ui::test
