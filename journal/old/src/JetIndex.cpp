#include "JetIndex.h"

#include <algorithm>
#include <cstring>

namespace oldjournal::jet {
namespace {

constexpr int kMaskStart = 0x1B;
constexpr int kEntriesStart = 0x1E0;
constexpr std::size_t kLeafEntries = 400;  // 9 bytes each: fills a page short of its end
constexpr std::size_t kNodeEntries = 270;  // 13 bytes each
constexpr std::size_t kKeyAndRow = 9;

using Entry = std::vector<uint8_t>;

void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Flag, the key big-endian with its sign bit flipped (so bytes sort as
// numbers), the row's page (3 bytes, big-endian) and its row number.
Entry LeafEntry(uint32_t key, RowPlace place)
{
    const uint32_t k = key ^ 0x80000000u;
    return {0x7F, uint8_t(k >> 24), uint8_t(k >> 16), uint8_t(k >> 8), uint8_t(k),
            uint8_t(place.page >> 16), uint8_t(place.page >> 8), uint8_t(place.page), place.row};
}

IndexPage MakePage(uint8_t type, const std::vector<Entry>& entries, uint32_t tablePage)
{
    IndexPage p{};
    p[0] = type;
    p[1] = 0x01;
    Put32(p.data() + 4, tablePage);
    std::size_t at = kEntriesStart;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::memcpy(p.data() + at, entries[i].data(), entries[i].size());
        at += entries[i].size();
        // Each entry's end (the next one's start) is marked; the first start is implied.
        const std::size_t bit = at - kEntriesStart;
        p[kMaskStart + bit / 8] |= uint8_t(1u << (bit % 8));
    }
    const std::size_t free = p.size() - at;
    p[2] = uint8_t(free);
    p[3] = uint8_t(free >> 8);
    return p;
}

}  // namespace

KeyIndex BuildKeyIndex(const std::vector<RowPlace>& places, uint32_t firstPage, uint32_t tablePage)
{
    KeyIndex index;
    // One level at a time: each page's entries, and per page its last entry
    // for the level above.
    std::vector<std::vector<Entry>> level;
    for (std::size_t i = 0; i < places.size(); i += kLeafEntries) {
        std::vector<Entry> entries;
        for (std::size_t k = i; k < std::min(places.size(), i + kLeafEntries); ++k)
            entries.push_back(LeafEntry(uint32_t(k + 1), places[k]));
        level.push_back(std::move(entries));
    }
    if (level.empty()) level.emplace_back();
    uint8_t type = 0x04;
    while (true) {
        const uint32_t first = firstPage + uint32_t(index.pages.size());
        for (std::size_t i = 0; i < level.size(); ++i) {
            IndexPage p = MakePage(type, level[i], tablePage);
            if (i > 0) Put32(p.data() + 8, first + uint32_t(i) - 1);
            if (i + 1 < level.size()) Put32(p.data() + 12, first + uint32_t(i) + 1);
            index.pages.push_back(p);
        }
        if (level.size() == 1) {
            index.root = first;
            return index;
        }
        std::vector<std::vector<Entry>> above;
        for (std::size_t i = 0; i < level.size(); i += kNodeEntries) {
            std::vector<Entry> entries;
            for (std::size_t k = i; k < std::min(level.size(), i + kNodeEntries); ++k) {
                // The child's last key with its row, then the child's page (big-endian).
                const Entry& last = level[k].back();
                Entry e(last.begin(), last.begin() + kKeyAndRow);
                const uint32_t child = first + uint32_t(k);
                for (int s = 24; s >= 0; s -= 8) e.push_back(uint8_t(child >> s));
                entries.push_back(std::move(e));
            }
            above.push_back(std::move(entries));
        }
        level = std::move(above);
        type = 0x03;
    }
}

}  // namespace oldjournal::jet
