/*
 * Checks how control packets are numbered, stamped and printed, and how the typed value inside
 * them behaves. The factory tests read time from a settable clock, so the stamps in the printed
 * text are exact. Numbers run per factory and must stay unique when several threads share one. The
 * value tests cover each value kind in print and the result of asking for the wrong kind, which is
 * reported but does not throw.
 */
#include "PipelineTest/TestPayloads.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"

#include <thread>

#include <gtest/gtest.h>

namespace tavrin {
namespace pipeline {
namespace {

using control::ControlPayloadInfo;
using control::ControlPayloadType;
using control::ControlValueType;

// All factories made by one test share this clock, while each has its own running number.
class ControlPacketFactoryTest : public ::testing::Test {
protected:
    std::shared_ptr<ControlPacketFactory> CreateFactory() {
        return std::make_shared<ControlPacketFactory>(std::make_shared<memory::BufferFactory>(),
                                                      std::make_shared<PayloadFactory>(), clock_);
    }

    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>(5000000);
};

TEST_F(ControlPacketFactoryTest, PacketsCarryTheInfoAndRunningNumbersPerFactory) {
    const auto factory = CreateFactory();
    const auto other = CreateFactory();
    // The explicit uint64_t picks the value kind. The constructor also takes bool, duration, time
    // stamp and C string, and the kind chosen here decides which getter matches later.
    const ControlPayloadInfo info(ControlPayloadType::kLimitBitRate, uint64_t{500000});
    const auto first = factory->CreatePacket(info, PayloadIdentifier(0));
    // The second packet is made at 5000000 + 10 = 5000010, the value expected for both its local
    // and its segment start time stamp.
    clock_->Advance(std::chrono::microseconds(10));
    const auto second = factory->CreatePacket(info, PayloadIdentifier(3));
    EXPECT_EQ(first->GetSequenceNumber(), 0u);
    EXPECT_EQ(second->GetSequenceNumber(), 1u);
    // The count goes on to 2 whatever identifier is passed, while the other factory still starts
    // from 0.
    EXPECT_EQ(factory->CreatePacket(info, PayloadIdentifier(0))->GetSequenceNumber(), 2u);
    EXPECT_EQ(other->CreatePacket(info, PayloadIdentifier(0))->GetSequenceNumber(), 0u);

    // The clock fills the local and segment start stamps only; the media time stamp stays 0 and is
    // marked arbitrary.
    EXPECT_EQ(tavrin::pipeline::test::Verbose(*second),
              "Payload[Type=control, Protocol=Tavrin, DataSize(IBuffer)=0, SN=1 (1), RtpSN=1 (1), LocalTS=5000010, "
              "SegmentStartTS=5000010, TS=0, TSRep=arbitrary, Dur=0, RtpTS=0, Marker=None, ExtMarker=None, Id=3, "
              "Info=ControlPayloadInfo[Type=LimitBitRate, ValueAsUint64=500000], FragMarker=0]");
    EXPECT_EQ(tavrin::pipeline::test::Short(*second),
              "[control/Tavrin, SN=1, ID=3, Info=ControlPayloadInfo[Type=LimitBitRate, ValueAsUint64=500000]]");
    EXPECT_FALSE(second->GetTraceFlag());
}

TEST_F(ControlPacketFactoryTest, NumbersStayUniqueAcrossThreads) {
    const auto factory = CreateFactory();
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    // The outer vector gets its full size before any thread starts and is not resized later. Each
    // thread appends only to its own inner list, so the lists need no lock and the factory is the
    // only thing contended.
    std::vector<std::vector<uint64_t>> numbers(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop changes it while threads are already
        // running. The rest is captured by reference and outlives the threads, which are joined
        // below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                numbers[t].push_back(
                    factory
                        ->CreatePacket(ControlPayloadInfo(ControlPayloadType::kRequestKeyFrame), PayloadIdentifier(0))
                        ->GetSequenceNumber());
            }
        });
    }
    // The lists may be read only after all threads have finished.
    for (auto& thread : threads) {
        thread.join();
    }
    // There are 4 * 500 = 2000 packets and 2000 slots. If each number is below 2000 and none
    // repeats, every number from 0 to 1999 was given out once, so gaps are ruled out as well.
    std::vector<bool> seen(kThreads * kPerThread, false);
    for (const auto& list : numbers) {
        for (uint64_t number : list) {
            // A fatal check, because the number is used as an index right after it.
            ASSERT_LT(number, seen.size());
            EXPECT_FALSE(seen[number]) << number;
            seen[number] = true;
        }
    }
}

