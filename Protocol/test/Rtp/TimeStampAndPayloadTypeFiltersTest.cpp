// The filters between media and RTP payloads: sequence number and RTP time stamp extended to 64
// bits on receipt, media time from RTP time and back, payload types set and renumbered.
#include "Protocol/Rtp/PayloadRtpTimeStampFromTimeStampFilter.h"
#include "Protocol/Rtp/PayloadTimeStampFromRtpTimeStampFilter.h"
#include "Protocol/Rtp/RtpEncoderFilter.h"
#include "Rtp/PayloadRtpTimeStampRocFilter.h"
#include "Rtp/PayloadSequenceNumberRocFilter.h"
#include "Rtp/PayloadTimeStampFromSteadyClockFilter.h"
#include "Rtp/PayloadTypeMappingFilter.h"

#include "Common/Logging/Logger.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/PayloadRewriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::Payload;
using pipeline::PayloadContainer;
using Sink = pipeline::MediaSinkHandler2<const std::shared_ptr<Payload>&>;

// Payload information is attached just for kRtp and kSrtp, so payloadType has no effect with other
// media types. timeStamp is in microseconds, and the protocol stays kUndefined unless a case needs
// it to choose a clock rate.
std::shared_ptr<Payload> MakePayload(MediaType type, uint64_t sequenceNumber = 0, uint64_t rtpTimeStamp = 0,
                                     int64_t timeStamp = 0, uint8_t payloadType = 96,
                                     MediaProtocol protocol = MediaProtocol::kUndefined) {
    pipeline::PayloadBuilder builder;
    builder.WithMediaType(type)
        .WithMediaProtocol(protocol)
        .WithSequenceNumber(sequenceNumber)
        .WithRtpTimeStamp(rtpTimeStamp)
        .WithTimeStamp(Payload::TimeStamp(timeStamp));
    if (type == MediaType::kRtp || type == MediaType::kSrtp) {
        pipeline::rtp::RtpPayloadInfo info;
        info.type = payloadType;
        info.headerSize = 12;
        builder.WithPayloadInfo(pipeline::PayloadInfo(info, type));
    }
    return builder.BuildPayloadWithMoving();
}

// What the filter passed on for one payload; null when it dropped it.
std::shared_ptr<Payload> Apply(pipeline::IPayloadFilter2<const std::shared_ptr<Payload>&>& filter,
                               const std::shared_ptr<Payload>& payload) {
    // The sink writes to these locals by reference, so the result is right only if the filter
    // calls the sink before ApplyFilter returns.
    std::shared_ptr<Payload> out;
    int calls = 0;
    filter.ApplyFilter(payload, Sink([&](const std::shared_ptr<Payload>& passed) {
                           out = passed;
                           ++calls;
                       }));
    // No call at all is a valid outcome, the drop that callers see as null. A second call would
    // overwrite out, so it is made to fail here.
    EXPECT_LE(calls, 1);
    return out;
}

// Counting starts one full cycle up, so the first value 20000 comes out as 20000 + 65536 = 85536.
// After 65535, the value 0 opens the next cycle at 2 * 65536 = 131072.
TEST(PayloadRocFiltersTest, ExtendSequenceNumbersAndTimeStampsOfRtpAcrossWraps) {
    PayloadSequenceNumberRocFilter sequenceNumbers(nullptr, std::make_shared<math::RolloverCounter<uint16_t>>());
    // The order of the pairs matters because they share one counter. The last is a late packet:
    // 65534 arrives after the wrap and must go back to the earlier cycle, 65536 + 65534 = 131070,
    // not ahead to 196606.
    const std::vector<std::pair<uint64_t, uint64_t>> sequence = {{20000, 85536}, {40000, 105536}, {65535, 131071},
                                                                 {0, 131072},    {1, 131073},     {65534, 131070}};
    for (const auto& [value, extended] : sequence) {
        const auto out = Apply(sequenceNumbers, MakePayload(MediaType::kSrtp, value));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->GetSequenceNumber(), extended) << value;
    }

    PayloadRtpTimeStampRocFilter timeStamps(nullptr, std::make_shared<math::RolloverCounter<uint32_t>>());
    // 4294967040 lies 256 ticks below the 32-bit limit and gains one cycle of 4294967296. The next
    // value, 16, has wrapped and gains two: 8589934592 + 16 = 8589934608.
    EXPECT_EQ(Apply(timeStamps, MakePayload(MediaType::kRtp, 0, 4294967040u))->GetRtpTimeStamp(), 8589934336u);
    EXPECT_EQ(Apply(timeStamps, MakePayload(MediaType::kRtp, 0, 16))->GetRtpTimeStamp(), 8589934608u);
}

