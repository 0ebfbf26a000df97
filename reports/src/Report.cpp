// Band placement: the title once, page headers on top of every page, master
// data once per row of its dataset, the summary after them, page footers at
// the bottom of every page. A band that does not fit goes to a new page; a
// band taller than a whole page is placed anyway (its objects are clipped
// when drawn) so that no template can make the layout loop.
#include "reports/Report.h"

#include <QDateTime>

namespace reports {

namespace {

constexpr int kMaxPages = 5000;
constexpr double kEpsilon = 1e-6;

}  // namespace

std::string TPreparedDocument::TextOf(const TPlaced& item, int index) const
{
    return FillPageNumbers(item.Object.Text, index + 1, PageCount());
}

std::vector<std::string> TPreparedDocument::Texts(int index) const
{
    std::vector<std::string> texts;
    for (const TPlaced& item : pages_.at(static_cast<std::size_t>(index)).Items)
        if (item.Object.Kind == TObjectKind::Memo)
            texts.push_back(TextOf(item, index));
    return texts;
}

TReport::TReport(TTemplate report) : template_(std::move(report)) {}

void TReport::AddDataset(TDataset* dataset)
{
    for (TDataset*& known : datasets_)
        if (known->Name == dataset->Name) {
            known = dataset;
            return;
        }
    datasets_.push_back(dataset);
}

TDataset* TReport::FindDataset(const std::string& name) const
{
    for (TDataset* dataset : datasets_)
        if (dataset->Name == name)
            return dataset;
    return nullptr;
}

bool TReport::HasObject(const std::string& name) const
{
    if (name.empty())
        return false;
    for (const TPage& page : template_.Pages)
        for (const TBand& band : page.Bands)
            for (const TObject& object : band.Objects)
                if (object.Name == name)
                    return true;
    return false;
}

TReport::TOverride& TReport::Override(const std::string& name) { return overrides_[name]; }

void TReport::SetVisible(const std::string& name, bool visible) { Override(name).Visible = visible ? 1 : 0; }

void TReport::SetMemoText(const std::string& name, const std::string& text)
{
    TOverride& change = Override(name);
    change.HasText = true;
    change.Text = text;
}

void TReport::SetPicture(const std::string& name, TPictureDraw draw)
{
    Override(name).Picture = std::make_shared<const TPictureDraw>(std::move(draw));
}

void TReport::ClearPicture(const std::string& name) { Override(name).Picture.reset(); }

void TReport::SetPrintTime(const std::string& time, const std::string& date)
{
    time_ = time;
    date_ = date;
}

// One template page laid out into as many prepared pages as it needs.
class TLayout {
public:
    TLayout(TReport& report, const TPage& page, TPreparedDocument& document, std::string time, std::string date)
        : report_(report), page_(page), document_(document), time_(std::move(time)), date_(std::move(date))
    {
        for (const TBand& band : page_.Bands)
            if (band.Kind == TBandKind::PageFooter)
                footerHeight_ += band.Height;
        top_ = page_.MarginTop;
        bottom_ = page_.Height - page_.MarginBottom;
    }

    void Run()
    {
        StartPage(true);
        for (const TBand& band : page_.Bands) {
            if (band.Kind != TBandKind::MasterData)
                continue;
            TDataset* dataset = report_.FindDataset(band.Dataset);
            if (!dataset)
                continue;  // an unknown dataset has no rows to print
            for (int row = 0; row < dataset->RowCount; ++row) {
                dataset->RecNo = row;
                PlaceBand(band);
            }
        }
        Place(TBandKind::Summary);
        FinishPage();
    }

private:
    // The first page opens with the title, then the page header (column
    // heads follow the report's heading); later pages with the header.
    void StartPage(bool first = false)
    {
        if (document_.PageCount() >= kMaxPages)
            throw TTemplateError(report_.Template().File, 0,
                                 "отчет вышел длиннее " + std::to_string(kMaxPages) + " страниц");
        TPreparedPage prepared;
        prepared.Width = page_.Width;
        prepared.Height = page_.Height;
        document_.pages_.push_back(std::move(prepared));
        y_ = top_;
        if (first)
            for (const TBand& band : page_.Bands)
                if (band.Kind == TBandKind::Title)
                    Put(band);
        for (const TBand& band : page_.Bands)
            if (band.Kind == TBandKind::PageHeader)
                Put(band);
        contentTop_ = y_;
    }

    void FinishPage()
    {
        y_ = bottom_ - footerHeight_;
        for (const TBand& band : page_.Bands)
            if (band.Kind == TBandKind::PageFooter)
                Put(band);
    }

    void Place(TBandKind kind)
    {
        for (const TBand& band : page_.Bands)
            if (band.Kind == kind)
                PlaceBand(band);
    }

    void PlaceBand(const TBand& band)
    {
        const bool fits = y_ + band.Height <= bottom_ - footerHeight_ + kEpsilon;
        if (!fits && y_ > contentTop_ + kEpsilon) {
            FinishPage();
            StartPage();
        }
        Put(band);
    }

    // Copies the band's objects onto the current page at the current height.
    void Put(const TBand& band)
    {
        TPreparedPage& page = document_.pages_.back();
        for (const TObject& object : band.Objects) {
            TPlaced placed{object, nullptr};
            const auto change = report_.overrides_.find(object.Name);
            const bool known = !object.Name.empty() && change != report_.overrides_.end();
            if (known && change->second.Visible >= 0)
                placed.Object.Visible = change->second.Visible == 1;
            if (!placed.Object.Visible)
                continue;
            if (object.Kind == TObjectKind::Memo) {
                const std::string& text = known && change->second.HasText ? change->second.Text : object.Text;
                placed.Object.Text = ExpandText(text, report_.datasets_, time_, date_);
            }
            if (object.Kind == TObjectKind::Picture && known)
                placed.Picture = change->second.Picture;
            placed.Object.X += page_.MarginLeft;
            placed.Object.Y += y_;
            page.Items.push_back(std::move(placed));
        }
        y_ += band.Height;
    }

    TReport& report_;
    const TPage& page_;
    TPreparedDocument& document_;
    std::string time_, date_;
    double footerHeight_ = 0;
    double top_ = 0, bottom_ = 0, y_ = 0, contentTop_ = 0;
};

void TReport::Prepare(TPreparedDocument& document)
{
    const QDateTime now = QDateTime::currentDateTime();
    const std::string time = time_.empty() ? now.toString(QStringLiteral("HH:mm:ss")).toStdString() : time_;
    const std::string date = date_.empty() ? now.toString(QStringLiteral("dd.MM.yyyy")).toStdString() : date_;
    for (TDataset* dataset : datasets_)
        dataset->RecNo = 0;
    for (const TPage& page : template_.Pages) {
        TLayout layout(*this, page, document, time, date);
        layout.Run();
    }
}

}  // namespace reports
