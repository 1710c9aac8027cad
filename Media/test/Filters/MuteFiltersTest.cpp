/*
 * Feeds hand-made payloads through two filters and compares what comes out. MuteDetectionFilter is
 * given a level and a media time per payload and is expected to put an IsMuted control payload in
 * front of the media whenever its state changes. MuteFilter works the other way round: SetMute
 * control payloads switch it, and while it is on, media is exchanged for what its strategy
 * returns. The detection tests run on media time alone, so they need no waiting. The last test
 * covers the strategy factory's answer for a media type it has no strategy for.
 */
#include "MuteFilter.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/SettableTimeProvider.h"
#include "PipelineTest/TestPayloads.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Media/IIntensityDetectionStrategy.h"
#include "Media/MuteDetectionFilter.h"
#include "Media/MuteStrategyFactory.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaType;
using pipeline::Payload;
using pipeline::control::ControlPayloadInfo;
using pipeline::control::ControlPayloadType;

// The level of a payload is the level the test put in its sequence number.
class SequenceNumberIntensity final : public IIntensityDetectionStrategy {
public:
    // The cast keeps the low 8 bits, so a test level has to lie in 0 to 255. The cases below show
    // the meaning of three of them to the filter: 0 is loud, 1 is quiet and 2 is very quiet.
    uint8_t GetIntensityLevel(const std::shared_ptr<Payload>& payload) const override {
        return static_cast<uint8_t>(payload->GetSequenceNumber());
    }
};

// The level travels as the sequence number, where SequenceNumberIntensity reads it back, and the
// media time is in microseconds. The identifier is fixed at 42 because Label and the log test
// expect it on what the filter produces.
std::shared_ptr<Payload> Media(uint8_t level, int64_t mediaTime, MediaType type = MediaType::kAudio) {
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(type)
        .WithMediaProtocol(pipeline::MediaProtocol::kOpus)
        .WithSequenceNumber(level)
        .WithTimeStamp(std::chrono::microseconds(mediaTime))
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(42))
        .BuildPayload();
}

// What left the filter: "a" for the media payload, "M" / "U" for IsMuted true / false.
std::string Label(const Payload& payload) {
    if (payload.GetMediaType() != MediaType::kControl) {
        return "a";
    }
    // The control information is read only after the media type has shown that this is a control
    // payload.
    const auto& info = payload.GetPayloadInfo().GetControlInfo();
    // These checks are EXPECT rather than ASSERT because a fatal assertion returns without a value
    // and cannot be used in a function that returns a string.
    EXPECT_EQ(info.GetControlPayloadType(), ControlPayloadType::kIsMuted);
    EXPECT_EQ(payload.GetPayloadIdentifier(), pipeline::PayloadIdentifier(42));
    return info.GetBooleanValue() ? "M" : "U";
}

class MuteFiltersTest : public testing::Test {
protected:
    // Each call gives a detector in its initial state, so cases do not inherit a mute or a started
    // interval from one another.
    std::shared_ptr<MuteDetectionFilter> MakeDetector(const std::vector<std::string>& tags = {}) {
        return std::make_shared<MuteDetectionFilter>(std::make_shared<SequenceNumberIntensity>(), controlPacketFactory_,
                                                     logger_, tags);
    }

    // Each step is (level, media time); the output of each step is joined, steps separated by " ".
    std::string Run(MuteDetectionFilter& filter, const std::vector<std::pair<uint8_t, int64_t>>& steps) {
        std::string text;
        for (const auto& [level, mediaTime] : steps) {
            // The sink writes into this local by reference, so a step's output counts only if it
            // arrives before ApplyFilter returns. The order of letters is the order of delivery:
            // "Ma" means that the control payload came before the media that caused it.
            std::string step;
            filter.ApplyFilter(
                Media(level, mediaTime),
                pipeline::SharedPayloadSinkHandler([&](pipeline::SharedPayloadFlow out) { step += Label(*out); }));
            // The separator is left out only while nothing has been collected. Steps (2, 0) and
            // (2, 10) give "Ma" first and then "Ma a".
            text += (text.empty() ? "" : " ") + step;
        }
        return text;
    }

    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("MuteTest", boost::none, false);
    std::shared_ptr<const pipeline::ControlPacketFactory> controlPacketFactory_ =
        std::make_shared<pipeline::ControlPacketFactory>(std::make_shared<memory::BufferFactory>(),
                                                         std::make_shared<pipeline::PayloadFactory>(),
                                                         std::make_shared<tavrin::test::SettableTimeProvider>());
};

