// Gap detection and NACK timing on a fake clock: which sequence numbers are requested, when, how
// often, and what is published on the stream's message source.
#include "Rtp/MissingPacketHandler.h"
#include "Rtp/NackingDetectMissingPacketsFilter.h"

#include "Common/Logging/Logger.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/CountedAllocations.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"

#include <gtest/gtest.h>

#include <boost/optional/optional_io.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using pipeline::MediaType;
using pipeline::Payload;
using Sink = pipeline::MediaSinkHandler2<const std::shared_ptr<Payload>&>;
using std::chrono::milliseconds;

constexpr uint32_t kSsrc = 0x01020304;

class RecordingHandler : public IMissingPacketHandler {
public:
    void Print(std::ostream* stream) const override { *stream << "RecordingHandler[]"; }
    void HandleMissingPackets(const std::shared_ptr<Payload>& /*payload*/,
                              std::map<uint64_t, MissingPacketType>&& missing) const override {
        calls.push_back(std::move(missing));
    }
    mutable std::vector<std::map<uint64_t, MissingPacketType>> calls;
};

class RecordingSource : public IRtpMessageSourceWithFeedback {
public:
    void Print(std::ostream* stream) const override { *stream << "RecordingSource[]"; }
    void PublishRtpMessage(const std::shared_ptr<Payload>& /*payload*/) override {}
    void PublishNack(const Nack& nack) override { nacks.push_back(nack); }
    void PublishNewFrame(const NewFrame& /*frame*/) override {}
    StreamIdentifier GetIdentifier() const override { return StreamIdentifier(); }
    std::vector<Nack> nacks;
};

std::set<uint64_t> Keys(const std::map<uint64_t, IMissingPacketHandler::MissingPacketType>& requests) {
    std::set<uint64_t> keys;
    for (const auto& entry : requests) {
        keys.insert(entry.first);
    }
    return keys;
}

std::shared_ptr<Payload> JitterUpdate(int64_t microseconds) {
    pipeline::PayloadBuilder builder;
    builder.WithMediaType(MediaType::kControl)
        .WithPayloadInfo(pipeline::PayloadInfo(
            pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kJitterUpdate,
                                                  pipeline::control::ControlPayloadInfo::Duration(microseconds))));
    return builder.BuildPayloadWithMoving();
}

NackingDetectMissingPacketsFilter::Parameters Defaults() {
    NackingDetectMissingPacketsFilter::Parameters parameters;
    parameters.maxRetransmitPayloadAge.interval = milliseconds(700);
    parameters.initialRetransmitTimeout.interval = milliseconds(10);
    parameters.retryRetransmitTimeout.interval = milliseconds(100);
    parameters.maxRetransmitRequestsPerPacket = 3;
    parameters.maxPendingRetransmitRequests = 10;
    return parameters;
}

class NackingDetectMissingPacketsFilterTest : public testing::Test {
protected:
    explicit NackingDetectMissingPacketsFilterTest(
        const NackingDetectMissingPacketsFilter::Parameters& parameters = Defaults())
        : filter_(std::make_shared<NackingDetectMissingPacketsFilter>(parameters, clock_, handler_, logger_)) {}

    // The filter made again, with timers.
    void WithTimers() {
        filter_ = std::make_shared<NackingDetectMissingPacketsFilter>(Defaults(), clock_, handler_, logger_, timers_);
    }

    // Moves the packets' clock and the timers' clock together; the timers that fell due run.
    void Advance(milliseconds duration) {
        clock_->Advance(duration);
        timers_->AdvanceBy(duration);
    }

