// Jet 4 file layout as written here:
//   page 0      database header (its middle masked with RC4, as every reader expects)
//   page 1      usage maps of both tables (rows of a data page)
//   page 2      table definition of the catalogue (MSysObjects)
//   page 3      the catalogue's rows: itself and the user table
//   page 4...   the user table's definition, continued over as many pages as it needs
//   then        long-value pages of the memos, then the user table's data pages,
//               then allocation-map pages when the data pages are too many for an inline map.
#include "oldjournal/JetWriter.h"

#include "JetIndex.h"

#include "platform/FileCopy.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

namespace oldjournal {
namespace {

constexpr int kPage = 4096;
constexpr int kDataHeader = 14;  // type, flag, free space, owner, unknown, row count
constexpr int kCatalogTdef = 2;
constexpr int kCatalogData = 3;
constexpr int kMapPage = 1;
constexpr int kUserTdef = 4;
constexpr int kMapRowLength = 64;
constexpr int kInlineMapPages = (kMapRowLength - 5) * 8;
constexpr int kMapPagePages = (kPage - 4) * 8;
constexpr int kInlineMemo = 64;  // longer memos go to long-value pages

enum : uint8_t { kTypeInt = 0x03, kTypeLong = 0x04, kTypeDate = 0x08, kTypeText = 0x0A, kTypeOle = 0x0B, kTypeMemo = 0x0C };

using Bytes = std::vector<uint8_t>;
using Page = std::array<uint8_t, kPage>;

void Put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void Put32(uint8_t* p, uint32_t v) { Put16(p, v); Put16(p + 2, v >> 16); }
void Add16(Bytes& b, uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }
void Add32(Bytes& b, uint32_t v) { Add16(b, v); Add16(b, v >> 16); }
void AddZeros(Bytes& b, std::size_t n) { b.insert(b.end(), n, 0); }

// UTF-8 to UTF-16 code units; a malformed byte becomes U+FFFD.
std::u16string Utf16(const std::string& s)
{
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = uint8_t(s[i]);
        uint32_t cp = 0xFFFD;
        int n = 1;
        if (c < 0x80) { cp = c; }
        else if ((c >> 5) == 6) { n = 2; cp = c & 0x1F; }
        else if ((c >> 4) == 14) { n = 3; cp = c & 0x0F; }
        else if ((c >> 3) == 30) { n = 4; cp = c & 0x07; }
        bool ok = n > 1 && i + n <= s.size();
        for (int k = 1; ok && k < n; ++k) {
            const auto cc = uint8_t(s[i + k]);
            ok = (cc >> 6) == 2;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (n > 1 && !ok) { cp = 0xFFFD; n = 1; }
        i += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

// Jet 4 text: UCS-2 little-endian, or the compressed form (FF FE, then one
// byte a character) when every character fits a byte and is not NUL.
Bytes EncodeText(const std::u16string& t)
{
    Bytes b;
    bool narrow = !t.empty();
    for (char16_t c : t) narrow = narrow && c != 0 && c < 0x100;
    if (narrow) {
        b = {0xFF, 0xFE};
        for (char16_t c : t) b.push_back(uint8_t(c));
        return b;
    }
    for (char16_t c : t) Add16(b, c);
    return b;
}

Bytes Ucs2(const std::string& s)
{
    Bytes b;
    for (char16_t c : Utf16(s)) Add16(b, c);
    return b;
}

// One column as the table definition holds it.
struct Column {
    std::string name;
    uint8_t type;
    uint16_t length;  // bytes; 0 for memos
    uint8_t flags;
    bool fixed() const { return type != kTypeText && type != kTypeMemo && type != kTypeOle; }
};

constexpr uint8_t kFlagFixed = 0x01, kFlagNullable = 0x02, kFlagAutoLong = 0x04;

struct Table {
    std::vector<Column> columns;
    int rows = 0;
    int nextAuto = 0;
    bool system = false;
    uint32_t usedMap = 0, freeMap = 0;  // row pointers (page << 8 | row)
    bool keyIndex = false;              // a primary key on the first column
    uint32_t indexRoot = 0, indexMap = 0;
};

constexpr const char* kKeyIndexName = "PrimaryKey";

// A table definition, as one run of bytes laid over its pages (each page
// after the first gets its own 8-byte header).
Bytes DefinitionBytes(const Table& t)
{
    Bytes b;
    AddZeros(b, 8);  // page header, filled per page
    Add32(b, 0);     // definition length, filled below
    Add32(b, 0);
    Add32(b, uint32_t(t.rows));
    Add32(b, uint32_t(t.nextAuto));
    b.push_back(t.nextAuto ? 1 : 0);
    AddZeros(b, 3 + 4 + 8);
    b.push_back(t.system ? 0x53 : 0x4E);
    int vars = 0;
    for (const auto& c : t.columns) vars += c.fixed() ? 0 : 1;
    Add16(b, uint32_t(t.columns.size()));
    Add16(b, uint32_t(vars));
    Add16(b, uint32_t(t.columns.size()));
    const uint32_t indexes = t.keyIndex ? 1 : 0;
    Add32(b, indexes);  // logical
    Add32(b, indexes);  // physical
    Add32(b, t.usedMap);
    Add32(b, t.freeMap);
    if (t.keyIndex) {
        Add32(b, 0);
        Add32(b, uint32_t(t.rows));
        Add32(b, 0);
    }
    int fixedOffset = 0, varIndex = 0, number = 0;
    for (const auto& c : t.columns) {
        b.push_back(c.type);
        Add32(b, 0);
        Add16(b, uint32_t(number));
        Add16(b, uint32_t(c.fixed() ? 0 : varIndex));
        Add16(b, uint32_t(number));
        const bool textual = c.type == kTypeText || c.type == kTypeMemo;
        Add16(b, textual ? 0x0409 : 0);  // general sort order
        Add16(b, 0);
        b.push_back(c.flags);
        b.push_back(0);
        Add32(b, 0);
        Add16(b, uint32_t(c.fixed() ? fixedOffset : 0));
        Add16(b, c.length);
        if (c.fixed()) fixedOffset += c.length;
        else ++varIndex;
        ++number;
    }
    for (const auto& c : t.columns) {
        const Bytes name = Ucs2(c.name);
        Add16(b, uint32_t(name.size()));
        b.insert(b.end(), name.begin(), name.end());
    }
    if (t.keyIndex) {
        // The physical index: its columns (the key, ascending), its pages, unique.
        Add32(b, 0);
        Add16(b, 0);
        b.push_back(0x01);
        for (int i = 1; i < 10; ++i) {
            Add16(b, 0xFFFF);
            b.push_back(0);
        }
        Add32(b, t.indexMap);
        Add32(b, t.indexRoot);
        b.push_back(0x01 | 0x08);  // unique, required
        AddZeros(b, 9);
        // The logical index over it: the table's primary key.
        AddZeros(b, 12);
        b.push_back(0);
        Add32(b, 0xFFFFFFFF);
        Add32(b, 0);
        b.push_back(0);
        b.push_back(0);
        b.push_back(0x01);
        const Bytes name = Ucs2(kKeyIndexName);
        Add16(b, uint32_t(name.size()));
        b.insert(b.end(), name.begin(), name.end());
    }
    Add16(b, 0xFFFF);  // no per-column usage maps follow
    Put32(b.data() + 8, uint32_t(b.size() - 8));
    return b;
}

// Spreads a definition over pages from `first`: each page after the first
// repeats the 8-byte page header and carries on with the bytes.
std::vector<Page> DefinitionPages(const Bytes& def, int first)
{
    std::vector<Page> pages;
    for (std::size_t at = 0; at < def.size();) {
        Page p{};
        const std::size_t head = pages.empty() ? 0 : 8;
        const std::size_t n = std::min(std::size_t(kPage) - head, def.size() - at);
        std::memcpy(p.data() + head, def.data() + at, n);
        at += n;
        p[0] = 0x02;
        p[1] = 0x01;
        const std::size_t free = kPage - head - n;
        Put16(p.data() + 2, uint32_t(free >= 8 ? free - 8 : 0));
        Put32(p.data() + 4, 0);
        pages.push_back(p);
    }
    for (std::size_t i = 0; i + 1 < pages.size(); ++i)
        Put32(pages[i].data() + 4, uint32_t(first + int(i) + 1));
    return pages;
}

// A data page (owner = table definition page, or the LVAL mark) filled with rows.
class DataPage {
public:
    explicit DataPage(uint32_t owner, bool lval = false)
    {
        m_page.fill(0);
        m_page[0] = 0x01;
        m_page[1] = 0x01;
        if (lval) std::memcpy(m_page.data() + 4, "LVAL", 4);
        else Put32(m_page.data() + 4, owner);
        m_end = kPage;
        Update();
    }
    bool Fits(std::size_t length) const { return Free() >= length + 2; }
    int Add(const Bytes& row)
    {
        m_end -= int(row.size());
        std::memcpy(m_page.data() + m_end, row.data(), row.size());
        Put16(m_page.data() + kDataHeader + 2 * m_rows, uint32_t(m_end));
        ++m_rows;
        Update();
        return m_rows - 1;
    }
    int Rows() const { return m_rows; }
    const Page& Content() const { return m_page; }

private:
    std::size_t Free() const { return std::size_t(m_end - kDataHeader - 2 * m_rows); }
    void Update()
    {
        Put16(m_page.data() + 2, uint32_t(Free()));
        Put16(m_page.data() + 12, uint32_t(m_rows));
    }
    Page m_page{};
    int m_end = kPage;
    int m_rows = 0;
};

constexpr std::size_t kLvalSingle = kPage - kDataHeader - 2;
constexpr std::size_t kLvalChunk = kPage - kDataHeader - 2 - 4;

// Builds rows in the Jet 4 row layout.
Bytes RowBytes(const std::vector<Column>& cols, const std::vector<Bytes>& cells, const std::vector<bool>& present)
{
    Bytes row;
    Add16(row, uint32_t(cols.size()));
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (!cols[i].fixed()) continue;
        if (present[i]) row.insert(row.end(), cells[i].begin(), cells[i].end());
        else AddZeros(row, cols[i].length);
    }
    std::vector<uint16_t> starts;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (cols[i].fixed()) continue;
        starts.push_back(uint16_t(row.size()));
        if (present[i]) row.insert(row.end(), cells[i].begin(), cells[i].end());
    }
    const auto eod = uint16_t(row.size());
    Add16(row, eod);
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) Add16(row, *it);
    Add16(row, uint32_t(starts.size()));
    Bytes mask((cols.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < cols.size(); ++i)
        if (present[i]) mask[i / 8] |= uint8_t(1u << (i % 8));
    row.insert(row.end(), mask.begin(), mask.end());
    return row;
}

Bytes Double(double v)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    Bytes b;
    Add32(b, uint32_t(bits));
    Add32(b, uint32_t(bits >> 32));
    return b;
}

Bytes Int(uint32_t v, int size)
{
    Bytes b;
    if (size == 2) Add16(b, v);
    else Add32(b, v);
    return b;
}

// The memos' long-value pages, numbered from the page after the table definition.
class LongValues {
public:
    // Memo text onto long-value pages; returns the 12-byte memo header
    // (followed by the text itself when it is short enough to stay inline).
    Bytes Memo(const Bytes& text)
    {
        Bytes head;
        if (text.size() <= std::size_t(kInlineMemo)) {
            Add32(head, uint32_t(text.size()) | 0x80000000u);
            AddZeros(head, 8);
            head.insert(head.end(), text.begin(), text.end());
            return head;
        }
        if (text.size() <= kLvalSingle) {
            const uint32_t at = NewLval(text);
            Add32(head, uint32_t(text.size()) | 0x40000000u);
            Add32(head, at);
            Add32(head, 0);
            return head;
        }
        // A chain written from its end, so each piece knows the next one.
        std::vector<Bytes> pieces;
        for (std::size_t at = 0; at < text.size(); at += kLvalChunk)
            pieces.emplace_back(text.begin() + long(at), text.begin() + long(std::min(text.size(), at + kLvalChunk)));
        const std::size_t first = m_lval.size();
        for (std::size_t i = 0; i < pieces.size(); ++i) m_lval.emplace_back(0, true);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            Bytes piece;
            const uint32_t next = i + 1 < pieces.size() ? LvalPointer(first + i + 1) : 0;
            Add32(piece, next);
            piece.insert(piece.end(), pieces[i].begin(), pieces[i].end());
            m_lval[first + i].Add(piece);
        }
        if (text.size() > 0x3FFFFFFF) throw EJetWriteError("Значение длинного поля слишком велико");
        Add32(head, uint32_t(text.size()));
        Add32(head, LvalPointer(first));
        Add32(head, 0);
        return head;
    }
    void SetLvalStart(int page) { m_lvalStart = page; }
    int PageCount() const { return m_flushed + int(m_lval.size()); }

