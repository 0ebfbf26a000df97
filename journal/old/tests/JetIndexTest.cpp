// The key index's pages byte by byte: mdbtools shows the primary key but
// scans rather than walks the index, so the layout is checked here.
#include <gtest/gtest.h>

#include "../src/JetIndex.h"

namespace oldjournal::jet {
namespace {

uint32_t Get32(const IndexPage& p, std::size_t at) { return p[at] | p[at + 1] << 8 | p[at + 2] << 16 | uint32_t(p[at + 3]) << 24; }
bool Marked(const IndexPage& p, std::size_t offset) { return (p[0x1B + offset / 8] >> (offset % 8)) & 1; }

TEST(JetIndexTest, OneLeafHoldsSortableEntriesAndMarksTheirEnds)
{
    const auto index = BuildKeyIndex({{0x123456, 7}, {0x10, 0}}, 40, 4);
    ASSERT_EQ(index.pages.size(), 1u);
    EXPECT_EQ(index.root, 40u);
    const auto& p = index.pages[0];
    EXPECT_EQ(p[0], 0x04);
    EXPECT_EQ(Get32(p, 4), 4u);
    const uint8_t first[] = {0x7F, 0x80, 0, 0, 1, 0x12, 0x34, 0x56, 7};
    const uint8_t second[] = {0x7F, 0x80, 0, 0, 2, 0, 0, 0x10, 0};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(p[0x1E0 + i], first[i]) << i;
        EXPECT_EQ(p[0x1E0 + 9 + i], second[i]) << i;
    }
    for (std::size_t bit = 1; bit < 40; ++bit) EXPECT_EQ(Marked(p, bit), bit == 9 || bit == 18) << bit;
    EXPECT_EQ(p[2] | p[3] << 8, 4096 - 0x1E0 - 18);
}

TEST(JetIndexTest, LeavesBeyondOnePageHangUnderANode)
{
    std::vector<RowPlace> places(1000, RowPlace{9, 1});
    const auto index = BuildKeyIndex(places, 100, 4);
    ASSERT_EQ(index.pages.size(), 4u);  // three leaves and their node
    EXPECT_EQ(index.root, 103u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(index.pages[i][0], 0x04);
        EXPECT_EQ(Get32(index.pages[i], 8), i > 0 ? 100u + i - 1 : 0u);   // previous leaf
        EXPECT_EQ(Get32(index.pages[i], 12), i < 2 ? 100u + i + 1 : 0u);  // next leaf
    }
    const auto& node = index.pages[3];
    EXPECT_EQ(node[0], 0x03);
    // Each node entry: the child's last key with its row, then the child's page.
    const uint32_t lastKeys[] = {400, 800, 1000};
    for (int i = 0; i < 3; ++i) {
        const std::size_t at = 0x1E0 + 13 * std::size_t(i);
        const uint32_t key = (uint32_t(node[at + 1]) << 24 | node[at + 2] << 16 | node[at + 3] << 8 | node[at + 4]) ^ 0x80000000u;
        EXPECT_EQ(key, lastKeys[i]);
        EXPECT_EQ(uint32_t(node[at + 9]) << 24 | node[at + 10] << 16 | node[at + 11] << 8 | node[at + 12], 100u + i);
        EXPECT_TRUE(Marked(node, 13 * std::size_t(i + 1)));
    }
}

}  // namespace
}  // namespace oldjournal::jet
