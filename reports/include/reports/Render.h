#pragma once
// Drawing a prepared document: into any painter (a printer, the preview),
// into PDF (text stays text) and into page images.
#include <string>
#include <vector>

class QImage;
class QPainter;
class QPrinter;

namespace reports {

class TPreparedDocument;

// Draws page `index` with the painter's origin at the paper's top-left
// corner; millimetres are turned into the device's dots.
void RenderPage(QPainter& painter, const TPreparedDocument& document, int index);

// Every page, starting a new printer page between them. The printer is set
// to full-page mode with the first page's size.
bool PrintDocument(const TPreparedDocument& document, QPrinter& printer, std::string& error);

// The whole document as one PDF file. The file appears only when complete;
// on failure nothing is left at `path`.
bool WritePdf(const TPreparedDocument& document, const std::string& path, std::string& error);

// One page as an image at `dpi` dots per inch, on white.
QImage RenderPageImage(const TPreparedDocument& document, int index, int dpi);

// Every page as "<prefix>-<n>.png" (n from 1); the files written are listed.
// On failure no page is left.
bool WritePngPages(const TPreparedDocument& document, const std::string& prefix, int dpi,
                   std::vector<std::string>& written, std::string& error);

}  // namespace reports
