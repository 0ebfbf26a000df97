// The journal chart's legend: two steps open, two steps close, and what each
// state shows.
#include "deskcore/JournalLegend.h"

#include <gtest/gtest.h>

namespace desk {
namespace {

TEST(JournalLegendTest, OpensAndClosesOneStepAtATime) {
    const struct {
        int State, Opened, Closed;
        bool Modes, Marks, Open, Close;
    } cases[] = {
        {0, 1, 0, false, false, true, false},
        {1, 2, 0, true, false, true, true},
        {2, 2, 1, true, true, false, true},
        // A state out of range is brought back, never passed on.
        {-3, 1, 0, false, false, true, false},
        {7, 2, 1, true, true, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LegendOpened(c.State), c.Opened) << c.State;
        EXPECT_EQ(LegendClosed(c.State), c.Closed) << c.State;
        const TLegendView view = LegendView(c.State);
        EXPECT_EQ(view.Modes, c.Modes) << c.State;
        EXPECT_EQ(view.Marks, c.Marks) << c.State;
        EXPECT_EQ(view.OpenButton, c.Open) << c.State;
        EXPECT_EQ(view.CloseButton, c.Close) << c.State;
    }
}

}  // namespace
}  // namespace desk
