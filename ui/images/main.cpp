// Writes the pictures of the Images folder: ovit_images <folder>.
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "Pictures.h"

// Returns 2 for a wrong argument count and 1 when the folder or a picture cannot be written;
// pictures saved before a failure stay on disk.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ovit_images <folder>\n");
        return 2;
    }
    // Qt picks its platform plugin while constructing QGuiApplication, so this must come first;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "ovit_images: cannot create %s\n", argv[1]);
        return 1;
    }
    for (const images::TPicture& picture : images::AllPictures()) {
        const QString path = QDir(folder).filePath(picture.Name);
        if (!picture.Image.convertToFormat(QImage::Format_RGB888).save(path, "BMP")) {
            std::fprintf(stderr, "ovit_images: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