TEST_F(MuteFiltersTest, DetectionFollowsTheIntensityWithHysteresis) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint8_t, int64_t>> steps;
        const char* expected;
    };
    // The limit is inclusive at 301000 us, counted from the first payload of a class. Quiet from 0
    // is still unmuted at 300000 and mutes at 301000. Loud from 1000000 has lasted 300999 us at
    // 1300999, which is too short, and unmutes at 1301000. A start at 5 moves the limit to 301005.
    // Alternating every 200 ms never reaches it, although the whole run lasts 800 ms. In the last
    // case the mute comes from level 2, and the later quiet payload adds no second "M".
    const std::vector<Case> cases = {
        {"very quiet mutes at once", {{2, 0}, {2, 10}}, "Ma a"},
        {"quiet mutes after 301 ms",
         {{1, 0}, {1, 100000}, {1, 200000}, {1, 300000}, {1, 301000}, {1, 400000}},
         "a a a a Ma a"},
        {"loud unmutes after 301 ms", {{2, 0}, {0, 1000000}, {0, 1300999}, {0, 1301000}, {0, 1400000}}, "Ma a a Ua a"},
        {"loud from the start unmutes after 301 ms", {{0, 5}, {0, 301004}, {0, 301005}}, "a a Ua"},
        {"alternating classes restart each time",
         {{0, 0}, {1, 200000}, {0, 400000}, {1, 600000}, {0, 800000}},
         "a a a a a"},
        {"level 2 interrupts an alternation", {{0, 0}, {1, 200000}, {2, 250000}, {1, 900000}}, "a a Ma a"},
    };
    for (const auto& c : cases) {
        auto filter = MakeDetector();
        EXPECT_EQ(Run(*filter, c.steps), c.expected) << c.name;
    }
}

TEST_F(MuteFiltersTest, DetectionPassesOtherPayloadsAndLogsItsNewState) {
    auto filter = MakeDetector({"audio", "room"});
    EXPECT_EQ(pipeline::test::Printed(*filter), "MuteDetectionFilter[State=Initial, Tags=audio, room]");
    std::vector<std::shared_ptr<Payload>> passed;
    const pipeline::SharedPayloadSinkHandler sink([&](pipeline::SharedPayloadFlow out) { passed.push_back(out); });
    // Level 2 would mute at once if this were audio, so a lone unchanged payload shows that the
    // media type is checked before the level. The vectors compare shared pointers, which means the
    // very same object has to come out.
    const auto rtp = Media(2, 0, MediaType::kRtp);
    filter->ApplyFilter(rtp, sink);
    EXPECT_EQ(passed, std::vector<std::shared_ptr<Payload>>{rtp}) << "not classified";

    tavrin::test::CapturingLogSink log;
    // Level 2 mutes at once, the first loud payload only starts the interval, and the one 301000
    // us later unmutes. That yields one line for each change, and each line prints the filter with
    // the state it has just entered.
    filter->ApplyFilter(Media(2, 0), sink);
    filter->ApplyFilter(Media(0, 0), sink);
    filter->ApplyFilter(Media(0, 301000), sink);
    EXPECT_TRUE(
        log.Contains("[MuteDetectionFilter[State=Muted, Tags=audio, room]]: State changed detected for ssrc[42]"));
    EXPECT_TRUE(log.Contains("[MuteDetectionFilter[State=Unmuted, Tags=audio, room]]: State changed detected"));
    EXPECT_EQ(pipeline::test::Printed(*MakeDetector()), "MuteDetectionFilter[State=Initial, Tags=]");
}

