#pragma once
// The unique index of an autonumber key as Jet 4 keeps it: leaf pages of
// entries in key order, and pages above them when one leaf is not enough.
#include <array>
#include <cstdint>
#include <vector>

namespace oldjournal::jet {

using IndexPage = std::array<uint8_t, 4096>;

struct RowPlace {
    uint32_t page = 0;
    uint8_t row = 0;
};

struct KeyIndex {
    std::vector<IndexPage> pages;  // to be placed from the first page given
    uint32_t root = 0;
};

// Keys 1..n, key i at places[i - 1]; the pages are numbered from `firstPage`.
KeyIndex BuildKeyIndex(const std::vector<RowPlace>& places, uint32_t firstPage, uint32_t tablePage);

}  // namespace oldjournal::jet
