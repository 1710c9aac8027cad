// One output timeline over the payloads of several groups: overlap groups share the timeline the
// first overlap payload started, each insertion group goes directly behind the last payload put out,
// one payload duration (in the clock rate of the group left) later; scripts of switches as tables.
#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Media/Stream/Switching/Groups/GroupTimeStampCalculationStrategyFactory.h"
#include "MediaTest/ScriptedGroupInput.h"
#include "Pipeline/PayloadBuilder.h"
#include "Stream/Switching/Groups/GroupTimeStampCalculationStrategy.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {
namespace {

using pipeline::Payload;
using GroupTimeStampCalculationTimePoint = GroupTimeStampCalculationStrategy::TimePoint;

// One payload of a script: its group with the group's bases, its own time stamps and duration, and
// what it must leave with.
struct Row {
    // The group id, 1 to 4, as numbered by Make. It also picks the group type from types_.
    Identifier group;
    // Where the group's own timeline begins, in microseconds. What counts for an output time is
    // the distance from here: 5040000 over a base of 5000000 is 40000 into the timeline.
    int64_t timestampBase;
    // The same starting point in RTP ticks: 503600 over a base of 500000 is 3600 ticks, which is
    // 40 ms at 90 kHz.
    uint64_t rtpTimestampBase;
    int64_t timestamp;
    uint64_t rtpTimestamp;
    // In microseconds. It decides how far behind this payload an insertion group starts if it
    // comes next. With 0 the step is 1 ms.
    int64_t duration;
    int64_t expectedTimestamp;
    uint64_t expectedRtpTimestamp;
};

struct Script {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores only.
    std::string name;
    std::vector<Row> rows;
    size_t expectedWarnings;
    // How often the debug check for a timeline that starts with a payload of an insertion group
    // must be raised over all rows.
    size_t expectedChecks;
};

// Runs a script of rows through one strategy built from four groups. The clock rates come from the
// media descriptions of those groups, and each test makes its own strategy.
class GroupTimeStampScriptTest : public testing::TestWithParam<Script> {
protected:
    // Groups 1 and 2 overlap (H.264, 90 kHz), 3 is an insertion at 90 kHz, 4 an insertion at 48 kHz.
    std::shared_ptr<GroupTimeStampCalculationStrategy> Make() {
        // The rtpmap line carries the clock rate the tick counts rest on: 20 ms are 1800 ticks at
        // 90000 here and 960 ticks at 48000 in the audio description below.
        const std::string video = "m=video 9 UDP/TLS/RTP/SAVPF 96\nc=IN IP4 0.0.0.0\na=rtpmap:96 H264/90000\n";
        const std::string audio = "m=audio 9 UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\na=rtpmap:111 opus/48000/2\n";
        std::vector<std::unique_ptr<const GroupContext>> contexts;
        const std::vector<std::pair<GroupType, std::string>> groups = {{GroupType::kOverlap, video},
                                                                       {GroupType::kOverlap, video},
                                                                       {GroupType::kInsertion, video},
                                                                       {GroupType::kInsertion, audio}};
        for (size_t index = 0; index < groups.size(); ++index) {
            auto context = std::make_unique<GroupContext>();
            // Ids start at 1, so the order of the list above fixes which group a row means.
            context->groupId = static_cast<Identifier>(index + 1);
            context->groupType = groups[index].first;
            context->groupInput = std::make_shared<media::test::ScriptedGroupInput>(
                streams_.Read(webrtc::test::StreamTestServices::SessionLines() + groups[index].second),
                streams_.eventHandlerFactory);
            types_[context->groupId] = context->groupType;
            contexts.push_back(std::move(context));
        }
        // The contexts are destroyed when Make returns, so the strategy may use them only while it
        // is being created and has to keep the clock rates itself.
        return GroupTimeStampCalculationStrategyFactory(logger_).CreateGroupTimeStampCalculationStrategy(contexts);
    }

    // No sequence number is set, as the calculation is tested on time stamps and duration alone.
    static std::shared_ptr<const Payload> PayloadOf(const Row& row) {
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(pipeline::MediaType::kRtp)
            .WithTimeStamp(std::chrono::microseconds(row.timestamp))
            .WithRtpTimeStamp(row.rtpTimestamp)
            .WithDuration(std::chrono::microseconds(row.duration))
            .BuildPayload();
    }