    // The finished pages go to `spool`; a memo's pages are all finished once Memo returns.
    void Flush(std::FILE* spool)
    {
        for (const auto& p : m_lval)
            if (std::fwrite(p.Content().data(), 1, kPage, spool) != std::size_t(kPage))
                throw EJetWriteError("Не удалось записать временный файл");
        m_flushed += int(m_lval.size());
        m_lval.clear();
    }

private:
    uint32_t LvalPointer(std::size_t index) const { return uint32_t((m_lvalStart + m_flushed + int(index)) << 8); }
    uint32_t NewLval(const Bytes& text)
    {
        m_lval.emplace_back(0, true);
        m_lval.back().Add(text);
        return LvalPointer(m_lval.size() - 1);
    }
    std::vector<DataPage> m_lval;
    int m_lvalStart = 0;
    int m_flushed = 0;
};

// RC4, with which the header page hides its settings from casual eyes.
void Rc4(uint8_t* data, std::size_t n, const uint8_t* key, std::size_t keyLength)
{
    std::array<uint8_t, 256> s{};
    for (int i = 0; i < 256; ++i) s[i] = uint8_t(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % keyLength]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    for (std::size_t k = 0, i = 0, j = 0; k < n; ++k) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        data[k] ^= s[(s[i] + s[j]) & 0xFF];
    }
}

