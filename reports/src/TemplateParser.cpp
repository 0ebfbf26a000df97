// The template reader. Strict on purpose: a typo in an element or attribute
// name would otherwise print a certificate with a silently missing box.
#include "reports/Template.h"

#include <QFile>
#include <QString>
#include <QXmlStreamReader>

#include <cmath>
#include <initializer_list>

namespace reports {

namespace {

// 4 MiB, or 4194304 bytes. Only LoadTemplateFile applies it; text handed straight to ParseTemplate
// is not measured.
constexpr qint64 kMaxTemplateBytes = 4 * 1024 * 1024;
// Bounds page sizes, band heights and object coordinates one at a time, not their sums: x and
// width may each be 2000.
constexpr double kMaxMillimetres = 2000;

// A line of 0 means no line is known, and the message then leaves that part out.
std::string ErrorText(const std::string& file, int line, const std::string& what)
{
    std::string text = "Шаблон отчета \"" + file + "\"";
    if (line > 0)
        text += ", строка " + std::to_string(line);
    return text + ": " + what;
}

// A recursive descent over one forward-only stream. Each of ReadPage, ReadBand and ReadObject is
// entered with the stream on its element's start tag and returns with it on the matching end tag;
// the NextChild loops of the callers depend on that. Attributes belong to the current start tag,
// so they must be read before the stream moves on.
class TReader {
public:
    // fromRawData does not copy the bytes, so the text must outlive the reader.
    TReader(const std::string& text, const std::string& file)
        : xml_(QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size()))), file_(file)
    {
    }

    TTemplate Read();

private:
    // Reports the line the stream has reached, so an error found after moving on points there and
    // not at the element's start. Being noreturn, it can also end a function that returns a value.
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw TTemplateError(file_, static_cast<int>(xml_.lineNumber()), what);
    }
    std::string Element() const { return xml_.name().toString().toStdString(); }

    void CheckAttributes(std::initializer_list<const char*> allowed) const;
    bool Has(const char* name) const { return xml_.attributes().hasAttribute(QLatin1String(name)); }
    std::string Text(const char* name, const std::string& fallback = {}) const;
    double Number(const char* name, double fallback, double low, double high) const;
    bool Flag(const char* name, bool fallback) const;
    TColor Color(const char* name, TColor fallback) const;

    // Skips whitespace and comments up to the next element or the parent's end;
    // returns false at the parent's end.
    bool NextChild();

    TPage ReadPage();
    TBand ReadBand();
    TObject ReadObject();
    void ReadFontAndText(TObject& object);

    QXmlStreamReader xml_;
    std::string file_;
};

// Has to run while the stream is still on the start tag. The caller passes the full list for its
// element, so a new attribute must be added there as well as read.
void TReader::CheckAttributes(std::initializer_list<const char*> allowed) const
{
    for (const QXmlStreamAttribute& attribute : xml_.attributes()) {
        bool known = false;
        for (const char* name : allowed)
            known = known || attribute.name() == QLatin1String(name);
        if (!known)
            Fail("неизвестный атрибут \"" + attribute.name().toString().toStdString() + "\" у <" + Element() + ">");
    }
}

// The fallback stands in only for a missing attribute. One that is present but empty gives an
// empty string, so align="" is rejected instead of becoming "left".
std::string TReader::Text(const char* name, const std::string& fallback) const
{
    if (!Has(name))
        return fallback;
    return xml_.attributes().value(QLatin1String(name)).toString().toStdString();
}

// Both limits are inclusive, and the fallback is returned without a range check. The conversion
// follows the C locale, so "12.5" is read and "12,5" is an error.
double TReader::Number(const char* name, double fallback, double low, double high) const
{
    if (!Has(name))
        return fallback;
    bool ok = false;
    const double value = xml_.attributes().value(QLatin1String(name)).toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < low || value > high)
        Fail("атрибут \"" + std::string(name) + "\" должен быть числом от " + QString::number(low).toStdString() +
             " до " + QString::number(high).toStdString());
    return value;
}

bool TReader::Flag(const char* name, bool fallback) const
{
    if (!Has(name))
        return fallback;
    const std::string value = Text(name);
    if (value == "1" || value == "true")
        return true;
    if (value == "0" || value == "false")
        return false;
    Fail("атрибут \"" + std::string(name) + "\" должен быть 0 или 1");
}

