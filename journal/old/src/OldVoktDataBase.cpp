#include "oldjournal/OldVoktDataBase.h"

// mdbtools.h includes glib inside extern "C": glib comes first.
#include <glib.h>
#include <mdbtools.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>

namespace oldjournal {
namespace {

struct MdbCloser {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
struct TableFreer {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
using Handle = std::unique_ptr<MdbHandle, MdbCloser>;
using TablePtr = std::unique_ptr<MdbTableDef, TableFreer>;

constexpr std::size_t kPage = 4096;
// Bound buffers hold one long-value page at a time, whatever the memo's length.
constexpr std::size_t kChunk = 2 * kPage;

// libmdb trusts the header; look at it first so another program's file is
// named as such instead of being read as garbage.
void CheckHeader(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw EOldJournalError("Не удалось открыть файл " + fileName);
    char head[0x18] = {};
    in.read(head, sizeof head);
    const bool jet = in.gcount() == sizeof head && head[0] == 0 && std::memcmp(head + 4, "Standard Jet DB", 15) == 0;
    if (!jet) throw EOldJournalError("Файл " + fileName + " не является базой данных Access");
    if (head[0x14] != 1) throw EOldJournalError("Файл " + fileName + " записан неподдерживаемой версией Access");
    const auto size = std::filesystem::file_size(fileName);
    if (size < 4 * kPage || size % kPage != 0)
        throw EOldJournalError("Файл " + fileName + " повреждён: он обрезан");
}

// Text of a Jet 4 value: UCS-2, or FF FE and then runs that switch between
// one byte a character and two at every NUL byte.
std::string DecodeText(const unsigned char* p, std::size_t n)
{
    std::u16string units;
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        bool narrow = true;
        for (std::size_t i = 2; i < n;) {
            if (p[i] == 0) { narrow = !narrow; ++i; continue; }
            if (narrow) { units.push_back(char16_t(p[i])); ++i; continue; }
            if (i + 1 >= n) break;
            units.push_back(char16_t(p[i] | (p[i + 1] << 8)));
            i += 2;
        }
    } else {
        for (std::size_t i = 0; i + 1 < n; i += 2) units.push_back(char16_t(p[i] | (p[i + 1] << 8)));
    }
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        uint32_t cp = units[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) out += char(cp);
        else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
        else if (cp < 0x10000) { out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
        else { out += char(0xF0 | (cp >> 18)); out += char(0x80 | ((cp >> 12) & 0x3F)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
    }
    return out;
}

uint32_t Get32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The raw bytes of one value, copied out of the row's page before any long
// value is read (reading one turns libmdb's page buffer to other pages).
struct RawValue {
    bool present = false;
    std::vector<unsigned char> bytes;
};

// A memo read whole: inline after its header, or chunk by chunk through
// libmdb's long-value reader into the column's bound buffer. The pieces
// must add up to the header's length: never a silently shorter text.
std::optional<std::string> ReadMemo(MdbHandle* mdb, MdbColumn* col, std::vector<unsigned char> head, int row,
                     std::vector<TOldReadProblem>& problems)
{
    if (head.size() < MDB_MEMO_OVERHEAD) {
        problems.push_back({row, col->name, "неверный заголовок длинного поля"});
        return std::nullopt;
    }
    const uint32_t word = Get32(head.data());
    const std::size_t length = word & 0x3FFFFFFF;
    if (word & 0x80000000u) {
        if (length > head.size() - MDB_MEMO_OVERHEAD) {
            problems.push_back({row, col->name, "длинное поле обрезано"});
            return std::nullopt;
        }
        return DecodeText(head.data() + MDB_MEMO_OVERHEAD, length);
    }
    std::string data;
    const auto* bound = static_cast<const char*>(col->bind_ptr);
    for (size_t n = mdb_ole_read(mdb, col, head.data(), kChunk); n > 0 && data.size() <= length;
         n = mdb_ole_read_next(mdb, col, head.data())) {
        data.append(bound, std::min<size_t>(n, kChunk));
    }
    if (data.size() != length) {
        problems.push_back({row, col->name, "длинное поле прочитано не целиком"});
        return std::nullopt;
    }
    return DecodeText(reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

}  // namespace

TOldVoktDataBase::TOldVoktDataBase(std::string fileName) : m_fileName(std::move(fileName))
{
    for (const auto& f : FieldConvertTable()) m_fields.push_back({f.oldName, {}, f.type});
}

void TOldVoktDataBase::ReadAll()
{
    std::vector<TVariantArray> values(m_fields.size());
    ReadRows([&](const TOldFieldArray& row, int, int, bool) {
        for (std::size_t i = 0; i < row.size(); ++i) values[i].push_back(row[i].Values.front());
    });
    for (std::size_t i = 0; i < m_fields.size(); ++i) m_fields[i].Values = std::move(values[i]);
}

void TOldVoktDataBase::ReadRows(const TRowReader& onRow)
{
    if (!std::filesystem::exists(m_fileName)) throw EOldJournalError("Файл " + m_fileName + " не найден");
    CheckHeader(m_fileName);
    Handle mdb(mdb_open(m_fileName.c_str(), MDB_NOFLAGS));
    if (!mdb) throw EOldJournalError("Файл " + m_fileName + " не является базой данных Access");
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE)) throw EOldJournalError("Не удалось прочитать список таблиц файла " + m_fileName);
    std::string name = kVoktTable;
    TablePtr table(mdb_read_table_by_name(mdb.get(), name.data(), MDB_TABLE));
    if (!table) throw EOldJournalError("В файле " + m_fileName + " нет таблицы VOKT");
    if (!mdb_read_columns(table.get())) throw EOldJournalError("Не удалось прочитать столбцы таблицы VOKT");

    std::map<std::string, MdbColumn*> byName;
    for (unsigned i = 0; i < table->num_cols; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        byName[col->name] = col;
    }
    std::vector<TOldReadProblem> problems;
    std::vector<MdbColumn*> columns;
    for (const auto& f : m_fields) {
        const auto it = byName.find(f.Name);
        MdbColumn* col = it == byName.end() ? nullptr : it->second;
        if (!col) problems.push_back({-1, f.Name, "столбца нет в таблице"});
        columns.push_back(col);
        if (col) byName.erase(it);
    }
    for (const auto& [extra, col] : byName)
        if (extra != kVoktKey) problems.push_back({-1, extra, "лишний столбец пропущен"});

    // Memo columns are bound: libmdb reads long values into the bound buffer.
    mdb_set_bind_size(mdb.get(), kChunk);
    std::vector<std::vector<char>> buffers;
    std::vector<int> lengths(m_fields.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!columns[i] || columns[i]->col_type != MDB_MEMO) continue;
        buffers.emplace_back(kChunk + 16);
        mdb_bind_column(table.get(), columns[i]->col_num + 1, buffers.back().data(), &lengths[i]);
    }