Page HeaderPage()
{
    Page p{};
    p[1] = 0x01;
    std::memcpy(p.data() + 4, "Standard Jet DB", 15);
    Put32(p.data() + 0x14, 1);            // Jet 4
    Put16(p.data() + 0x3C, 1252);         // code page
    Put32(p.data() + 0x3E, 0);            // database key: not encrypted
    Put32(p.data() + 0x6E, 0x0409);       // general sort order
    const Bytes created = Double(JetDateTime(2000, 1, 1));
    std::memcpy(p.data() + 0x72, created.data(), 8);
    static const uint8_t key[] = {0xC7, 0xDA, 0x39, 0x6B};
    Rc4(p.data() + 0x18, 128, key, sizeof key);
    return p;
}

// An inline usage map covering `count` pages from `first` (type 0).
Bytes InlineMap(int first, int count)
{
    Bytes m(kMapRowLength, 0);
    Put32(m.data() + 1, uint32_t(first));
    for (int i = 0; i < count; ++i) m[5 + i / 8] |= uint8_t(1u << (i % 8));
    return m;
}

// The map of a table's data pages: inline when they fit one row, otherwise
// through allocation-map pages placed from `mapStart`.
Bytes DataPagesMap(int dataStart, int dataCount, int mapStart, std::vector<Page>& mapPages)
{
    if (dataCount <= kInlineMapPages) return InlineMap(dataStart, dataCount);
    const int end = dataStart + dataCount;
    Bytes m(kMapRowLength, 0);
    m[0] = 0x01;
    const int needed = (end + kMapPagePages - 1) / kMapPagePages;
    if (needed > (kMapRowLength - 1) / 4) throw EJetWriteError("Слишком много строк для одного файла");
    for (int k = 0; k < needed; ++k) {
        Page p{};
        p[0] = 0x05;
        p[1] = 0x01;
        for (int pg = std::max(dataStart, k * kMapPagePages); pg < std::min(end, (k + 1) * kMapPagePages); ++pg) {
            const int bit = pg - k * kMapPagePages;
            p[4 + bit / 8] |= uint8_t(1u << (bit % 8));
        }
        Put32(m.data() + 1 + 4 * k, uint32_t(mapStart + k));
        mapPages.push_back(p);
    }
    return m;
}