    // A packet arriving now, its media time 3 ms per sequence number; true when passed on.
    bool Receive(uint64_t sequenceNumber, bool marker = false) {
        pipeline::PayloadBuilder builder;
        builder.WithMediaType(MediaType::kRtp)
            .WithSequenceNumber(sequenceNumber)
            .WithMarker(marker ? pipeline::MediaMarker::kLastPacketInFrame : pipeline::MediaMarker::kNone)
            .WithTimeStamp(Payload::TimeStamp(static_cast<int64_t>(sequenceNumber) * 3000))
            .WithLocalTimeStamp(clock_->GetSteadyClockTimePoint().time_since_epoch())
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(kSsrc));
        return Pass(builder.BuildPayloadWithMoving());
    }

    bool Pass(const std::shared_ptr<Payload>& payload) {
        bool passed = false;
        filter_->ApplyFilter(payload, Sink([&](const std::shared_ptr<Payload>& out) { passed = out == payload; }));
        return passed;
    }

    // The sequence numbers requested by the calls since the last look.
    std::vector<std::set<uint64_t>> Requests() {
        std::vector<std::set<uint64_t>> requests;
        for (const auto& call : handler_->calls) {
            requests.push_back(Keys(call));
        }
        handler_->calls.clear();
        return requests;
    }

    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>();
    const std::shared_ptr<RecordingHandler> handler_ = std::make_shared<RecordingHandler>();
    const std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ =
        std::make_shared<tavrin::test::ManualTimerFactory>();
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("NackTest", boost::none, false);
    std::shared_ptr<NackingDetectMissingPacketsFilter> filter_;
};

using Requested = std::vector<std::set<uint64_t>>;

TEST_F(NackingDetectMissingPacketsFilterTest, RequestsAGapAfterTheInitialTimeoutAndRepeatsWithLinearBackOff) {
    EXPECT_TRUE(Receive(1));
    EXPECT_FALSE(Receive(1));  // duplicate
    clock_->Advance(milliseconds(1));
    EXPECT_TRUE(Receive(2, true));
    clock_->Advance(milliseconds(1));
    EXPECT_TRUE(Receive(4));
    EXPECT_EQ(Requests(), Requested{});
    clock_->Advance(milliseconds(5));
    Receive(5);
    EXPECT_EQ(Requests(), Requested{});  // packet 4 is 5 ms old, not yet 10
    clock_->Advance(milliseconds(6));
    Receive(6, true);
    ASSERT_EQ(handler_->calls.size(), 1u);
    const auto& request = handler_->calls[0].at(3);
    EXPECT_EQ(request.previousMarker, boost::optional<uint64_t>(2));
    EXPECT_EQ(request.nextMarker, boost::optional<uint64_t>(6));
    EXPECT_EQ(Requests(), (Requested{{3}}));

    // Again after 100 ms, then 200 ms more, and never a fourth time.
    uint64_t next = 7;
    clock_->Advance(milliseconds(99));
    Receive(next++);
    EXPECT_EQ(Requests(), Requested{});
    clock_->Advance(milliseconds(2));
    Receive(next++);
    EXPECT_EQ(Requests(), (Requested{{3}}));
    clock_->Advance(milliseconds(199));
    Receive(next++);
    EXPECT_EQ(Requests(), Requested{});
    clock_->Advance(milliseconds(2));
    Receive(next++);
    EXPECT_EQ(Requests(), (Requested{{3}}));
    clock_->Advance(milliseconds(1000));
    Receive(next++);
    EXPECT_EQ(Requests(), Requested{});

    // The late arrival closes the gap: nothing more for it, and the head runs on.
    EXPECT_TRUE(Receive(3));
    clock_->Advance(milliseconds(500));
    Receive(next++);
    EXPECT_EQ(Requests(), Requested{});
}

// The packet after a loss is often the last of its frame: with timers the request does not wait for the
// next frame, and its repetitions come when due though nothing arrives.
TEST_F(NackingDetectMissingPacketsFilterTest, WithTimersAGapIsRequestedAndRepeatedWhenDueWithoutALaterPacket) {
    // Without timers, time alone requests nothing.
    Receive(1);
    Receive(3, true);
    Advance(milliseconds(500));
    EXPECT_EQ(Requests(), Requested{});
    EXPECT_EQ(timers_->GetCreatedTimerCount(), 0u);

    WithTimers();
    Receive(1);
    Advance(milliseconds(1));
    Receive(2);
    Receive(4, true);  // 3 lost, and nothing more of its frame comes
    Advance(milliseconds(10));
    EXPECT_EQ(Requests(), Requested{}) << "not before the initial timeout has passed";
    Advance(milliseconds(1));
    EXPECT_EQ(Requests(), (Requested{{3}}));

    // Repeated 100 ms and then 200 ms later, never a fourth time.
    Advance(milliseconds(99));
    EXPECT_EQ(Requests(), Requested{});
    Advance(milliseconds(2));
    EXPECT_EQ(Requests(), (Requested{{3}}));
    Advance(milliseconds(201));
    EXPECT_EQ(Requests(), (Requested{{3}}));
    Advance(milliseconds(1000));
    EXPECT_EQ(Requests(), Requested{});

    // An arrival before the timer: the gap it closes is never requested, a gap it opens is, on time.
    Receive(3);
    Receive(5);
    Receive(7);
    Advance(milliseconds(5));
    Receive(6);
    Advance(milliseconds(6));
    EXPECT_EQ(Requests(), Requested{});
    Receive(9);
    Advance(milliseconds(11));
    EXPECT_EQ(Requests(), (Requested{{8}}));
    Advance(milliseconds(50));
    Receive(10);
    EXPECT_EQ(Requests(), Requested{}) << "the arrival finds nothing due that the timer has not requested";

    // A filter gone before its timer: the timer does nothing.
    Receive(12);
    filter_.reset();
    Advance(milliseconds(500));
    EXPECT_EQ(Requests(), Requested{});
}

