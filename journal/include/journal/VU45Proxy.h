#pragma once
// One VU-45 brake certificate in memory: its 41 named fields in stored form,
// the pressure table, the recorded curves, the portable blocks' series and
// the comments.
#include "journal/Comments.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace journal {

enum TFieldKind : int { fkText = 0, fkDate = 1, fkTime = 2, fkPressure = 3 };

struct TField {
    std::string Name;
    std::optional<std::string> Value;  // the stored text (UTF-8); none is NULL
    int Kind = fkText;
    int Unit = 0;
    bool Modified = false;
};

constexpr int VU45FieldCount = 41;
// The field names in the order of every statement that lists all fields.
const std::vector<std::string>& VU45FieldNames();

struct TVU45TableRow {
    std::string PressOs;
    std::string EnterOs;
    std::string PressBlock;
};

struct TCurveSample {
    int Code = 0;        // mode code, 255 none, or a diagnostic event 21..27
    double Time = 0;     // minutes since the form's start
    double Pressure = 0; // brake pipe, atm
    double PressureNM = 0;
    double Flow = 0;
    std::string Label;
};

struct TMiPoint {
    double Time = 0;     // minutes
    double Pressure = 0; // atm
};
using TMiDataList = std::vector<TMiPoint>;

class TVU45Proxy {
public:
    explicit TVU45Proxy(int64_t id = -1);

    void SetUnit(int unit);
    int Unit() const { return unit_; }
    void Clear();

    // Shown forms (empty for NULL and for a name outside the field set).
    std::string FieldText(const std::string& name) const;
    double FieldNumber(const std::string& name) const;
    int64_t FieldInteger(const std::string& name) const;

    // Parses a shown form into the stored form and marks the field modified.
    // False (nothing changes) for an unknown field or a date that does not
    // parse.
    bool SetFieldText(const std::string& name, const std::string& text);
    bool SetFieldText(int index, const std::string& text);
    void SetStoredValue(const std::string& name, std::optional<std::string> value);
    void SetStoredValue(int index, std::optional<std::string> value);

    int FieldCount() const { return int(fields_.size()); }
    TField GetField(int index) const;
    int FieldIndex(const std::string& name) const;  // -1 when unknown
    void ClearModified();

    void AddTableRow(std::string pressOs, std::string enterOs, std::string pressBlock);
    int TableRowCount() const { return int(table_.size()); }
    const TVU45TableRow* TableRow(int index) const;
    TVU45TableRow* FindTableRowByPress(const std::string& pressOs);
    // Rows read from a journal, without marking the table changed.
    void LoadTableRow(TVU45TableRow row);
    const std::vector<TVU45TableRow>& TableRows() const { return table_; }
    void ReplaceTableRows(std::vector<TVU45TableRow> rows);
    // Rows already in the journal; those after them are new.
    int StoredTableRows() const { return storedTableRows_; }
    void MarkTableStored();

    void AddSample(const TCurveSample& sample) { samples_.push_back(sample); }
    int SampleCount() const { return int(samples_.size()); }
    const TCurveSample& Sample(int index) const { return samples_.at(size_t(index)); }
    std::vector<TCurveSample>& Samples() { return samples_; }
    const std::vector<TCurveSample>& Samples() const { return samples_; }

    // 0 head, 1 tail; none for another side.
    TMiDataList* BlockSeries(int side);
    const TMiDataList* BlockSeries(int side) const;

    int TestMinutes() const;

    int64_t ID;
    bool DetailsLoaded = false;
    bool TableChanged = false;
    bool Deleted = false;
    TCommentList Comments;

private:
    std::vector<TField> fields_;
    std::vector<TVU45TableRow> table_;
    int storedTableRows_ = 0;
    std::vector<TCurveSample> samples_;
    TMiDataList head_;
    TMiDataList tail_;
    int unit_ = 0;
};

class TVU45ProxyList {
public:
    void Add(std::unique_ptr<TVU45Proxy> record) { items_.push_back(std::move(record)); }
    void Clear() { items_.clear(); }
    int Count() const { return int(items_.size()); }
    TVU45Proxy* Item(int index) const;
    void Reserve(int capacity) { items_.reserve(size_t(capacity > 0 ? capacity : 0)); }

private:
    std::vector<std::unique_ptr<TVU45Proxy>> items_;
};

// The three blob texts: "Data" (samples) and "MiHead"/"MiEnd" (pairs).
std::string SamplesText(const std::vector<TCurveSample>& samples);
std::vector<TCurveSample> ParseSamples(std::string_view text);
std::string SeriesText(const TMiDataList& series);
TMiDataList ParseSeries(std::string_view text);

}  // namespace journal