// The calls run through the same two filters from start to end, so a counter moved by a dropped or
// a control payload would show in the last two expectations.
TEST(PayloadRocFiltersTest, DropOversizedValuesWithoutThrowingAndPassOtherPayloadsUncounted) {
    auto sequenceCounter = std::make_shared<math::RolloverCounter<uint16_t>>();
    auto timeStampCounter = std::make_shared<math::RolloverCounter<uint32_t>>();
    PayloadSequenceNumberRocFilter sequenceNumbers(nullptr, sequenceCounter);
    PayloadRtpTimeStampRocFilter timeStamps(nullptr, timeStampCounter);
    {
        tavrin::test::ExpectedDebugAssertions expected;
        // 65536 and 4294967296 are the first values that no longer fit in 16 and 32 bits. Each is
        // dropped with one debug assertion, which makes the count 2.
        EXPECT_EQ(Apply(sequenceNumbers, MakePayload(MediaType::kRtp, 65536)), nullptr);
        EXPECT_EQ(Apply(timeStamps, MakePayload(MediaType::kRtp, 0, 4294967296u)), nullptr);
        EXPECT_EQ(expected.Count(), 2u);
    }
    // A control payload's unset numbers would push the counters into a false last quarter.
    const auto control = MakePayload(MediaType::kControl, Payload::kSequenceNumberNotSet, 60000);
    // Equal shared pointers mean that the same payload object came out, not a copy of it.
    EXPECT_EQ(Apply(sequenceNumbers, control), control);
    EXPECT_EQ(Apply(timeStamps, control), control);
    // The counters did not move: the next values are still in their first cycle.
    EXPECT_EQ(Apply(sequenceNumbers, MakePayload(MediaType::kRtp, 5))->GetSequenceNumber(), 65541u);
    // The one is made 64 bits wide before the shift, since shifting a 32-bit value by 32 is
    // undefined.
    EXPECT_EQ(Apply(timeStamps, MakePayload(MediaType::kRtp, 0, 5))->GetRtpTimeStamp(), (uint64_t{1} << 32) + 5);
}

