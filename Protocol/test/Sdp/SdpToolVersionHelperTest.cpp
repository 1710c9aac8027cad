/*
 * Feeds maps of tool names and version texts to the helper and checks whether a build time is read
 * from them and which jitter unit follows from it.
 */
#include "Protocol/Sdp/SdpToolVersionHelper.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace {

TEST(SdpToolVersionHelperTest, TheTavrinBuildTimeDecidesTheJitterUnit) {
    const struct {
        std::unordered_map<std::string, std::string> tools;
        bool known;
        bool jitterInMilliseconds;
    } cases[] = {
        {{}, false, false},
        {{{"Tavrin", "2018-09-01T23:59:59"}}, false, false},
        {{{"tavrin", "2018-09-01T23:59:59"}}, true, true},
        {{{"tavrin", "2018-09-02T00:00:00"}}, true, false},
        {{{"tavrin", "2024-05-06T07:08:09Z"}, {"other", "1"}}, true, false},
        {{{"tavrin", ""}}, false, false},
        {{{"tavrin", "yesterday"}}, false, false},
    };
    // The cut-off is exclusive: one second before it gives milliseconds, the cut-off itself does
    // not. The tool name must match in case, and an empty or unreadable time leaves the build
    // unknown, which counts as not in milliseconds.
    for (const auto& c : cases) {
        const SdpToolVersionHelper helper(c.tools);
        EXPECT_EQ(helper.GetTavrinToolTimeStamp().has_value(), c.known);
        EXPECT_EQ(helper.IsJitterInMilliseconds(), c.jitterInMilliseconds);
    }
    const auto stamp = SdpToolVersionHelper::TryGetTavrinToolAsSystemTimeStamp({{"tavrin", "2018-09-02T00:00:00"}});
    ASSERT_TRUE(stamp.has_value());
    EXPECT_EQ(*stamp, SdpToolVersionHelper::kJitterInMsTimeStamp);
}

}  // namespace
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