// Writes next to `path` the pages before the memos, the memos' pages from
// the spool and the pages after them, then moves the file into place.
void WritePages(const std::string& path, const std::vector<Page>& head, std::FILE* spool, int spoolPages,
                const std::vector<Page>& tail)
{
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw EJetWriteError("Не удалось создать файл " + path);
        for (const auto& p : head) out.write(reinterpret_cast<const char*>(p.data()), kPage);
        std::rewind(spool);
        Page p{};
        for (int i = 0; i < spoolPages && out; ++i) {
            if (std::fread(p.data(), 1, kPage, spool) != std::size_t(kPage)) out.setstate(std::ios::badbit);
            out.write(reinterpret_cast<const char*>(p.data()), kPage);
        }
        std::fseek(spool, 0, SEEK_END);  // further rows append after the pages read
        for (const auto& t : tail) out.write(reinterpret_cast<const char*>(t.data()), kPage);
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            throw EJetWriteError("Не удалось записать файл " + path);
        }
    }
    // Synced before and after the rename: a power cut leaves the old file
    // or the whole new one under the final name.
    if (platform::ReplaceFileDurably(temporary, path) != 0)
        throw EJetWriteError("Не удалось записать файл " + path);
}

Table UserTable(const std::string& keyName, const std::vector<TJetColumn>& columns)
{
    Table user;
    user.columns.push_back({keyName, kTypeLong, 4, kFlagFixed | kFlagAutoLong});
    for (const auto& c : columns) {
        switch (c.type) {
        case TJetType::Text: user.columns.push_back({c.name, kTypeText, uint16_t(c.maxChars * 2), kFlagNullable}); break;
        case TJetType::DateTime: user.columns.push_back({c.name, kTypeDate, 8, kFlagFixed | kFlagNullable}); break;
        case TJetType::Memo: user.columns.push_back({c.name, kTypeMemo, 0, kFlagNullable}); break;
        }
    }
    user.usedMap = kMapPage << 8 | 3;
    user.freeMap = kMapPage << 8 | 4;
    user.keyIndex = true;
    user.indexMap = kMapPage << 8 | 5;
    return user;
}