// These stages change a payload where it lies only when its maker handed it over and they
// alone hold it; a payload someone may still read is left as it was, and a new one passed on.
TEST(PayloadRocFiltersTest, RewriteOnlyAHandedOverPayloadTheyAloneHold) {
    // field reads the one number that the filter writes: received is its value as MakePayload set
    // it, passed its value after the filter.
    struct Case {
        const char* name;
        std::shared_ptr<pipeline::IPayloadFilter2<const std::shared_ptr<Payload>&>> filter;
        std::function<uint64_t(const Payload&)> field;
        uint64_t received;
        uint64_t passed;
    };
    // The inputs are sequence number 5, RTP time stamp 9000 and media time 2000000. 9000 ticks at
    // 90000 are 0.1 s, or 100000 microseconds; 2000000 microseconds at 90000 are 180000 ticks. The
    // default rate of 48000 would give 96000, so the last case also shows that the kUndefined
    // entry was used.
    const Case cases[] = {
        {"sequence number",
         std::make_shared<PayloadSequenceNumberRocFilter>(nullptr, std::make_shared<math::RolloverCounter<uint16_t>>()),
         [](const Payload& payload) { return payload.GetSequenceNumber(); }, 5, 65541},
        {"RTP time stamp",
         std::make_shared<PayloadRtpTimeStampRocFilter>(nullptr, std::make_shared<math::RolloverCounter<uint32_t>>()),
         [](const Payload& payload) { return payload.GetRtpTimeStamp(); }, 9000, (uint64_t{1} << 32) + 9000},
        {"media time", std::make_shared<PayloadTimeStampFromRtpTimeStampFilter>(90000, nullptr),
         [](const Payload& payload) { return static_cast<uint64_t>(payload.GetTimeStamp().count()); }, 2000000, 100000},
        {"RTP time stamp from media time",
         std::make_shared<PayloadRtpTimeStampFromTimeStampFilter>(
             48000, PayloadRtpTimeStampFromTimeStampFilter::ClockRates{{MediaProtocol::kUndefined, 90000}}, nullptr,
             nullptr),
         [](const Payload& payload) { return payload.GetRtpTimeStamp(); }, 9000, 180000},
    };
    // Each filter takes three payloads with the same numbers. A repeated value does not move the
    // rollover counters on, so one expected value serves all three.
    for (const Case& c : cases) {
        const auto handedOver = MakePayload(MediaType::kRtp, 5, 9000, 2000000);
        pipeline::PayloadRewriter::HandOver(handedOver);
        // A raw pointer, because another shared pointer would be a second holder and the filter
        // would then pass on a new payload.
        const Payload* const address = handedOver.get();
        const auto rewritten = Apply(*c.filter, handedOver);
        EXPECT_EQ(rewritten.get(), address) << c.name;
        EXPECT_EQ(c.field(*rewritten), c.passed) << c.name;

        // Held once but not handed over: being the sole holder is not enough for a change in
        // place.
        const auto kept = MakePayload(MediaType::kRtp, 5, 9000, 2000000);
        const auto fromKept = Apply(*c.filter, kept);
        EXPECT_NE(fromKept, kept) << c.name;
        EXPECT_EQ(c.field(*kept), c.received) << c.name;
        EXPECT_EQ(c.field(*fromKept), c.passed) << c.name;

        const auto shared = MakePayload(MediaType::kRtp, 5, 9000, 2000000);
        pipeline::PayloadRewriter::HandOver(shared);
        // This second holder is what forbids the change in place, although the payload was handed
        // over.
        const std::shared_ptr<Payload> reader = shared;
        const auto fromShared = Apply(*c.filter, shared);
        EXPECT_NE(fromShared, reader) << c.name;
        EXPECT_EQ(c.field(*reader), c.received) << c.name;
        EXPECT_EQ(c.field(*fromShared), c.passed) << c.name;
    }
}

TEST(PayloadTimeStampConversionTest, ConvertsBetweenRtpAndMediaTimeRoundingHalfAway) {
    struct Case {
        // In the first table this is the clock rate the filter is built with; in the second it
        // picks the protocol of the payload.
        uint32_t rate;
        uint64_t rtpTimeStamp;
        int64_t microseconds;
    };
    // One tick at 90000 is 11.1 microseconds and comes out as 11; 24 ticks at 48000 are exactly
    // 500. The extended time stamp is 12884991888 ticks, or 143166576533.3 microseconds, so the
    // upper 32 bits must take part in the conversion.
    const Case toMedia[] = {{90000, 90000, 1000000},
                            {90000, 1, 11},
                            {48000, 24, 500},
                            {90000, 0, 0},
                            // An extended time stamp of a few cycles.
                            {90000, (uint64_t{3} << 32) + 90000, 143166576533}};
    for (const Case& c : toMedia) {
        PayloadTimeStampFromRtpTimeStampFilter filter(c.rate, nullptr);
        EXPECT_EQ(Apply(filter, MakePayload(MediaType::kRtp, 0, c.rtpTimeStamp))->GetTimeStamp().count(),
                  c.microseconds)
            << c.rtpTimeStamp << " at " << c.rate;
    }
    // Turning ticks into time divides by the rate, so a rate of zero is refused at construction,
    // before a payload can arrive.
    EXPECT_THROW(PayloadTimeStampFromRtpTimeStampFilter(0, nullptr), system::TavrinException);

    const auto logger = std::make_shared<logging::Logger>("TimeStampTest", boost::none, false);
    // A protocol without an entry, such as kH264 below, takes the default of 90000.
    PayloadRtpTimeStampFromTimeStampFilter toRtp(90000, {{MediaProtocol::kOpus, 48000}}, nullptr, logger);
    // 16667 microseconds at 90000 are 1500.03 ticks, rounded to 1500. One second of kOpus gives
    // 48000 ticks although the media type is kVideo: the rate follows the protocol, not the media
    // type.
    const Case fromMedia[] = {{90000, 90000, 1000000}, {90000, 1500, 16667}, {48000, 48000, 1000000}};
    for (const Case& c : fromMedia) {
        const auto protocol = c.rate == 48000 ? MediaProtocol::kOpus : MediaProtocol::kH264;
        EXPECT_EQ(Apply(toRtp, MakePayload(MediaType::kVideo, 0, 0, c.microseconds, 96, protocol))->GetRtpTimeStamp(),
                  c.rtpTimeStamp)
            << c.microseconds;
    }
    // Its media time of one second would turn the RTP time stamp 7 into 90000 if the filter
    // converted it.
    const auto control = MakePayload(MediaType::kControl, 0, 7, 1000000);
    EXPECT_EQ(Apply(toRtp, control), control);
}