// The result is 0xAARRGGBB with full opacity: "#FF8000" parses to 0xFF8000 and becomes 0xFFFF8000.
// The word "none" gives kNoColor, which callers also use as the default fill.
TColor TReader::Color(const char* name, TColor fallback) const
{
    if (!Has(name))
        return fallback;
    const QString value = xml_.attributes().value(QLatin1String(name)).toString().trimmed();
    if (value == QLatin1String("none"))
        return kNoColor;
    bool ok = false;
    const uint rgb = value.mid(1).toUInt(&ok, 16);
    if (!value.startsWith(QLatin1Char('#')) || value.size() != 7 || !ok)
        Fail("атрибут \"" + std::string(name) + "\" должен быть цветом вида #RRGGBB или none");
    return 0xFF000000u | rgb;
}

// The caller must consume a child through its end tag before calling again; otherwise the child's
// end would be taken for the parent's and the loop would stop early.
bool TReader::NextChild()
{
    while (!xml_.atEnd()) {
        switch (xml_.readNext()) {
        case QXmlStreamReader::StartElement:
            return true;
        case QXmlStreamReader::EndElement:
            return false;
        case QXmlStreamReader::Characters:
            // Indentation between elements arrives as character data too, so only text that is not
            // blank is an error.
            if (!xml_.isWhitespace())
                Fail("лишний текст внутри <" + Element() + ">");
            break;
        default:
            break;
        }
    }
    // A markup error also makes atEnd() true, so the loop ends and the cause is sorted out here.
    // Both branches throw, so false is returned only for a real end tag.
    if (xml_.hasError())
        Fail("нарушена разметка XML (" + xml_.errorString().toStdString() + ")");
    Fail("файл оборвался");
}

TTemplate TReader::Read()
{
    TTemplate result;
    result.File = file_;
    // Skips the XML declaration, comments and anything else ahead of the root element.
    while (!xml_.atEnd() && xml_.readNext() != QXmlStreamReader::StartElement) {
    }
    if (xml_.hasError())
        Fail("это не шаблон отчета: нарушена разметка XML (" + xml_.errorString().toStdString() + ")");
    if (!xml_.isStartElement())
        Fail("файл пуст");
    if (xml_.name() != QLatin1String("ovitreport"))
        Fail("это не шаблон отчета ОВИТ (корневой элемент <" + Element() + ">, ожидается <ovitreport>)");
    CheckAttributes({"version"});
    // A missing version reads as an empty string and is refused here as well.
    if (Text("version") != "1")
        Fail("неподдерживаемая версия шаблона \"" + Text("version") + "\" (ожидается 1)");
    while (NextChild()) {
        if (xml_.name() != QLatin1String("page"))
            Fail("неизвестный элемент <" + Element() + "> (ожидается <page>)");
        result.Pages.push_back(ReadPage());
    }
    // Anything after the root must still be well-formed.
    while (!xml_.atEnd())
        xml_.readNext();
    if (xml_.hasError())
        Fail("нарушена разметка XML (" + xml_.errorString().toStdString() + ")");
    // Callers can rely on at least one page in a parsed template, though a page may have no bands.
    if (result.Pages.empty())
        Fail("в шаблоне нет ни одной страницы <page>");
    return result;
}

TPage TReader::ReadPage()
{
    CheckAttributes({"width", "height", "margin-left", "margin-top", "margin-right", "margin-bottom"});
    TPage page;
    // The defaults come from TPage itself, so a page without attributes keeps the sizes and
    // margins set there.
    page.Width = Number("width", page.Width, 50, kMaxMillimetres);
    page.Height = Number("height", page.Height, 50, kMaxMillimetres);
    page.MarginLeft = Number("margin-left", page.MarginLeft, 0, 100);
    page.MarginTop = Number("margin-top", page.MarginTop, 0, 100);
    page.MarginRight = Number("margin-right", page.MarginRight, 0, 100);
    page.MarginBottom = Number("margin-bottom", page.MarginBottom, 0, 100);
    // Each margin may be valid alone and still leave nothing: on a page 50 wide, margins of 25 and
    // 25 add up to 50 and are refused. The comparison keeps the printable area above zero.
    if (page.MarginLeft + page.MarginRight >= page.Width || page.MarginTop + page.MarginBottom >= page.Height)
        Fail("поля страницы не оставляют места для печати");
    while (NextChild()) {
        if (xml_.name() != QLatin1String("band"))
            Fail("неизвестный элемент <" + Element() + "> (ожидается <band>)");
        page.Bands.push_back(ReadBand());
    }
    return page;
}

