/*
 * Reads and edits an INI file held in memory as its Windows-1251 lines, while callers pass and
 * receive UTF-8. Reload splits the file into raw_, and Index maps folded section and key names to
 * line numbers; lookups find a line there and parse it again on demand. WriteString edits a copy,
 * saves the whole file and only then adopts the copy, so comments and line order survive and a
 * failed save leaves memory unchanged. The index is valid only until lines move, after which Index
 * must run again.
 */
#include "platform/Ini.h"

#include "platform/Encoding.h"
#include "platform/Errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string_view TrimView(std::string_view s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

// Section and key names compare without case, Latin and Cyrillic alike. Lines
// are kept in Windows-1251, where one byte is one letter.
unsigned char FoldByte(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    // А..Я lie 32 below а..я, the same distance as in Latin, but Ё and ё are outside that run and
    // need their own case.
    if (c >= 0xC0 && c <= 0xDF)
        return c + 32;
    if (c == 0xA8)  // Ё
        return 0xB8;
    return c;
}

std::string Fold(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        c = char(FoldByte(static_cast<unsigned char>(c)));
    return out;
}

// "[name]" → name; not a section line → false.
bool SectionName(std::string_view line, std::string_view& name) {
    const std::string_view t = TrimView(line);
    if (t.size() < 2 || t.front() != '[')
        return false;
    // Text after the bracket is ignored: "[ Port ] x" gives "Port".
    const size_t close = t.find(']');
    if (close == std::string_view::npos)
        return false;
    name = TrimView(t.substr(1, close - 1));
    return true;
}

bool IsComment(std::string_view line) {
    const std::string_view t = TrimView(line);
    return !t.empty() && t.front() == ';';
}

// "key=value" → key and raw value; a line without '=' is not a key line.
bool KeyLine(std::string_view line, std::string_view& key, std::string_view& value) {
    // Comments are ruled out first, or ";a=1" would count as a key named ";a".
    if (IsComment(line))
        return false;
    // Only the first '=' splits the line: "a=b=c" gives key "a" and value "b=c". Both views point
    // into the text of `line` and are valid only while it is.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = TrimView(line.substr(0, eq));
    value = line.substr(eq + 1);
    return !key.empty();
}

std::string_view CleanValue(std::string_view raw) {
    std::string_view v = TrimView(raw);
    // One matching outer pair of quotes is removed, which lets a value keep spaces at its ends.
    // The size test leaves a lone quote character as it is.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

std::string Encode(std::string_view utf8) { return Utf8ToCp1251(utf8); }

std::string ErrnoText(int err) { return std::strerror(err); }

}  // namespace

// Mixing in the section's line number separates equal key names of different sections; the
// multiplier spreads small numbers over the whole word.
size_t TIniFile::KeyIdHash::operator()(const KeyId& k) const noexcept {
    return std::hash<std::string>{}(k.name) ^ (k.section * 0x9E3779B97F4A7C15ULL);
}

TIniFile::TIniFile(std::string path) : path_(std::move(path)) { Reload(); }

bool TIniFile::Exists() const { return exists_; }

void TIniFile::Reload() {
    raw_.clear();
    exists_ = false;
    std::ifstream in(path_, std::ios::binary);
    // A file that cannot be opened leaves an empty index, so reads return their defaults.
    if (!in) {
        Index();
        return;
    }
    exists_ = true;
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One CRLF anywhere makes CRLF the ending of all lines at the next save. LF is kept only when
    // the file has LF and no CRLF; a file without line breaks gets CRLF.
    eol_ = data.find("\r\n") != std::string::npos || data.find('\n') == std::string::npos ? "\r\n" : "\n";
    // Remembered so that a save does not add a line break after a last line that had none.
    finalNewline_ = data.empty() || data.back() == '\n';
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos)
            end = data.size();
        size_t len = end - start;
        if (len > 0 && data[start + len - 1] == '\r')
            --len;
        raw_.emplace_back(data, start, len);
        start = end + 1;
    }
    Index();
}

// Only the first section of a name is ever read, and inside it only the
// first line of a key; later ones are kept on disk but not indexed.
void TIniFile::Index() {
    sections_.clear();
    keys_.clear();
    bool readable = false;
    size_t header = kNone;
    std::string_view name;
    std::string_view k;
    std::string_view v;
    for (size_t i = 0; i < raw_.size(); ++i) {
        if (SectionName(raw_[i], name)) {
            // emplace refuses a name it already holds, so `readable` turns false and the keys of a
            // repeated section are passed over. Keys ahead of the first header are skipped too.
            readable = sections_.emplace(Fold(name), i).second;
            header = i;
            continue;
        }
        if (readable && KeyLine(raw_[i], k, v))
            keys_.emplace(KeyId{header, Fold(k)}, i);
    }
}

size_t TIniFile::FindSection(std::string_view section) const {
    const auto it = sections_.find(Fold(Encode(section)));
    return it == sections_.end() ? kNone : it->second;
}

// A section is identified by the line number of its header, so pass the result of FindSection. The
// key is encoded and folded the same way as in Index, or the two would not match.
size_t TIniFile::FindKey(size_t sectionLine, std::string_view key) const {
    const auto it = keys_.find(KeyId{sectionLine, Fold(Encode(key))});
    return it == keys_.end() ? kNone : it->second;
}

