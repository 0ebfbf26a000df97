#pragma once
// Small services the windows share: the softened background pictures, the
// flicker-free drawing switch, the Russian texts of Qt's own dialogs.
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

class QCoreApplication;
class QLabel;
class QWidget;

namespace ui {

// A radial gradient from white in the middle to `face` at the edges, with the
// picture scaled to `size` laid over it at 25 % opacity. A picture that
// cannot be read leaves the gradient alone and `loaded` false.
QImage BackgroundImage(const QString& file, const QSize& size, const QColor& face,
                       bool* loaded = nullptr);

// Draws BackgroundImage into the label at its current size with the
// button-face colour of its palette. False when the picture could not be
// read: the label then shows the gradient alone.
bool LoadBackground(const QString& file, QLabel* image);

// Qt paints every widget through a back buffer already, so there is no style
// bit to set: the switch is remembered on the widget (property "Composited")
// for the windows that ask. Returns true when the state changed.
bool SetComposited(QWidget* widget, bool on);
bool IsComposited(const QWidget* widget);

// Installs Qt's Russian translations so the standard dialogs speak Russian.
// False when the translation file is missing.
bool LoadRussianTranslations(QCoreApplication& app);

// The Images folder beside the program.
QString ImagesFolder();
QString ImagePath(const QString& name);

}  // namespace ui