TEST(PayloadTimeStampConversionTest, ThrottlesTheDefaultClockRateLineToOneInTwoSeconds) {
    // An hour ahead of the real clock, so that no earlier line of this process throttles this one.
    tavrin::test::SettableTimeProvider clock(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count() +
        int64_t{3600} * 1000000);
    // The provider is a static of Logger, shared by every logger in the process, so the earlier
    // one is kept to be put back.
    const environment::ITimeProvider* const saved = logging::Logger::timeProvider_.exchange(&clock);
    // Runs however the test is left. restore is declared after clock and so destroyed before it,
    // which keeps the loggers from pointing at a dead clock.
    struct Restore {
        const environment::ITimeProvider* saved;
        ~Restore() { logging::Logger::timeProvider_.store(saved); }
    } restore{saved};
    const auto logger = std::make_shared<logging::Logger>("TimeStampTest", boost::none, false);
    // With no clock rates given, each payload takes the default and so asks for the log line.
    PayloadRtpTimeStampFromTimeStampFilter filter(90000, {}, nullptr, logger);
    tavrin::test::CapturingLogSink log;
    // Lines are picked by their text, so others that the sink captures do not disturb the count.
    const auto Count = [&] {
        size_t lines = 0;
        for (const auto& line : log.Lines()) {
            lines += line.message.find("will select default") != std::string::npos ? 1 : 0;
        }
        return lines;
    };
    EXPECT_EQ(Apply(filter, MakePayload(MediaType::kVideo, 0, 0, 1000000))->GetRtpTimeStamp(), 90000u);
    EXPECT_EQ(Count(), 1u);
    EXPECT_TRUE(
        log.Contains("PayloadRtpTimeStampFromTimeStampFilter[defaultClockRate=90000, clockRates={}]: Do not "
                     "have a specific clock rate for payload ["));
    // One second after the first line the two-second window is still open: the line is held back
    // and counted as dropped.
    clock.Advance(std::chrono::seconds(1));
    Apply(filter, MakePayload(MediaType::kVideo, 0, 0, 1000000));
    EXPECT_EQ(Count(), 1u);
    // Three seconds have now passed since the first line, so one is due again and reports the one
    // held back. The [2s] in it is the length of the window, not the time that went by.
    clock.Advance(std::chrono::seconds(2));
    Apply(filter, MakePayload(MediaType::kVideo, 0, 0, 1000000));
    EXPECT_EQ(Count(), 2u);
    EXPECT_TRUE(log.Contains(" -- dropped [1] such message(s) in the past [2s]"));
}

// The encoder changes a handed-over payload where it lies and leaves it handed over: the stream it goes
// on to decides whether its subscribers share it. One that others may read is left as it was.
TEST(RtpSendFiltersTest, TheEncoderEncodesAHandedOverPayloadWhereItLiesAndLeavesItHandedOver) {
    RtpEncoderFilter encoder(96, nullptr);
    const auto handedOver = MakePayload(MediaType::kVideo, 12, 34, 56);
    pipeline::PayloadRewriter::HandOver(handedOver);
    const Payload* const address = handedOver.get();
    EXPECT_EQ(Apply(encoder, handedOver).get(), address);
    EXPECT_EQ(handedOver->GetMediaType(), MediaType::kRtp);
    EXPECT_EQ(handedOver->GetPayloadInfo().GetRtpInfo().type, 96);
    EXPECT_EQ(handedOver->GetSequenceNumber(), 12u);
    // The pointer returned by Apply was a temporary and is gone, so handedOver is the sole holder
    // again.
    EXPECT_TRUE(pipeline::PayloadRewriter::CanRewrite(handedOver));

    const auto kept = MakePayload(MediaType::kVideo, 12, 34, 56);
    const auto shared = MakePayload(MediaType::kVideo, 12, 34, 56);
    pipeline::PayloadRewriter::HandOver(shared);
    const std::shared_ptr<Payload> reader = shared;
    // The braced list copies both pointers, so inside the loop each payload has more than one
    // holder. They differ in that shared was handed over and kept was not.
    for (const auto& input : {kept, shared}) {
        const auto out = Apply(encoder, input);
        ASSERT_NE(out, nullptr);
        EXPECT_NE(out, input);
        EXPECT_EQ(out->GetMediaType(), MediaType::kRtp);
        EXPECT_EQ(input->GetMediaType(), MediaType::kVideo);
    }
}

