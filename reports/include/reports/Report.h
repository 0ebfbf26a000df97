#pragma once
// A report being prepared: one template, the program's datasets, and what
// the program changed on the template's objects by name (a memo's text, an
// object hidden or shown, the drawing of a picture view). Prepare() lays the
// bands out into pages of a prepared document; several reports can be
// prepared into one document, page numbers running across them.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "reports/Template.h"

class QPainter;
class QRectF;

namespace reports {

// A dataset the engine asks for values: rows 0 .. RowCount-1; RecNo is the
// row being printed, advanced by the engine. Value is called with a field
// name of Fields only; a field outside them prints empty.
struct TDataset {
    std::string Name;
    std::vector<std::string> Fields;
    int RowCount = 0;
    int RecNo = 0;
    std::function<std::string(const std::string& field)> Value;
};

// Draws a picture view's content into the given rectangle (device units).
using TPictureDraw = std::function<void(QPainter& painter, const QRectF& target)>;

// One object placed on a prepared page: absolute millimetres, texts
// resolved except for the page number and page count.
struct TPlaced {
    TObject Object;
    std::shared_ptr<const TPictureDraw> Picture;  // picture views only
};

struct TPreparedPage {
    double Width = 210, Height = 297;
    std::vector<TPlaced> Items;
};

class TPreparedDocument {
public:
    const std::vector<TPreparedPage>& Pages() const { return pages_; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    // A memo's printable text on page `index` (0-based): page number and
    // page count filled in.
    std::string TextOf(const TPlaced& item, int index) const;
    // All memo texts of a page, top to bottom: for tests and exports.
    std::vector<std::string> Texts(int index) const;

private:
    friend class TLayout;
    std::vector<TPreparedPage> pages_;
};

class TReport {
public:
    explicit TReport(TTemplate report);

    const TTemplate& Template() const { return template_; }

    // The datasets are borrowed: they must outlive Prepare.
    void AddDataset(TDataset* dataset);
    TDataset* FindDataset(const std::string& name) const;

    // Objects found by name; false when the template has no such object.
    bool HasObject(const std::string& name) const;
    void SetVisible(const std::string& name, bool visible);
    void SetMemoText(const std::string& name, const std::string& text);
    void SetPicture(const std::string& name, TPictureDraw draw);
    void ClearPicture(const std::string& name);

    // The print time for [Time] and [Date]: "HH:MM:SS" and "DD.MM.YYYY";
    // empty means the clock at Prepare.
    void SetPrintTime(const std::string& time, const std::string& date);

    // Lays the template out and appends its pages to the document.
    void Prepare(TPreparedDocument& document);

private:
    struct TOverride {
        int Visible = -1;  // -1 as in the template
        bool HasText = false;
        std::string Text;
        std::shared_ptr<const TPictureDraw> Picture;
    };
    TOverride& Override(const std::string& name);

    TTemplate template_;
    std::vector<TDataset*> datasets_;
    std::map<std::string, TOverride> overrides_;
    std::string time_, date_;

    friend class TLayout;
};

// Expressions of a memo text: [dataset."Field"], [Page], [PageCount],
// [Time], [Date], [Hour], [Minute] (of the print time). Anything else between brackets stays as written. Page
// number and count become markers that TPreparedDocument::TextOf fills.
std::string ExpandText(const std::string& text, const std::vector<TDataset*>& datasets, const std::string& time,
                       const std::string& date);
std::string FillPageNumbers(const std::string& text, int page, int pageCount);

}  // namespace reports