    webrtc::test::StreamTestServices streams_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Switching:Group", boost::none, false);
    std::map<Identifier, GroupType> types_;
};

TEST_P(GroupTimeStampScriptTest, OutputTimelineFollowsTheScript) {
    const Script& script = GetParam();
    // One strategy serves all rows of a script. Rows build on the output of the rows before them,
    // so moving or removing one changes what the later ones must give.
    const auto strategy = Make();
    // Has to exist before the first row, so that a check raised by that row is counted.
    tavrin::test::ExpectedDebugAssertions checks;
    for (size_t index = 0; index < script.rows.size(); ++index) {
        const Row& row = script.rows[index];
        const auto result = strategy->CalculateTimeStamps(
            row.group, types_.at(row.group),
            GroupTimeStampCalculationTimePoint(std::chrono::microseconds(row.timestampBase)), row.rtpTimestampBase,
            PayloadOf(row));
        EXPECT_EQ(result.first.time_since_epoch().count(), row.expectedTimestamp) << script.name << ", row " << index;
        EXPECT_EQ(result.second, row.expectedRtpTimestamp) << script.name << ", row " << index;
    }
    EXPECT_EQ(checks.CountContaining("is expected to come from an overlap group"), script.expectedChecks);
}

// The time a refused payload leaves with, together with an RTP time stamp of 0.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// In the first script group 2 is 40000 and 3600 ticks past its bases, so it lands at 1000000 +
// 40000 and 9000 + 3600 = 12600. Group 3 then follows the output at 1060000 and 14400 by 20000 and
// 1800 ticks, at 1080000 and 16200. A refused first payload starts no timeline, so the next
// overlap payload still passes unchanged. In the last script 499100 is 900 below its base, and the
// unsigned difference wraps back to 9000 - 900 = 8100.
INSTANTIATE_TEST_SUITE_P(
    Switches, GroupTimeStampScriptTest,
    testing::Values(Script{"OverlapGroupsShareOneTimelineAndAnInsertionGoesBehindTheLastOutput",
                           {
                               {1, 1000000, 9000, 1000000, 9000, 20000, 1000000,
                                9000},  // starts the timeline unchanged
                               {1, 1000000, 9000, 1020000, 10800, 20000, 1020000, 10800},
                               {2, 5000000, 500000, 5040000, 503600, 20000, 1040000, 12600},  // onto group 1's timeline
                               {1, 1000000, 9000, 1060000, 14400, 20000, 1060000, 14400},
                               {3, 7000000, 70000, 7000000, 70000, 20000, 1080000, 16200},  // 20 ms, 1800 ticks later
                               {3, 7000000, 70000, 7020000, 71800, 20000, 1100000, 18000},
                               {1, 1000000, 9000, 1120000, 19800, 20000, 1120000, 19800},  // back where group 1 is
                           },
                           0,
                           0},
                    Script{"InsertionRightAfterASwitchSteps1Millisecond",
                           {
                               {1, 1000000, 9000, 1000000, 9000, 0, 1000000, 9000},
                               {3, 7000000, 70000, 7000000, 70000, 0, 1001000, 9090},  // 1 ms at 90 kHz: 90 ticks
                           },
                           1,
                           0},
                    Script{"TicksCountInTheClockRateOfTheGroupLeft",
                           {
                               {1, 1000000, 9000, 1000000, 9000, 20000, 1000000, 9000},
                               {4, 0, 0, 0, 0, 20000, 1020000, 10800},  // leaves 90 kHz: 1800 ticks
                               {4, 0, 0, 20000, 960, 20000, 1040000, 11760},
                               {3, 500, 100, 500, 100, 20000, 1060000, 12720},  // leaves 48 kHz: 960 ticks
                           },
                           0,
                           0},
                    Script{"FirstPayloadFromAnInsertionGroupIsRefused",
                           {
                               {3, 7000000, 70000, 7000000, 70000, 20000, kMin, 0},
                               {1, 1000000, 9000, 1000000, 9000, 20000, 1000000, 9000},
                           },
                           0,
                           1},
                    Script{"RtpTimeStampBelowItsBaseWraps",
                           {
                               {1, 1000000, 9000, 1000000, 9000, 20000, 1000000, 9000},
                               {2, 5000000, 500000, 4990000, 499100, 20000, 990000, 8100},
                           },
                           0,
                           0}),
    [](const testing::TestParamInfo<Script>& info) { return info.param.name; });

// A clone keeps the clock rates but not the timeline. Rates are given directly here, without group
// contexts, and for group 1 only.
TEST(GroupTimeStampCalculationTest, CloneStartsAfreshOverTheSameGroups) {
    GroupTimeStampCalculationStrategy::GroupClockRates rates;
    rates.clockRatesByProtocol[1] = {{pipeline::MediaProtocol::kH264, 90000}};
    // A default rate stands beside the rates by protocol. Both are 90000, so the test does not
    // depend on which of them is used.
    rates.defaultClockRates[1] = 90000;
    const auto logger = std::make_shared<logging::Logger>("Switching:Group", boost::none, false);
    GroupTimeStampCalculationStrategy strategy(rates, logger);
    const auto payloadAt = [](int64_t timestamp, uint64_t rtp) {
        pipeline::PayloadBuilder builder;
        return std::shared_ptr<const Payload>(builder.WithMediaType(pipeline::MediaType::kRtp)
                                                  .WithTimeStamp(std::chrono::microseconds(timestamp))
                                                  .WithRtpTimeStamp(rtp)
                                                  .BuildPayload());
    };
    // Gives the original a timeline at 5000 and 450 before it is cloned, so that a timeline
    // carried over would show in the clone's first result.
    strategy.CalculateTimeStamps(1, GroupType::kOverlap,
                                 GroupTimeStampCalculationTimePoint(std::chrono::microseconds(5000)), 450,
                                 payloadAt(5000, 450));
    const auto clone = strategy.Clone();
    const auto first = payloadAt(1000, 90);
    const auto result = clone->CalculateTimeStamps(
        1, GroupType::kOverlap, GroupTimeStampCalculationTimePoint(std::chrono::microseconds(1000)), 90, first);
    EXPECT_EQ(result.first.time_since_epoch().count(), 1000) << "the clone's first payload starts its own timeline";
    EXPECT_EQ(result.second, 90u);
    // Group 7 is in neither map. The clone already has a timeline at this point, so the missing
    // rates are the reason for the exception and not a missing start.
    EXPECT_THROW(clone->CalculateTimeStamps(7, GroupType::kOverlap, GroupTimeStampCalculationTimePoint(), 0, first),
                 system::TavrinException)
        << "a group without clock rates";
    // The group is known this time. It is the type value, neither overlap nor insertion, that is
    // refused.
    EXPECT_THROW(
        clone->CalculateTimeStamps(1, static_cast<GroupType>(2), GroupTimeStampCalculationTimePoint(), 0, first),
        system::TavrinException);
}

}  // namespace
}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