TEST(RtpSendFiltersTest, StampEncodeAndRenumberWhileControlPayloadsPass) {
    const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>(5000000);
    PayloadTimeStampFromSteadyClockFilter stamper(clock, nullptr);
    // The payload is made with media time 0 and takes the clock's 5000000 microseconds.
    EXPECT_EQ(Apply(stamper, MakePayload(MediaType::kVideo))->GetTimeStamp().count(), 5000000);

    RtpEncoderFilter encoder(96, nullptr);
    const auto media = MakePayload(MediaType::kVideo, 12, 34, 56);
    const auto encoded = Apply(encoder, media);
    EXPECT_EQ(encoded->GetMediaType(), MediaType::kRtp);
    // A reference into encoded, which must stay alive while info is read.
    const auto& info = encoded->GetPayloadInfo().GetRtpInfo();
    EXPECT_EQ(info.type, 96);
    // No part of the encoded payload is counted as header, extension or footer. The 12 bytes set
    // in MakePayload do not come in, since the input is kVideo and has no RTP information.
    EXPECT_EQ(info.headerSize + info.extensionHeaderSize + info.footerSize, 0u);
    // Sequence number, RTP time stamp and media time are carried over from the input as they were.
    EXPECT_EQ(encoded->GetSequenceNumber(), 12u);
    EXPECT_EQ(encoded->GetRtpTimeStamp(), 34u);
    EXPECT_EQ(encoded->GetTimeStamp().count(), 56);
    EXPECT_EQ(stamper.GetPotentialSizeAddedToContainer(), 0u);

    const auto control = MakePayload(MediaType::kControl);
    EXPECT_EQ(Apply(stamper, control), control);
    EXPECT_EQ(Apply(encoder, control), control);

    PayloadTypeMappingFilter mapping({{96, 100}}, nullptr);
    // 96 has an entry and becomes 100, for kRtp and kSrtp alike; 97 has none and keeps its number.
    struct Case {
        MediaType type;
        uint8_t payloadType;
        uint8_t sent;
    };
    for (const Case& c :
         {Case{MediaType::kRtp, 96, 100}, Case{MediaType::kRtp, 97, 97}, Case{MediaType::kSrtp, 96, 100}}) {
        // Stays empty if the filter drops the container, which tells a drop from a payload passed
        // on.
        std::optional<PayloadContainer> out;
        // A second payload travels in the same container; the filter must pass on this very object
        // beside the renumbered one.
        const auto line = MakePayload(MediaType::kRtp);
        mapping.ApplyFilter(PayloadContainer(MakePayload(c.type, 0, 0, 0, c.payloadType), line),
                            pipeline::MediaSinkHandler2<PayloadContainer&&>(
                                [&](PayloadContainer&& passed) { out = std::move(passed); }));
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(out->payload->GetPayloadInfo().GetRtpInfo().type, c.sent);
        // Renumbering must keep the media type in the payload information, so kSrtp does not turn
        // into kRtp.
        EXPECT_EQ(out->payload->GetPayloadInfo().GetMediaType(), c.type);
        EXPECT_EQ(out->assemblyLinePayload, std::optional<std::shared_ptr<Payload>>(line));
    }
    std::ostringstream printed;
    mapping.Print(&printed);
    EXPECT_EQ(printed.str(), "PayloadTypeMappingFilter[PayloadTypeMapping=96->100]");
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
