#pragma once
// A report template: pages of bands, each band a strip of memos, lines,
// boxes and picture views placed in millimetres from the band's top-left
// corner. Templates are our own XML (root <ovitreport version="1">); the
// parser needs no GUI and reports every fault with the file and the line.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace reports {

// A template that cannot be used: the message names the file and the line.
class TTemplateError : public std::runtime_error {
public:
    TTemplateError(const std::string& file, int line, const std::string& what);
    const std::string& File() const { return file_; }
    int Line() const { return line_; }
    const std::string& What() const { return what_; }

private:
    std::string file_;
    int line_;
    std::string what_;
};

enum class TObjectKind { Memo, Line, Rect, Picture };
enum class THAlign { Left, Center, Right };
enum class TVAlign { Top, Center, Bottom };

// 0xAARRGGBB; alpha 0 means "none".
using TColor = std::uint32_t;
constexpr TColor kNoColor = 0;
constexpr TColor kBlack = 0xFF000000u;

struct TFont {
    std::string Family = "DejaVu Sans";
    double Size = 10;  // points
    bool Bold = false;
    bool Italic = false;
};

// Frame sides of a memo, box or picture.
enum TFrameSide : unsigned { kFrameLeft = 1, kFrameTop = 2, kFrameRight = 4, kFrameBottom = 8, kFrameAll = 15 };

struct TObject {
    TObjectKind Kind = TObjectKind::Memo;
    std::string Name;      // optional; how the program finds it
    double X = 0, Y = 0;   // mm from the band's top-left corner (a line: first end)
    double W = 0, H = 0;   // mm (a line: the offset of the second end)
    std::string Text;      // memo text with [..] expressions
    TFont Font;
    THAlign HAlign = THAlign::Left;
    TVAlign VAlign = TVAlign::Top;
    bool Wrap = true;
    int Rotation = 0;      // 0 or 90 (text reads bottom to top)
    unsigned Frame = 0;    // TFrameSide bits
    double FrameWidth = 0.2;  // mm; also a line's width
    TColor FrameColor = kBlack;
    TColor Fill = kNoColor;
    TColor TextColor = kBlack;
    bool Visible = true;
    int SourceLine = 0;
};

enum class TBandKind { PageHeader, Title, MasterData, Summary, PageFooter };

struct TBand {
    TBandKind Kind = TBandKind::MasterData;
    std::string Name;
    double Height = 0;      // mm
    std::string Dataset;    // master data: the dataset whose rows repeat it
    std::vector<TObject> Objects;
    int SourceLine = 0;
};

struct TPage {
    double Width = 210, Height = 297;  // mm, A4 portrait by default
    double MarginLeft = 10, MarginTop = 10, MarginRight = 10, MarginBottom = 10;
    std::vector<TBand> Bands;
};

struct TTemplate {
    std::string File;  // as given to the loader, for messages
    std::vector<TPage> Pages;
};

// Parses template text; `file` is only used in messages.
TTemplate ParseTemplate(const std::string& text, const std::string& file);
// Reads and parses a template file; a missing or unreadable file is a
// TTemplateError too (line 0).
TTemplate LoadTemplateFile(const std::string& path);

}  // namespace reports