TBand TReader::ReadBand()
{
    CheckAttributes({"type", "name", "height", "dataset"});
    TBand band;
    // Taken before the children are read, because by then the stream stands on the band's end tag.
    band.SourceLine = static_cast<int>(xml_.lineNumber());
    const std::string type = Text("type");
    if (type == "pageheader")
        band.Kind = TBandKind::PageHeader;
    else if (type == "title")
        band.Kind = TBandKind::Title;
    else if (type == "masterdata")
        band.Kind = TBandKind::MasterData;
    else if (type == "summary")
        band.Kind = TBandKind::Summary;
    else if (type == "pagefooter")
        band.Kind = TBandKind::PageFooter;
    else
        Fail("неизвестный тип полосы \"" + type + "\" (pageheader, title, masterdata, summary, pagefooter)");
    band.Name = Text("name");
    // A missing height becomes 0, and such a band does not move the layout down. The height is not
    // compared with the page here; the layout copes with a band that is too tall.
    band.Height = Number("height", 0, 0, kMaxMillimetres);
    band.Dataset = Text("dataset");
    // Other band types may carry a dataset name without complaint, but the layout looks it up only
    // for master data.
    if (band.Kind == TBandKind::MasterData && band.Dataset.empty())
        Fail("полосе данных не указан набор данных (dataset)");
    while (NextChild())
        band.Objects.push_back(ReadObject());
    return band;
}

// Works in two steps: the element name fixes the kind and its permitted attributes, then the
// shared values are read. Lines and boxes take different branches because a line is given by its
// end points.
TObject TReader::ReadObject()
{
    TObject object;
    object.SourceLine = static_cast<int>(xml_.lineNumber());
    // Kept as a copy because the nested-element error below is raised after the stream has moved
    // on to the child.
    const std::string element = Element();
    if (element == "memo") {
        object.Kind = TObjectKind::Memo;
        CheckAttributes({"name", "x", "y", "width", "height", "visible", "frame", "frame-width", "frame-color", "fill",
                         "font", "size", "bold", "italic", "color", "align", "valign", "wrap", "rotation"});
    } else if (element == "rect") {
        object.Kind = TObjectKind::Rect;
        CheckAttributes({"name", "x", "y", "width", "height", "visible", "frame", "frame-width", "frame-color", "fill"});
        // Marks a rect as framed by default; the frame code below reads this back as its fallback
        // before clearing it.
        object.Frame = kFrameAll;
    } else if (element == "picture") {
        object.Kind = TObjectKind::Picture;
        CheckAttributes({"name", "x", "y", "width", "height", "visible", "frame", "frame-width", "frame-color"});
    } else if (element == "line") {
        object.Kind = TObjectKind::Line;
        CheckAttributes({"name", "x1", "y1", "x2", "y2", "visible", "width", "color"});
    } else {
        Fail("неизвестный элемент <" + element + "> (memo, rect, line, picture)");
    }
    object.Name = Text("name");
    object.Visible = Flag("visible", true);
    if (object.Kind == TObjectKind::Line) {
        object.X = Number("x1", 0, 0, kMaxMillimetres);
        object.Y = Number("y1", 0, 0, kMaxMillimetres);
        // W and H hold the offset to the second point and can be negative: x1 = 50 and x2 = 20
        // give W = -30. The range check applies to the end points, not to the offset.
        object.W = Number("x2", 0, 0, kMaxMillimetres) - object.X;
        object.H = Number("y2", 0, 0, kMaxMillimetres) - object.Y;
        // For a line, "width" is the stroke thickness and not the horizontal extent; it shares the
        // frame fields with the boxes.
        object.FrameWidth = Number("width", object.FrameWidth, 0, 10);
        object.FrameColor = Color("color", kBlack);
    } else {
        object.X = Number("x", 0, 0, kMaxMillimetres);
        object.Y = Number("y", 0, 0, kMaxMillimetres);
        object.W = Number("width", 0, 0, kMaxMillimetres);
        object.H = Number("height", 0, 0, kMaxMillimetres);
        // With no frame attribute a rect gets all four sides, while a memo or a picture gets none.
        const std::string frame = Text("frame", object.Frame == kFrameAll ? "all" : "");
        object.Frame = 0;
        // "all" is spelled out as "ltrb" first, so the loop sees only side letters. "lt" sets the
        // left and top bits, a repeated letter changes nothing, and an empty value equals "none".
        for (char side : frame == "all" ? std::string("ltrb") : frame == "none" ? std::string() : frame) {
            if (side == 'l') object.Frame |= kFrameLeft;
            else if (side == 't') object.Frame |= kFrameTop;
            else if (side == 'r') object.Frame |= kFrameRight;
            else if (side == 'b') object.Frame |= kFrameBottom;
            else Fail("атрибут \"frame\" должен быть all, none или набором букв l, t, r, b");
        }
        object.FrameWidth = Number("frame-width", object.FrameWidth, 0, 10);
        object.FrameColor = Color("frame-color", kBlack);
    }
    if (object.Kind == TObjectKind::Rect)
        object.Fill = Color("fill", kNoColor);
    // Reading the memo's text already consumes its end tag. Going on to NextChild would step into
    // the band's content, hence the early return.
    if (object.Kind == TObjectKind::Memo) {
        ReadFontAndText(object);
        return object;
    }
    // This call is needed even for <rect/>: it moves the stream to the object's end tag, where
    // ReadBand expects it.
    if (NextChild())
        Fail("у <" + element + "> не бывает вложенных элементов");
    return object;
}