    TOldFieldArray one;
    for (const auto& f : m_fields) one.push_back({f.Name, {TOldValue{}}, f.Type});
    const int total = int(table->num_rows);
    std::vector<RawValue> raw(m_fields.size());
    mdb_rewind_table(table.get());
    int row = 0;
    while (mdb_fetch_row(table.get())) {
        // libmdb hands out rows whose slot is marked deleted; they are not live rows.
        const std::size_t slot = 14 + 2 * (std::size_t(table->cur_row) - 1);
        if (table->cur_row == 0 || slot + 1 >= kPage || (mdb->pg_buf[slot + 1] & 0x80) != 0) continue;
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            const MdbColumn* col = columns[i];
            raw[i].present = col && col->cur_value_len > 0 && col->cur_value_start >= 0 &&
                             std::size_t(col->cur_value_start) + std::size_t(col->cur_value_len) <= kPage;
            if (raw[i].present)
                raw[i].bytes.assign(mdb->pg_buf + col->cur_value_start, mdb->pg_buf + col->cur_value_start + col->cur_value_len);
        }
        const std::size_t problemsBefore = problems.size();
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            MdbColumn* col = columns[i];
            TOldValue v;
            if (raw[i].present) {
                const auto& bytes = raw[i].bytes;
                switch (col->col_type) {
                case MDB_MEMO:
                    if (auto memo = ReadMemo(mdb.get(), col, bytes, row, problems)) v = std::move(*memo);
                    break;
                case MDB_TEXT:
                    v = DecodeText(bytes.data(), bytes.size());
                    break;
                case MDB_DATETIME: {
                    double d = 0;
                    if (bytes.size() == 8) std::memcpy(&d, bytes.data(), 8);
                    if (bytes.size() == 8 && JetDateInRange(d)) v = d;
                    else problems.push_back({row, col->name, "дата вне допустимого диапазона"});
                    break;
                }
                default:
                    problems.push_back({row, col->name, "столбец неожиданного типа пропущен"});
                }
            }
            one[i].Values.front() = std::move(v);
        }
        onRow(one, row, total, problems.size() != problemsBefore);
        ++row;
    }
    // The definition counts the rows: fewer found means pages are missing.
    if (row != int(table->num_rows))
        problems.push_back({-1, "", "прочитано строк: " + std::to_string(row) + " из " + std::to_string(table->num_rows) +
                                       ", остальные потеряны: файл повреждён или обрезан"});
    m_problems = std::move(problems);
}

TOldVoktDataBase::~TOldVoktDataBase() = default;

void TOldVoktDataBase::BeginWrite()
{
    auto writer = std::make_unique<TJetWriter>(kVoktTable, kVoktKey, VoktColumns());
    if (std::filesystem::exists(m_fileName)) {
        TOldVoktDataBase existing(m_fileName);
        existing.ReadAll();
        // The file is rewritten whole: one that does not read cleanly would
        // lose what we could not read, so it is left as it is.
        if (!existing.Problems().empty())
            throw EOldJournalError("Файл " + m_fileName + " прочитан не полностью, дописывать в него нельзя: выберите новый файл");
        for (int r = 0; r < existing.RowCount(); ++r) {
            std::vector<TOldValue> row;
            for (const auto& f : existing.Fields()) row.push_back(f.Values[std::size_t(r)]);
            writer->AddRow(row);
        }
    }
    m_writer = std::move(writer);
}

void TOldVoktDataBase::InsertRow()
{
    if (!m_writer) throw EOldJournalError("Запись в файл " + m_fileName + " не начата");
    std::vector<TOldValue> row;
    for (const auto& f : m_fields) row.push_back(f.Values.empty() ? TOldValue{} : f.Values.front());
    // Checked now so that a bad value names its row before anything is written.
    m_writer->AddRow(row);
}

void TOldVoktDataBase::EndWrite()
{
    if (!m_writer) throw EOldJournalError("Запись в файл " + m_fileName + " не начата");
    m_writer->Save(m_fileName);
    m_writer.reset();
}

}  // namespace oldjournal