struct SpoolCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

// The rows laid out as they come: the row bytes in memory, the memos' pages
// in an unnamed temporary file that the system removes however we end.
struct TJetWriter::TLayout {
    Table user;
    int lvalStart = 0;
    LongValues lval;
    std::unique_ptr<std::FILE, SpoolCloser> spool;
    std::vector<Bytes> rows;
};

TJetWriter::TJetWriter(std::string tableName, std::string keyName, std::vector<TJetColumn> columns)
    : m_tableName(std::move(tableName)), m_keyName(std::move(keyName)), m_columns(std::move(columns)),
      m_layout(std::make_unique<TLayout>())
{
    m_layout->user = UserTable(m_keyName, m_columns);
    // The definition's length does not depend on the rows: the memos' pages start right after it.
    m_layout->lvalStart = kUserTdef + int(DefinitionPages(DefinitionBytes(m_layout->user), kUserTdef).size());
    m_layout->lval.SetLvalStart(m_layout->lvalStart);
    m_layout->spool.reset(std::tmpfile());
    if (!m_layout->spool) throw EJetWriteError("Не удалось создать временный файл");
}

TJetWriter::~TJetWriter() = default;

std::size_t TJetWriter::RowCount() const { return m_layout->rows.size(); }

void CheckJetRow(const std::vector<TJetColumn>& columns, const std::vector<TJetValue>& values)
{
    if (values.size() != columns.size())
        throw EJetWriteError("Число значений строки не равно числу столбцов таблицы");
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto& c = columns[i];
        const auto& v = values[i];
        if (std::holds_alternative<std::monostate>(v)) continue;
        const bool isDate = std::holds_alternative<double>(v);
        if ((c.type == TJetType::DateTime) != isDate)
            throw EJetWriteError("Значение не того типа в столбце " + c.name);
        if (isDate && !JetDateInRange(std::get<double>(v)))
            throw EJetWriteError("Неверная дата в столбце " + c.name);
        if (c.type == TJetType::Text && Utf16(std::get<std::string>(v)).size() > std::size_t(c.maxChars))
            throw EJetWriteError("Текст длиннее " + std::to_string(c.maxChars) + " знаков в столбце " + c.name);
    }
}

void TJetWriter::AddRow(const std::vector<TJetValue>& values)
{
    CheckJetRow(m_columns, values);
    TLayout& l = *m_layout;
    const auto& columns = l.user.columns;
    std::vector<Bytes> cells(columns.size());
    std::vector<bool> present(columns.size(), false);
    cells[0] = Int(uint32_t(l.rows.size() + 1), 4);
    present[0] = true;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const auto& v = values[i];
        if (std::holds_alternative<std::monostate>(v)) continue;
        present[i + 1] = true;
        if (const auto* d = std::get_if<double>(&v)) { cells[i + 1] = Double(*d); continue; }
        const Bytes text = EncodeText(Utf16(std::get<std::string>(v)));
        cells[i + 1] = m_columns[i].type == TJetType::Memo ? l.lval.Memo(text) : text;
    }
    Bytes row = RowBytes(columns, cells, present);
    if (row.size() + 2 > std::size_t(kPage - kDataHeader))
        throw EJetWriteError("Строка " + std::to_string(l.rows.size() + 1) + " не помещается на страницу файла");
    l.lval.Flush(l.spool.get());
    l.rows.push_back(std::move(row));
}