// All attributes are read before the text, since readElementText leaves the start tag and they are
// gone after it.
void TReader::ReadFontAndText(TObject& object)
{
    object.Fill = Color("fill", kNoColor);
    object.Font.Family = Text("font", object.Font.Family);
    object.Font.Size = Number("size", object.Font.Size, 1, 200);
    object.Font.Bold = Flag("bold", false);
    object.Font.Italic = Flag("italic", false);
    object.TextColor = Color("color", kBlack);
    object.Wrap = Flag("wrap", true);
    const std::string align = Text("align", "left");
    if (align == "left") object.HAlign = THAlign::Left;
    else if (align == "center") object.HAlign = THAlign::Center;
    else if (align == "right") object.HAlign = THAlign::Right;
    else Fail("атрибут \"align\" должен быть left, center или right");
    const std::string valign = Text("valign", "top");
    if (valign == "top") object.VAlign = TVAlign::Top;
    else if (valign == "center") object.VAlign = TVAlign::Center;
    else if (valign == "bottom") object.VAlign = TVAlign::Bottom;
    else Fail("атрибут \"valign\" должен быть top, center или bottom");
    const double rotation = Number("rotation", 0, 0, 90);
    // Number has already limited the value to 0 to 90, so this refuses what lies between, such as
    // 45. Both permitted values are exact in a double, and so is the cast to int.
    if (rotation != 0 && rotation != 90)
        Fail("атрибут \"rotation\" должен быть 0 или 90");
    object.Rotation = static_cast<int>(rotation);
    // The memo's text: characters only; <br/> is not needed, a newline is kept.
    const QString text = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    // Checked before the general case, because hasError() is true for this error too and would
    // hide the clearer message.
    if (xml_.error() == QXmlStreamReader::UnexpectedElementError)
        Fail("в тексте <memo> допустим только текст");
    if (xml_.hasError())
        Fail("нарушена разметка XML (" + xml_.errorString().toStdString() + ")");
    object.Text = text.toStdString();
}

}  // namespace

// The base class gets the full sentence from ErrorText, while the file, line and bare reason are
// kept separately.
TTemplateError::TTemplateError(const std::string& file, int line, const std::string& what)
    : std::runtime_error(ErrorText(file, line, what)), file_(file), line_(line), what_(what)
{
}

TTemplate ParseTemplate(const std::string& text, const std::string& file)
{
    // Blank input is caught before the XML reader sees it. Empty text has no line to name and
    // passes 0; text of blanks alone passes 1.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        throw TTemplateError(file, text.empty() ? 0 : 1, "файл пуст");
    TReader reader(text, file);
    return reader.Read();
}

TTemplate LoadTemplateFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw TTemplateError(path, 0, "не удается открыть файл (" + file.errorString().toStdString() + ")");
    if (file.size() > kMaxTemplateBytes)
        throw TTemplateError(path, 0, "файл слишком велик для шаблона отчета");
    // The read has its own bound, so memory use does not depend on size() alone.
    const QByteArray bytes = file.read(kMaxTemplateBytes + 1);
    // A failed read can return no bytes; without this check it would be reported as an empty
    // template.
    if (file.error() != QFileDevice::NoError)
        throw TTemplateError(path, 0, "не удается прочитать файл (" + file.errorString().toStdString() + ")");
    // The path doubles as the file name shown in parse errors.
    return ParseTemplate(bytes.toStdString(), path);
}

}  // namespace reports