TEST(ControlPayloadInfoTest, PrintsByValueKind) {
    // Static storage keeps the text valid for as long as any info built from it.
    static const char kStatus[] = "not-ready";
    struct Case {
        ControlPayloadInfo info;
        std::string expected;
    };
    // JitterUpdate appears with a duration and with a time stamp, so the printed kind follows the
    // stored value and not the payload type. Without a value that part is left out. Types without
    // a name, here 0, 3 and 100, print as their number instead of failing.
    const std::vector<Case> cases = {
        {ControlPayloadInfo(ControlPayloadType::kRequestKeyFrame), "ControlPayloadInfo[Type=RequestKeyFrame]"},
        {ControlPayloadInfo(ControlPayloadType::kSetMute, true), "ControlPayloadInfo[Type=SetMute, ValueAsBool=1]"},
        {ControlPayloadInfo(ControlPayloadType::kJitterUpdate, ControlPayloadInfo::Duration(40000)),
         "ControlPayloadInfo[Type=JitterUpdate, ValueAsDuration=40000us]"},
        {ControlPayloadInfo(ControlPayloadType::kJitterUpdate,
                            ControlPayloadInfo::TimeStamp(ControlPayloadInfo::Duration(-40000))),
         "ControlPayloadInfo[Type=JitterUpdate, ValueAsTimeStamp=@-40000us]"},
        {ControlPayloadInfo(ControlPayloadType::kEndOfStream, kStatus),
         "ControlPayloadInfo[Type=EndOfStream, ValueAsCString=not-ready]"},
        {ControlPayloadInfo(), "ControlPayloadInfo[Type=[Unknown tavrin::pipeline::control::ControlPayloadType=0]]"},
        {ControlPayloadInfo(static_cast<ControlPayloadType>(3)),
         "ControlPayloadInfo[Type=[Unknown tavrin::pipeline::control::ControlPayloadType=3]]"},
        {ControlPayloadInfo(static_cast<ControlPayloadType>(100)),
         "ControlPayloadInfo[Type=[Unknown tavrin::pipeline::control::ControlPayloadType=100]]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(test::Printed(c.info), c.expected);
    }
    EXPECT_EQ(test::Printed(static_cast<ControlValueType>(0)),
              "[Unknown tavrin::pipeline::control::ControlValueType=0]");
    EXPECT_EQ(test::Printed(ControlValueType::kCString), "C-String");
}

TEST(ControlPayloadInfoTest, MismatchedGetterReportsAndReturnsTheStoredBytes) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tavrin::pipeline::test::ScopedUnthrottledChecks unthrottled;
    tavrin::test::CapturingLogSink sink;
    const ControlPayloadInfo info(ControlPayloadType::kSetMute, true);
    // The mismatch is reported, yet the stored value is still returned: true reads as 1.
    EXPECT_EQ(info.GetUint64Value(), 1u);
    EXPECT_TRUE(sink.Contains("The ControlValueType in this ControlPayloadInfo is [Boolean], not uint64"));
    // A C string is the exception: the stored 1 must not come back as a pointer, so the getter
    // returns null.
    EXPECT_EQ(info.GetCStringValue(), nullptr);
    EXPECT_TRUE(sink.Contains("], not c-string"));
    const ControlPayloadInfo number(ControlPayloadType::kLimitBitRate, uint64_t{7});
    // The stored 7 is read as a duration of 7 units, with no conversion beyond the type.
    EXPECT_EQ(number.GetDurationValue().count(), 7);
    EXPECT_TRUE(sink.Contains("The ControlValueType in this ControlPayloadInfo is [Uint64], not duration"));
}

}  // namespace
}  // namespace pipeline
}  // namespace tavrin