TEST_F(NackingDetectMissingPacketsFilterTest, AnArrivalEndsTheRequestsOfItsSequenceNumber) {
    Receive(10);
    Receive(12);
    clock_->Advance(milliseconds(11));
    Receive(13);
    EXPECT_EQ(Requests(), (Requested{{11}}));
    Receive(11);
    clock_->Advance(milliseconds(150));
    Receive(14);
    EXPECT_EQ(Requests(), Requested{});
}

// Wherever a packet lies in the window (the newest, a late one in a gap, the oldest), a second copy
// is dropped; late packets that close a gap end it, so the new gap after them is the only one
// requested.
TEST_F(NackingDetectMissingPacketsFilterTest, DropsCopiesAnywhereInTheWindowAndLateFillsEndTheirGap) {
    const struct {
        uint64_t sequenceNumber;
        bool passed;
    } arrivals[] = {{20, true},  {21, true},  {24, true}, {24, false}, {22, true}, {22, false},
                    {21, false}, {20, false}, {23, true}, {23, false}, {25, true}, {27, true}};
    for (const auto& arrival : arrivals) {
        EXPECT_EQ(Receive(arrival.sequenceNumber), arrival.passed) << arrival.sequenceNumber;
    }
    clock_->Advance(milliseconds(11));
    Receive(28);
    EXPECT_EQ(Requests(), (Requested{{26}}));
}

// An older packet, the end of its frame, that comes right after the first one of a window goes before
// it: at the start and after a jump back that starts afresh. Each is a copy when it comes again.
TEST_F(NackingDetectMissingPacketsFilterTest, AnOlderPacketRightAfterTheFirstOfAWindowIsReceivedAndKept) {
    for (const uint64_t first : {uint64_t{1000}, uint64_t{10}}) {
        EXPECT_TRUE(Receive(first, true)) << first;
        EXPECT_TRUE(Receive(first - 1, true)) << first;
        EXPECT_FALSE(Receive(first - 1)) << first;
        EXPECT_FALSE(Receive(first)) << first;
    }
    EXPECT_TRUE(Receive(12));
    clock_->Advance(milliseconds(11));
    Receive(13);
    EXPECT_EQ(Requests(), (Requested{{11}}));
}

TEST_F(NackingDetectMissingPacketsFilterTest, BoundsPendingRequestsAndAddsTheRestAsEntriesLeave) {
    Receive(100);
    Receive(121);  // 20 missing
    clock_->Advance(milliseconds(11));
    Receive(122);
    std::set<uint64_t> first;
    for (uint64_t n = 101; n <= 111; ++n) {
        first.insert(n);
    }
    EXPECT_EQ(Requests(), (Requested{first}));
    // Each arrival frees one place, which the next missing number takes at once.
    for (uint64_t n = 101; n <= 105; ++n) {
        Receive(n);
        EXPECT_EQ(Requests(), (Requested{{n + 11}}));
    }
    clock_->Advance(milliseconds(1));
    Receive(123);
    EXPECT_EQ(Requests(), Requested{});
}

TEST_F(NackingDetectMissingPacketsFilterTest, NeverRequestsBelowTheHeadOrBehindTheWindow) {
    Receive(10);
    Receive(8);  // before the first: recorded, passed, 9 never requested
    clock_->Advance(milliseconds(50));
    Receive(11);
    clock_->Advance(milliseconds(50));
    Receive(12);
    EXPECT_EQ(Requests(), Requested{});

    // A packet 200 behind the newest is passed on and requests nothing.
    Receive(300);
    clock_->Advance(milliseconds(50));
    Receive(301);
    Requests();
    EXPECT_TRUE(Receive(100));
    clock_->Advance(milliseconds(50));
    EXPECT_TRUE(Receive(101));
    EXPECT_EQ(Requests(), Requested{});
}

