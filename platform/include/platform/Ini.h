#pragma once
// INI files with Windows profile semantics: case-insensitive sections and keys,
// the first match wins, missing keys give the default, values are trimmed and
// lose one pair of matching quotes. The file is Windows-1251 on disk; the
// interface speaks UTF-8. A write rewrites the whole file atomically (temp
// file + rename in the same folder) and keeps every other line byte for byte.
// The file is read once per construction or Reload and indexed, so a lookup
// costs the same in a file of a hundred thousand sections as in a small one.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class TIniFile {
public:
    // Reads the file now; a missing file reads as empty.
    explicit TIniFile(std::string path);

    const std::string& FileName() const { return path_; }
    bool Exists() const;  // the file existed at the last read or was written
    void Reload();

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view def) const;
    // Decimal, or hex with "0x"/"$"; a value that is not a whole integer
    // gives the default.
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    // Key names of a section in file order (first spelling of each key).
    std::vector<std::string> ReadSection(std::string_view section) const;
    // Section names in file order.
    std::vector<std::string> ReadSections() const;

    // Throw EFileError when the file cannot be written; the file on disk is
    // then unchanged.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

private:
    static constexpr size_t kNone = size_t(-1);

    // A key is named by the header line of its section and its folded name.
    struct KeyId {
        size_t section;
        std::string name;
        bool operator==(const KeyId&) const = default;
    };
    struct KeyIdHash {
        size_t operator()(const KeyId& k) const noexcept;
    };

    size_t FindSection(std::string_view section) const;  // header line or kNone
    size_t FindKey(size_t sectionLine, std::string_view key) const;
    void Index();
    void Save(const std::vector<std::string>& raw) const;

    std::string path_;
    std::vector<std::string> raw_;  // lines as on disk, without line ends
    // Built from raw_ whenever lines move: the first section of each folded
    // name, and the first line of each key inside it.
    std::unordered_map<std::string, size_t> sections_;
    std::unordered_map<KeyId, size_t, KeyIdHash> keys_;
    std::string eol_ = "\r\n";
    bool exists_ = false;
    bool finalNewline_ = true;
};

}  // namespace platform
