/*
 * Supplies the text for the fields the print templates ask for by name, and works out how a chart
 * is divided over pages and strips. Fields that come from a record are empty when there is none,
 * so a template can be filled without checks of its own. For the chart, PlanPages first fixes the
 * strip length and page count, and PlanStrips then walks the three time series once, giving each
 * strip the points that lie before its limit. Page and PageCount are plain state, which the caller
 * must set before a page is prepared.
 */
#include "reports/PrintValues.h"

#include <algorithm>
#include <cmath>

#include "cert/Texts.h"
#include "journal/Users.h"
#include "journal/VU45Proxy.h"

namespace reports {

// Templates write these names in their expressions and they are compared exactly, so changing one
// here empties its fields in each template that uses it.
const char* const kRecordSet = "frxUserDataSet1";
const char* const kTableSet = "frxUserTable";
const char* const kCommentsSet = "frxComments";
const char* const kMonitoringSet = "frxMonitoring";
const char* const kMonitoringHeaderSet = "frxMonitoringHeader";

const std::vector<std::string>& RecordFields()
{
    // A field must be listed here to be printed: the lookup checks this list before it asks
    // RecordValue.
    static const std::vector<std::string> fields{
        "EndVagon", "AllOs", "WantManualOs", "ManualOs", "ForMultip", "Bulk", "AllEnterOs", "AllPress",
        "TimePresentTrain", "DatePresentTrain", "TimeBeginWork", "DateBeginWork", "TimeEndWork", "DateEndWork",
        "LocoSeries", "TrainNumber", "PressureGo", "StepOfBreak", "TimeZO", "Way", "OperatorName", "Page",
        "PageCount", "Comments", "BeginInspector"};
    return fields;
}

const std::vector<std::string>& TableFields()
{
    static const std::vector<std::string> fields{"Press", "Os", "PressOs", "Other"};
    return fields;
}

const std::vector<std::string>& CommentFields()
{
    static const std::vector<std::string> fields{"Comment"};
    return fields;
}

const std::vector<std::string>& MonitoringFields()
{
    static const std::vector<std::string> fields{"FIO", "LogIn", "LogOut", "TimeWork"};
    return fields;
}

const std::vector<std::string>& MonitoringHeaderFields()
{
    static const std::vector<std::string> fields{"dBegin", "dEnd"};
    return fields;
}

const int kMinTableRows = cert::PrintOtherRows;

std::string TRecordPrint::RecordValue(const std::string& field) const
{
    // The page numbers do not depend on the record, so they are answered before the null check.
    if (field == "Page")
        return std::to_string(Page);
    if (field == "PageCount")
        return std::to_string(PageCount);
    if (!Record)
        return {};
    if (field == "TimeZO")
        return cert::TimeZOText(Record->FieldText("TimeZO"));
    if (field == "Comments") {
        // Comments that have a page of their own are not repeated in this field.
        if (!PrintComments || PrintCommentsNewPage)
            return {};
        std::string joined;
        // The separator goes only between texts: "A" and "B" give "A; B".
        for (const std::string& text : CommentTexts())
            joined += (joined.empty() ? "" : "; ") + text;
        return joined;
    }
    return Record->FieldText(field);
}

int TRecordPrint::TableRows() const
{
    // The table never shrinks below the minimum, so a short axis still leaves room for the "Other"
    // column.
    return std::max(kMinTableRows, static_cast<int>(PressAxis.size()));
}

std::string TRecordPrint::TableValue(int row, const std::string& field) const
{
    if (row < 0)
        return {};
    if (field == "Other")
        return Record ? cert::PrintOtherText(*Record, row) : std::string();
    // Rows past the end of the axis get an empty key; they exist only for the "Other" column, and
    // their remaining cells are blank.
    const std::string key = std::size_t(row) < PressAxis.size() ? PressAxis[std::size_t(row)] : std::string();
    if (field == "Press")
        return key;
    if (field != "Os" && field != "PressOs")
        return {};
    if (!Record || key.empty())
        return {};
    // The record's rows are matched by key and not by position. If two share a key, the first one
    // is printed.
    for (const journal::TVU45TableRow& entry : Record->TableRows())
        if (entry.PressOs == key)
            return field == "Os" ? entry.EnterOs : entry.PressBlock;
    return {};
}

// Builds a new list on each call, in the record's order, so changes to the comments show up at
// once.
std::vector<std::string> TRecordPrint::CommentTexts() const
{
    std::vector<std::string> texts;
    if (!Record)
        return texts;
    for (int i = 0; i < Record->Comments.Count(); ++i) {
        const journal::TComment* comment = Record->Comments.Item(i);
        if (comment && !comment->Deleted)
            texts.push_back(comment->Text);
    }
    return texts;
}

std::string MonitoringValue(const journal::TMonitorList& list, int row, const std::string& field)
{
    // A row outside the list and a null entry both end as an empty value.
    const journal::TUserMonitor* login = row >= 0 && row < list.Count() ? list.Item(row) : nullptr;
    if (!login)
        return {};
    if (field == "FIO")
        return login->User ? login->User->ShortName() : std::string();
    if (field == "LogIn")
        return login->LogInText();
    if (field == "LogOut")
        return login->LogOutText();
    if (field == "TimeWork")
        return login->WorkTime();
    return {};
}

std::string MonitoringHeaderValue(const journal::TMonitorList& list, const std::string& field)
{
    if (field == "dBegin")
        return list.FirstDay;
    if (field == "dEnd")
        return list.LastDay;
    return {};
}

// Gives the time at which a strip ends, in whole strip lengths. Page 1 has one strip and ends at
// 1; page 2 has three, ending at 2, 3 and 4; page 3 starts with (1 + 9 - 5) = 5, so the strips
// follow on without gaps.
double TPagePlan::Limit(int page, int strip) const
{
    if (page <= 1)
        return StripLength;
    return (strip + 3 * page - 5) * StripLength;
}

TPagePlan PlanPages(int timeDelimeter, bool samples, double lastMinute, bool commentsPage)
{
    TPagePlan plan;
    plan.CommentsPage = commentsPage;
    plan.HasChart = samples;
    if (samples) {
        const double a = timeDelimeter;
        // A step of zero or less, or one longer than the record, puts the whole chart on one page.
        if (a > 0 && a <= lastMinute) {
            plan.StripLength = a;
            // Page 1 takes one step and each further page three. With a = 10 and a last minute of
            // 45, trunc(35 / 30) + 2 = 3. With a last minute of exactly 10 the result is 2,
            // because a point on the limit belongs to the next strip.
            plan.PageCount = static_cast<int>(std::trunc((lastMinute - a) / (3 * a))) + 2;
        } else {
            // The added minute keeps the last sample below the limit even when rounding goes down:
            // 12.5 gives 13, and 13.5 gives 15.
            plan.StripLength = std::nearbyint(lastMinute) + 1;  // halves to even
            plan.PageCount = 1;
        }
    }
    if (commentsPage)
        ++plan.PageCount;
    return plan;
}

namespace {

// Needs times in ascending order. The comparison is strict, so a point exactly on the limit is
// left for the next strip.
std::size_t Advance(const std::vector<double>& times, std::size_t from, double limit)
{
    while (from < times.size() && times[from] < limit)
        ++from;
    return from;
}

}  // namespace

std::vector<TStrip> PlanStrips(const TPagePlan& plan, const std::vector<double>& sampleTimes,
                               const std::vector<double>& headTimes, const std::vector<double>& tailTimes)
{
    std::vector<TStrip> strips;
    if (!plan.HasChart)
        return strips;
    TStrip strip;
    // The one strip object carries the state along: each new strip begins where the previous one
    // ended. With length 10 and samples at 0, 5, 10 and 25, the ranges are [0,2), [2,3) and [3,4).
    auto take = [&](int page, int index) {
        strip.Page = page;
        strip.Index = index;
        strip.Limit = plan.Limit(page, index);
        strip.SampleBegin = strip.SampleEnd;
        strip.HeadBegin = strip.HeadEnd;
        strip.TailBegin = strip.TailEnd;
        strip.SampleEnd = Advance(sampleTimes, strip.SampleBegin, strip.Limit);
        strip.HeadEnd = Advance(headTimes, strip.HeadBegin, strip.Limit);
        strip.TailEnd = Advance(tailTimes, strip.TailBegin, strip.Limit);
        strips.push_back(strip);
    };
    auto allDrawn = [&] {
        return strip.SampleEnd >= sampleTimes.size() && strip.HeadEnd >= headTimes.size() &&
               strip.TailEnd >= tailTimes.size();
    };
    // Taken without a condition, so a plan with a chart yields at least one strip.
    take(1, 0);
    for (int page = 2; page <= plan.ChartPages(); ++page)
        for (int index = 1; index <= 3 && !allDrawn(); ++index)
            take(page, index);
    return strips;
}

}  // namespace reports