TEST_F(NackingDetectMissingPacketsFilterTest, AJumpBackBeyondTheWindowStartsAfreshAndKeepsDetecting) {
    for (uint64_t n = 5000; n < 5010; ++n) {
        Receive(n);
    }
    // The sender restarted its numbering far below: without a fresh start every later packet would
    // lie behind the window, no gap would be found and no duplicate dropped.
    EXPECT_TRUE(Receive(10));
    EXPECT_FALSE(Receive(10));
    Receive(11);
    Receive(13);
    clock_->Advance(milliseconds(11));
    Receive(14);
    EXPECT_EQ(Requests(), (Requested{{12}}));
}

// Counted, never timed: over many windows an in-order stream allocates nothing once the window is
// full, and the window still finds a gap, drops a duplicate and names the markers around the gap.
TEST_F(NackingDetectMissingPacketsFilterTest, OverManyWindowsAStreamAllocatesNothingAndGapsAreStillFound) {
    constexpr uint64_t kFirst = 1000;
    constexpr uint64_t kPackets = 20 * NackingDetectMissingPacketsFilter::kSequenceNumberWindow;
    std::vector<std::shared_ptr<Payload>> packets;
    for (uint64_t n = kFirst; n < kFirst + kPackets; ++n) {
        pipeline::PayloadBuilder builder;
        builder.WithMediaType(MediaType::kRtp)
            .WithSequenceNumber(n)
            .WithMarker(n % 4 == 3 ? pipeline::MediaMarker::kLastPacketInFrame : pipeline::MediaMarker::kNone)
            .WithTimeStamp(Payload::TimeStamp(static_cast<int64_t>(n) * 3000))
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(kSsrc));
        packets.push_back(builder.BuildPayloadWithMoving());
    }
    const Sink sink([](const std::shared_ptr<Payload>&) {});
    const size_t warmUp = 2 * NackingDetectMissingPacketsFilter::kSequenceNumberWindow;
    for (size_t index = 0; index < warmUp; ++index) {
        filter_->ApplyFilter(packets[index], sink);
    }
    const uint64_t before = tavrin::test::CountedAllocations::OnThisThread();
    for (size_t index = warmUp; index < packets.size(); ++index) {
        filter_->ApplyFilter(packets[index], sink);
    }
    EXPECT_EQ(tavrin::test::CountedAllocations::OnThisThread() - before, 0u);
    EXPECT_EQ(Requests(), Requested{});

    const uint64_t next = kFirst + kPackets;  // next % 4 == 0
    EXPECT_FALSE(Pass(packets.back()));
    Receive(next);
    Receive(next + 2);
    clock_->Advance(milliseconds(11));
    Receive(next + 3, true);
    ASSERT_EQ(handler_->calls.size(), 1u);
    const auto& request = handler_->calls.front().at(next + 1);
    EXPECT_EQ(request.previousMarker, boost::optional<uint64_t>(next - 1));
    EXPECT_EQ(request.nextMarker, boost::optional<uint64_t>(next + 3));
    EXPECT_EQ(Requests(), (Requested{{next + 1}}));
}

TEST_F(NackingDetectMissingPacketsFilterTest, OtherPayloadsPassAndJitterWithoutMultiplierChangesNothing) {
    const auto jitter = JitterUpdate(150000);
    EXPECT_TRUE(Pass(jitter));
    EXPECT_EQ(filter_->GetCurrentInitialRetransmitTimeout(), milliseconds(10));
    pipeline::PayloadBuilder builder;
    builder.WithMediaType(MediaType::kSrtp).WithSequenceNumber(1);
    const auto srtp = builder.BuildPayloadWithMoving();
    EXPECT_TRUE(Pass(srtp));
    EXPECT_TRUE(Pass(srtp));  // not taken as RTP: no duplicate
}

