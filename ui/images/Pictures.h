#pragma once
// The pictures of the Images folder, painted by the project itself.
#include <QImage>
#include <QString>
#include <vector>

namespace images {

struct TPicture {
    QString Name;  // file name in the Images folder
    QImage Image;
};

// Every picture the program loads, by file name.
std::vector<TPicture> AllPictures();

}  // namespace images