// Behind a native-frame stage that is bypassed while nobody listens, payloads arrive on the stage's thread
// and on the delivering one: every payload passes, and each state change is told once.
TEST_F(MuteFiltersTest, DetectionTakesPayloadsFromTwoThreadsAtOnce) {
    const auto filter = MakeDetector();
    constexpr int kPerThread = 2000;
    // Both counters are atomic because the sink runs on the two feeding threads at the same time.
    std::atomic<int> media{0};
    std::atomic<int> changes{0};
    const pipeline::SharedPayloadSinkHandler sink(
        [&](pipeline::SharedPayloadFlow out) { (out->GetMediaType() == MediaType::kControl ? changes : media)++; });
    const auto feed = [&](int64_t offset) {
        for (int index = 0; index < kPerThread; ++index) {
            // Very quiet and loud by turns, long enough apart for each loud one to unmute.
            const uint8_t level = (index / 50) % 2 == 0 ? 2 : 0;
            // A run of 50 payloads 10 ms apart spans 490 ms, well over the 301 ms needed to
            // unmute. The offsets of 0 and 5000 us place one thread's media times halfway between
            // the other's.
            filter->ApplyFilter(Media(level, offset + index * 10000), sink);
        }
    };
    std::thread other(feed, 0);
    feed(5000);
    // Joining first makes the counts and the printed state below final.
    other.join();
    EXPECT_EQ(media.load(), 2 * kPerThread);
    // Only a lower bound can be given, since the number of changes depends on how the threads
    // interleave. It is at least one: both threads start with very quiet payloads, so whichever
    // arrives first mutes.
    EXPECT_GT(changes.load(), 0);
    const std::string printed = pipeline::test::Printed(*filter);
    // Either state may come last, but the initial one must be gone.
    EXPECT_TRUE(printed == "MuteDetectionFilter[State=Muted, Tags=]" ||
                printed == "MuteDetectionFilter[State=Unmuted, Tags=]")
        << printed;
}

class ReplacingMuteStrategy final : public IMuteStrategy {
public:
    // The argument is ignored and the same object is returned on every call, so the test can
    // recognise a muted payload by its pointer.
    std::shared_ptr<Payload> DoMute(const std::shared_ptr<Payload>&) const override { return replacement; }
    std::shared_ptr<Payload> replacement = Media(9, 0);
};

TEST_F(MuteFiltersTest, MuteFilterFollowsSetMute) {
    const auto strategy = std::make_shared<ReplacingMuteStrategy>();
    MuteFilter filter(strategy);
    EXPECT_EQ(pipeline::test::Printed(filter), "MuteFilter[]");
    const auto setMute = [this](bool value) {
        return controlPacketFactory_->CreatePacket(ControlPayloadInfo(ControlPayloadType::kSetMute, value),
                                                   pipeline::PayloadIdentifier(42));
    };
    const auto media = Media(0, 0, MediaType::kVideo);
    const auto muteOn = setMute(true);
    const auto muteOff = setMute(false);
    const auto otherControl = pipeline::test::MakeControl(5, ControlPayloadType::kIsMuted);
    std::vector<std::shared_ptr<Payload>> passed;
    const pipeline::SharedPayloadSinkHandler sink([&](pipeline::SharedPayloadFlow out) { passed.push_back(out); });
    // The one media payload is sent four times to show the state before, during and after the
    // mute. Both SetMute payloads pass on themselves and take effect for what follows them. The
    // IsMuted payload in between passes unchanged and does not alter the state, so the media after
    // it is still replaced.
    for (const auto& payload : {media, muteOn, media, otherControl, media, muteOff, media}) {
        filter.ApplyFilter(payload, sink);
    }
    EXPECT_EQ(passed, (std::vector<std::shared_ptr<Payload>>{media, muteOn, strategy->replacement, otherControl,
                                                             strategy->replacement, muteOff, media}));
}

TEST_F(MuteFiltersTest, AMediaTypeWithoutAMuteStrategyGetsOneThatChangesNothing) {
    // The factory is built with no strategies at all. It must still return a usable object,
    // because the result is dereferenced without a check, and DoMute must hand back the same
    // pointer.
    const MuteStrategyFactory factory({});
    const auto payload = Media(0, 0);
    EXPECT_EQ(factory.CreateMuteStrategy(MediaType::kAdMarker)->DoMute(payload), payload);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
