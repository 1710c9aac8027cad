#include "Rtcp/RtcpReplayWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

// One SRTCP index offered to the window: whether it is refused, and whether it is then taken.
struct Step {
    uint32_t index;
    bool refused;
};

// RFC 3711, section 3.3.2: with a 64-entry list, the index 63 below the highest is the oldest one
// still told apart; 64 below is too old. Each boundary is tried on both sides.
TEST(RtcpReplayWindowTest, RefusesReplaysAndIndicesAtOrBeyondTheEdgeOfTheWindow) {
    const struct {
        const char* name;
        std::vector<Step> steps;
    } scenarios[] = {
        {"63 behind is taken, 64 and 65 behind are too old", {{100, false}, {37, false}, {36, true}, {35, true}}},
        {"taken once", {{100, false}, {37, false}, {37, true}, {100, true}}},
        {"one step forward moves the edge", {{100, false}, {37, false}, {101, false}, {37, true}, {38, false}}},
        {"a step of 63 keeps the old highest", {{100, false}, {163, false}, {100, true}, {99, true}, {101, false}}},
        {"a step of 64 forgets the old highest", {{100, false}, {164, false}, {100, true}, {101, false}}},
        {"a step of 65 forgets everything", {{100, false}, {165, false}, {102, false}, {101, true}, {165, true}}},
        {"the first index is taken wherever it lies", {{0x7fffffff, false}, {0x7fffffc0, false}, {0x7fffffbf, true}}},
        {"index 0 at the edge", {{63, false}, {0, false}, {0, true}, {64, false}, {0, true}, {1, false}}},
    };
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        RtcpReplayWindow window;
        for (size_t step = 0; step < scenario.steps.size(); ++step) {
            const Step& expected = scenario.steps[step];
            SCOPED_TRACE("step " + std::to_string(step) + ", index " + std::to_string(expected.index));
            const bool refused = window.IsReplayedOrTooOld(expected.index);
            EXPECT_EQ(refused, expected.refused);
            if (!refused) {
                window.Accept(expected.index);
                EXPECT_TRUE(window.IsReplayedOrTooOld(expected.index)) << "taken once";
            }
        }
    }
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
