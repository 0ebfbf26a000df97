/*
 * Small helpers for the windows: a painted background, an on/off flag kept on a widget, Qt's own
 * texts in Russian and paths into the image folder. LoadBackground takes size and face colour for
 * BackgroundImage from the label it fills, and ImagePath builds on ImagesFolder.
 */
#include "ui/ViewHelpers.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTranslator>
#include <QVariant>
#include <QWidget>

#include "platform/Paths.h"

namespace ui {

QImage BackgroundImage(const QString& file, const QSize& size, const QColor& face, bool* loaded)
{
    // An empty size would give a null image that cannot be painted on, hence at least 1 x 1.
    QImage result(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    result.fill(face);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // An ellipse over the whole picture; the inner half is pure white and
    // the colour runs out to the face colour at the rim.
    const QRectF rect(QPointF(0, 0), QSizeF(result.size()));
    QRadialGradient gradient(QPointF(0.5, 0.5), 0.5);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0.0, Qt::white);
    gradient.setColorAt(0.5, Qt::white);
    gradient.setColorAt(1.0, face);
    QPainterPath ellipse;
    ellipse.addEllipse(rect);
    painter.fillPath(ellipse, gradient);

    QImage picture;
    // An empty name counts as no picture. The gradient is returned either way, so `loaded` is how
    // a caller tells the difference.
    const bool ok = !file.isEmpty() && picture.load(file);
    if (ok) {
        // At a quarter opacity a black picture pixel over white comes out at about 191 (255 x
        // 0.75), so the gradient still shows through.
        painter.setOpacity(0.25);
        painter.drawImage(rect, picture);
    }
    if (loaded != nullptr)
        *loaded = ok;
    return result;
}

bool LoadBackground(const QString& file, QLabel* image)
{
    bool loaded = false;
    const QColor face = image->palette().color(QPalette::Button);
    image->setPixmap(QPixmap::fromImage(BackgroundImage(file, image->size(), face, &loaded)));
    return loaded;
}

bool SetComposited(QWidget* widget, bool on)
{
    // A widget that was never given the property reads as false, so switching it off then is no
    // change.
    if (IsComposited(widget) == on)
        return false;
    widget->setProperty("Composited", on);
    return true;
}

bool IsComposited(const QWidget* widget) { return widget->property("Composited").toBool(); }

bool LoadRussianTranslations(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

QString ImagesFolder()
{
    return QString::fromStdString(platform::JoinPath(platform::ProgramFolder(), "Images"));
}

QString ImagePath(const QString& name)
{
    return ImagesFolder() + QLatin1Char('/') + name;
}

}  // namespace ui