TEST(NackingJitterTest, AdaptsTheInitialTimeoutToJitterWithinItsMaximum) {
    struct Case {
        int64_t jitterMicroseconds;
        boost::optional<milliseconds> maximum;
        milliseconds timeout;
    };
    const Case cases[] = {
        {150000, milliseconds(200), milliseconds(200)},  // 10 + 2 x 150, capped
        {1500, milliseconds(200), milliseconds(12)},     // 1.5 ms counts as 1
        {150000, boost::none, milliseconds(310)},
        {0, boost::none, milliseconds(10)},
    };
    for (const Case& c : cases) {
        auto parameters = Defaults();
        parameters.initialRetransmitTimeout.stdDevMultiple = 2.0;
        parameters.initialRetransmitTimeout.maxInterval = c.maximum;
        NackingDetectMissingPacketsFilter filter(parameters, std::make_shared<tavrin::test::SettableTimeProvider>(),
                                                 std::make_shared<RecordingHandler>(),
                                                 std::make_shared<logging::Logger>("NackTest", boost::none, false));
        bool passed = false;
        filter.ApplyFilter(JitterUpdate(c.jitterMicroseconds),
                           Sink([&](const std::shared_ptr<Payload>&) { passed = true; }));
        EXPECT_TRUE(passed);
        EXPECT_EQ(filter.GetCurrentInitialRetransmitTimeout(), c.timeout) << c.jitterMicroseconds;
    }
}

TEST(MissingPacketHandlerTest, PublishesTheNackWhileTheSourceLives) {
    auto source = std::make_shared<RecordingSource>();
    const auto logger = std::make_shared<logging::Logger>("NackTest", boost::none, false);
    MissingPacketHandler handler(source, logger);
    pipeline::PayloadBuilder builder;
    builder.WithMediaType(MediaType::kRtp)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier((uint64_t{9} << 32) | kSsrc));
    const auto payload = builder.BuildPayloadWithMoving();
    std::map<uint64_t, IMissingPacketHandler::MissingPacketType> requests;
    requests[70000].sequenceNumber = 70000;
    requests[70002].sequenceNumber = 70002;
    handler.HandleMissingPackets(payload, std::move(requests));
    ASSERT_EQ(source->nacks.size(), 1u);
    EXPECT_EQ(source->nacks[0], (Nack{kSsrc, {70000, 70002}}));

    std::weak_ptr<RecordingSource> gone = source;
    source.reset();
    std::map<uint64_t, IMissingPacketHandler::MissingPacketType> more;
    more[5].sequenceNumber = 5;
    handler.HandleMissingPackets(payload, std::move(more));
    EXPECT_TRUE(gone.expired());
}

TEST(MissingPacketHandlerTest, LogsTheRequestWithItsMarkersAtMostOnceInTwoSeconds) {
    // An hour ahead of the real clock, so that no earlier line of this process throttles this one.
    tavrin::test::SettableTimeProvider clock(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count() +
        int64_t{3600} * 1000000);
    const environment::ITimeProvider* const saved = logging::Logger::timeProvider_.exchange(&clock);
    struct Restore {
        const environment::ITimeProvider* saved;
        ~Restore() { logging::Logger::timeProvider_.store(saved); }
    } restore{saved};
    const auto source = std::make_shared<RecordingSource>();
    MissingPacketHandler handler(source, std::make_shared<logging::Logger>("NackTest", boost::none, false));
    pipeline::PayloadBuilder builder;
    builder.WithMediaType(MediaType::kRtp).WithPayloadIdentifier(pipeline::PayloadIdentifier(kSsrc));
    const auto payload = builder.BuildPayloadWithMoving();
    const auto Request = [&] {
        std::map<uint64_t, IMissingPacketHandler::MissingPacketType> requests;
        requests[3].sequenceNumber = 3;
        requests[3].nextMarker = 6;
        requests[4].sequenceNumber = 4;
        handler.HandleMissingPackets(payload, std::move(requests));
    };
    tavrin::test::CapturingLogSink log;
    Request();
    EXPECT_TRUE(
        log.Contains("SSRC [16909060] Nacking sequencing number [3] with markers [N/A/6] as part of nacking "
                     "squence numbers [3, 4]. Triggered by payload ["));
    clock.Advance(std::chrono::seconds(1));
    Request();
    clock.Advance(std::chrono::seconds(2));
    Request();
    EXPECT_TRUE(log.Contains(" -- dropped [1] such message(s) in the past [2s]"));
    EXPECT_EQ(source->nacks.size(), 3u);  // throttling the line never holds back the request
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
