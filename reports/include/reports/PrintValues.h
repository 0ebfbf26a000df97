#pragma once
// What the print module hands the report engine: the values of its five
// datasets, and the plan of the full report's chart pages. No Qt here, so
// both are tested as tables.
#include <string>
#include <vector>

namespace journal {
class TVU45Proxy;
class TMonitorList;
}

namespace reports {

// Dataset names and their fields as the templates use them.
extern const char* const kRecordSet;          // frxUserDataSet1
extern const char* const kTableSet;           // frxUserTable
extern const char* const kCommentsSet;        // frxComments
extern const char* const kMonitoringSet;      // frxMonitoring
extern const char* const kMonitoringHeaderSet;  // frxMonitoringHeader
const std::vector<std::string>& RecordFields();
const std::vector<std::string>& TableFields();
const std::vector<std::string>& CommentFields();
const std::vector<std::string>& MonitoringFields();
const std::vector<std::string>& MonitoringHeaderFields();

// The pressure table always has room for the column of other data, which
// runs to row 23, however few pressures the station lists.
extern const int kMinTableRows;

struct TRecordPrint {
    const journal::TVU45Proxy* Record = nullptr;
    std::vector<std::string> PressAxis;
    bool PrintComments = false;
    bool PrintCommentsNewPage = false;
    int Page = 1;
    int PageCount = 1;

    std::string RecordValue(const std::string& field) const;
    int TableRows() const;
    // Keyed on the row: the answer does not depend on the order in which
    // the engine asks for the fields.
    std::string TableValue(int row, const std::string& field) const;
    // The non-deleted comments, in order.
    std::vector<std::string> CommentTexts() const;
};

std::string MonitoringValue(const journal::TMonitorList& list, int row, const std::string& field);
std::string MonitoringHeaderValue(const journal::TMonitorList& list, const std::string& field);

// The chart pages of a full report.
struct TPagePlan {
    bool HasChart = false;     // false: no samples, one page without a chart
    int PageCount = 1;         // the comments page included
    double StripLength = 0;    // minutes
    bool CommentsPage = false;
    int ChartPages() const { return PageCount - (CommentsPage ? 1 : 0); }
    // The time below which strip k (1..3) of page n (n >= 2) ends; page 1
    // has one strip ending at StripLength.
    double Limit(int page, int strip) const;
};
// `lastMinute`: the latest sample time; `samples` false when there are none.
TPagePlan PlanPages(int timeDelimeter, bool samples, double lastMinute, bool commentsPage);

// One chart strip: the page, its picture view's number (0 on page 1:
// "Picture1"; 1..3 on the others: "Picture1".."Picture3") and the point
// ranges [begin, end) of the time-sorted samples and block series.
struct TStrip {
    int Page = 1;
    int Index = 0;
    double Limit = 0;
    std::size_t SampleBegin = 0, SampleEnd = 0;
    std::size_t HeadBegin = 0, HeadEnd = 0;
    std::size_t TailBegin = 0, TailEnd = 0;
};
// Each strip continues after the points the previous one drew and stops at
// the first point at or beyond its limit; strips stop once every point is
// drawn (page 1 always has its strip).
std::vector<TStrip> PlanStrips(const TPagePlan& plan, const std::vector<double>& sampleTimes,
                               const std::vector<double>& headTimes, const std::vector<double>& tailTimes);

}  // namespace reports