void TJetWriter::Save(const std::string& path) const
{
    Table catalog;
    catalog.system = true;
    catalog.columns = {{"Id", kTypeLong, 4, kFlagFixed | kFlagNullable},
                       {"ParentId", kTypeLong, 4, kFlagFixed | kFlagNullable},
                       {"Name", kTypeText, 510, kFlagNullable},
                       {"Type", kTypeInt, 2, kFlagFixed | kFlagNullable},
                       {"Flags", kTypeLong, 4, kFlagFixed | kFlagNullable},
                       {"LvProp", kTypeOle, 0, kFlagNullable}};  // column properties: none
    catalog.rows = 2;
    catalog.usedMap = kMapPage << 8 | 1;
    catalog.freeMap = kMapPage << 8 | 2;

    const TLayout& l = *m_layout;
    Table user = l.user;
    user.rows = int(l.rows.size());
    user.nextAuto = int(l.rows.size()) + 1;
    const auto& rows = l.rows;
    std::vector<DataPage> data;
    const int lvalCount = l.lval.PageCount();
    const int dataStart = l.lvalStart + lvalCount;
    std::vector<jet::RowPlace> places;
    for (const auto& row : rows) {
        if (data.empty() || !data.back().Fits(row.size())) data.emplace_back(uint32_t(kUserTdef));
        const int slot = data.back().Add(row);
        places.push_back({uint32_t(dataStart + int(data.size()) - 1), uint8_t(slot)});
    }
    const int dataCount = int(data.size());
    const jet::KeyIndex index = jet::BuildKeyIndex(places, uint32_t(dataStart + dataCount), kUserTdef);
    const int indexCount = int(index.pages.size());
    if (indexCount > kInlineMapPages) throw EJetWriteError("Слишком много строк для одного файла");
    user.indexRoot = index.root;
    const std::vector<Page> userTdef = DefinitionPages(DefinitionBytes(user), kUserTdef);
    if (kUserTdef + int(userTdef.size()) != l.lvalStart) throw EJetWriteError("Внутренняя ошибка разметки файла");

    // Usage maps: inline when the data pages fit one, otherwise through map pages.
    DataPage maps(0);
    std::vector<Page> mapPages;
    const int lastPage = dataStart + dataCount;  // past the data pages
    const int mapStart = lastPage + indexCount;
    maps.Add(InlineMap(0, 0));                   // 0: whole file (not read by anyone here)
    maps.Add(InlineMap(kCatalogData, 1));        // 1: catalogue pages
    maps.Add(InlineMap(0, 0));                   // 2: catalogue free pages
    maps.Add(DataPagesMap(dataStart, dataCount, mapStart, mapPages));
    maps.Add(InlineMap(0, 0));                   // 4: user table free pages
    maps.Add(InlineMap(lastPage, indexCount));   // 5: the key's index pages

    // The catalogue: itself and the user table.
    DataPage catalogRows(kCatalogTdef);
    auto catalogRow = [&](uint32_t id, const std::string& name, uint32_t flags) {
        std::vector<Bytes> cells = {Int(id, 4), Int(0, 4), EncodeText(Utf16(name)), Int(1, 2), Int(flags, 4), {}};
        return RowBytes(catalog.columns, cells, {true, true, true, true, true, false});
    };
    catalogRows.Add(catalogRow(kCatalogTdef, "MSysObjects", 0x80000002u));
    catalogRows.Add(catalogRow(kUserTdef, m_tableName, 0));

    std::vector<Page> pages;
    pages.push_back(HeaderPage());
    pages.push_back(maps.Content());
    const auto catalogTdef = DefinitionPages(DefinitionBytes(catalog), kCatalogTdef);
    if (catalogTdef.size() != 1) throw EJetWriteError("Внутренняя ошибка разметки файла");
    pages.push_back(catalogTdef[0]);
    pages.push_back(catalogRows.Content());
    pages.insert(pages.end(), userTdef.begin(), userTdef.end());
    std::vector<Page> tail;
    for (const auto& p : data) tail.push_back(p.Content());
    tail.insert(tail.end(), index.pages.begin(), index.pages.end());
    tail.insert(tail.end(), mapPages.begin(), mapPages.end());

    WritePages(path, pages, l.spool.get(), lvalCount, tail);
}

}  // namespace oldjournal