bool TIniFile::SectionExists(std::string_view section) const { return FindSection(section) != kNone; }

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    const size_t s = FindSection(section);
    return s != kNone && FindKey(s, key) != kNone;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view def) const {
    const size_t s = FindSection(section);
    const size_t line = s == kNone ? kNone : FindKey(s, key);
    // The default is for an absent key only; a key with nothing after '=' returns an empty string.
    if (line == kNone)
        return std::string(def);
    std::string_view k;
    std::string_view v;
    // The result needs no check, because Index stores only lines that KeyLine accepted.
    KeyLine(raw_[line], k, v);
    return Cp1251ToUtf8(CleanValue(v));
}

// Takes an optional sign, then decimal digits, or hex digits after "$" or "0x". A stray character
// or a number out of range gives the default, not a partial value: "-$10" gives -16, "12a" gives
// `def`.
int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    const std::string text(TrimView(ReadString(section, key, "")));
    if (text.empty())
        return def;
    int base = 10;
    size_t skip = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        skip = 1;
    }
    // compare allows a position equal to the length, so a lone sign passes through here and is
    // caught by the length test below.
    if (text.compare(skip, 1, "$") == 0) {
        base = 16;
        skip += 1;
    } else if (text.size() > skip + 2 && text[skip] == '0' && (text[skip + 1] == 'x' || text[skip + 1] == 'X')) {
        base = 16;
        skip += 2;
    }
    if (skip >= text.size())
        return def;
    long long value = 0;
    for (size_t i = skip; i < text.size(); ++i) {
        const char c = text[i];
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0)
            return def;
        // The limit is tested after each digit, so the long long cannot overflow. Decimal may
        // reach 2147483648 at this point because a minus sign can still turn it into the lowest
        // int.
        value = value * base + d;
        // Hex may fill all 32 bits (a mask); decimal must fit an int.
        if (value > (base == 16 ? 0xFFFFFFFFLL : 2147483648LL))
            return def;
    }
    if (negative)
        value = -value;
    if (base == 10 && (value > 2147483647LL || value < -2147483648LL))
        return def;
    // Going through the unsigned type keeps the low 32 bits: "$FFFFFFFF" becomes -1.
    return int(static_cast<int32_t>(static_cast<uint32_t>(value)));
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    // A nonzero number is true. Words such as "true" are not numbers and give the default.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
    std::vector<std::string> keys;
    const size_t s = FindSection(section);
    if (s == kNone)
        return keys;
    std::string_view name;
    std::string_view k;
    std::string_view v;
    // The `at` below finds an entry for each key line: `s` is the first section of its name, so
    // Index has stored the keys met before the next header.
    for (size_t i = s + 1; i < raw_.size(); ++i) {
        if (SectionName(raw_[i], name))
            break;
        // A repeated key is listed once, in the spelling of its first line.
        if (KeyLine(raw_[i], k, v) && keys_.at(KeyId{s, Fold(k)}) == i)
            keys.push_back(Cp1251ToUtf8(k));
    }
    return keys;
}

// Goes through the raw lines, not the index, so names come in file order and a repeated section is
// listed each time.
std::vector<std::string> TIniFile::ReadSections() const {
    std::vector<std::string> out;
    std::string_view name;
    for (const auto& line : raw_)
        if (SectionName(line, name))
            out.push_back(Cp1251ToUtf8(name));
    return out;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    std::vector<std::string> next = raw_;
    const std::string line = Encode(key) + "=" + Encode(value);
    const size_t s = FindSection(section);
    const size_t k = s == kNone ? kNone : FindKey(s, key);
    if (s == kNone) {
        // A blank line separates the new section, unless the file has no lines or already ends
        // with a blank one.
        if (!next.empty() && !TrimView(next.back()).empty())
            next.emplace_back();
        next.push_back("[" + Encode(section) + "]");
        next.push_back(line);
    } else if (k != kNone) {
        next[k] = line;
    } else {
        // After the section's last non-blank line, so blank separators stay between sections.
        size_t pos = s + 1;
        std::string_view name;
        size_t lastContent = s;
        while (pos < next.size() && !SectionName(next[pos], name)) {
            if (!TrimView(next[pos]).empty())
                lastContent = pos;
            ++pos;
        }
        next.insert(next.begin() + long(lastContent) + 1, line);
    }
    Save(next);
    raw_ = std::move(next);
    exists_ = true;
    // A replaced line keeps its place and its key; anything else moves lines.
    if (k == kNone)
        Index();
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

// Builds the whole text, writes it to a temporary in the same folder, syncs it and renames it over
// the file, so a reader finds either the old contents or the new. Failures throw EFileError with
// the system's reason.
void TIniFile::Save(const std::vector<std::string>& raw) const {
    std::string data;
    for (size_t i = 0; i < raw.size(); ++i) {
        data += raw[i];
        if (i + 1 < raw.size() || finalNewline_)
            data += eol_;
    }
    const std::string failure = "Не удалось записать файл " + path_ + ": ";
    // Existing permissions survive the replacement; a read-only file stays unwritten.
    struct stat st {};
    const bool had = ::stat(path_.c_str(), &st) == 0;
    // rename needs rights on the folder, not on the file, so without this test it would replace a
    // read-only file.
    if (had && ::access(path_.c_str(), W_OK) != 0)
        throw EFileError(failure + ErrnoText(errno));
    const std::string tmp = path_ + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, had ? (st.st_mode & 07777) : 0644);
    if (fd < 0)
        throw EFileError(failure + ErrnoText(errno));
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // errno is saved first because close and unlink may change it.
            const int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            throw EFileError(failure + ErrnoText(err));
        }
        done += size_t(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        throw EFileError(failure + ErrnoText(err));
    }
    if (::rename(tmp.c_str(), path_.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        throw EFileError(failure + ErrnoText(err));
    }
}

}  // namespace platform
