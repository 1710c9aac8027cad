/*
 * Checks how payloads are built, copied and derived, who owns their media data at each step, and
 * how their storage is reused. A builder collects fields and at most one representation of the
 * data, IBuffer or Buffer2, then either keeps that data at the build or moves it into the payload.
 * Refusals are checked by the end of the exception text. Later tests count allocations and move
 * payloads between threads, because dropped storage is kept per thread and serves later builds
 * there.
 */
#include "PipelineTest/EveryFieldPayload.h"
#include "PipelineTest/TestPayloads.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CountingOperatorNew.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadDeriver.h"

#include <functional>
#include <thread>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

namespace tavrin {
namespace pipeline {
namespace {

// Turns an expected exception into its text, so that a test can compare the message. If the action
// returns normally the result is "no failure", which then fails the caller's comparison and shows
// up in its output. Exceptions of other types pass through to the test framework.
std::string FailureText(const std::function<void()>& action) {
    try {
        action();
    } catch (const system::TavrinException& exception) {
        return exception.what();
    }
    return "no failure";
}

// The size check has to come first: with a text shorter than the ending, the unsigned subtraction
// would wrap to a huge position and compare would throw std::out_of_range.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class PayloadBuilderTest : public ::testing::Test {
protected:
    // The test framework creates a new fixture for each test, so no test sees buffers from another
    // test's factory.
    std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
};

TEST_F(PayloadBuilderTest, MissingRepresentationFailsWithThePayloadAndTheOtherFlag) {
    const auto onlyBuffer2 = PayloadBuilder().WithMediaData(bufferFactory_->CreateBuffer2(4, 4)).BuildPayload();
    const std::string text = FailureText([&] { onlyBuffer2->GetMediaData(); });
    // Only the end is compared because the message starts with the printed payload. The number in
    // brackets tells whether the other representation is there: 1 here, 0 for the empty payload
    // below.
    EXPECT_TRUE(EndsWith(text, " has no IBuffer media data, has Buffer2 [1]")) << text;
    EXPECT_NE(text.find("Payload[Type=undefined"), std::string::npos) << text;

    const auto none = PayloadBuilder().BuildPayload();
    EXPECT_TRUE(EndsWith(FailureText([&] { none->GetMediaData(); }), "has Buffer2 [0]"));
    EXPECT_TRUE(EndsWith(FailureText([&] { none->GetBuffer2(); }), " has no Buffer2 media data, has IBuffer [0]"));
    EXPECT_FALSE(none->HasMediaDataAsIBuffer());
    EXPECT_FALSE(none->HasMediaDataAsBuffer2());
}

TEST_F(PayloadBuilderTest, OneRepresentationOnly) {
    PayloadBuilder withBuffer2;
    withBuffer2.WithMediaData(bufferFactory_->CreateBuffer2(4, 4));
    EXPECT_TRUE(EndsWith(FailureText([&] { withBuffer2.WithMediaData(bufferFactory_->CreateBuffer(4, 4)); }),
                         "mediaDataAsBuffer2_ must be none in order to set mediaDataAsIBuffer_"));

    PayloadBuilder withIBuffer;
    withIBuffer.WithMediaData(bufferFactory_->CreateBuffer(4, 4));
    // A named const buffer cannot be moved from, so this call covers setting data by copy, while
    // the next builder gets a temporary. The two expected texts differ slightly and are matched
    // literally.
    const memory::Buffer2 kept = bufferFactory_->CreateBuffer2(4, 4);
    EXPECT_TRUE(EndsWith(FailureText([&] { withIBuffer.WithMediaData(kept); }),
                         "mediaDataAsIBuffer_ must be null in order to set mediaDataAsBuffer2_"));
    PayloadBuilder withIBuffer2;
    withIBuffer2.WithMediaData(bufferFactory_->CreateBuffer(4, 4));
    EXPECT_TRUE(EndsWith(FailureText([&] { withIBuffer2.WithMediaData(bufferFactory_->CreateBuffer2(4, 4)); }),
                         "mediaDataAsIBuffer_ must be be null in order to set mediaDataAsBuffer2_"));
}

TEST_F(PayloadBuilderTest, WithPayloadAndBufferKeepsMetadataAndTakesOnlyTheData) {
    const auto original =
        PayloadBuilder()
            .WithMediaData(bufferFactory_->CreateBuffer(3, 4))
            .WithMediaType(MediaType::kAudio)
            .WithMediaProtocol(MediaProtocol::kOpus)
            .WithSequenceNumber(12)
            .WithLocalTimeStamp(Payload::TimeStamp(100))
            .WithTimeStamp(Payload::TimeStamp(-5))
            .WithDuration(Payload::Duration(20000))
            .WithRtpTimeStamp(960)
            .WithMarker(MediaMarker::kLastPacketInFrame)
            .WithExtendedMarker(ExtendedMediaMarker::kPreRoll)
            .WithPayloadIdentifier(PayloadIdentifier(42))
            .WithTraceFlag(true)
            .WithPayloadInfo(PayloadInfo(audio::AudioPayloadInfo{audio::AudioChannels::kMono, 48000, 960}))
            .WithFragMarker(2)
            .BuildPayload();
    // The new buffer differs in size from the original's, and comparing the pointers afterwards
    // proves that the payload holds this very buffer and not a copy of it.
    std::shared_ptr<const memory::IBuffer> replacement = bufferFactory_->CreateBuffer(9, 16);
    const auto changed = PayloadBuilder().WithPayload(original, replacement).BuildPayload();
    EXPECT_EQ(changed->GetMediaData(), replacement);
    // The first 60 characters are left out of the comparison, so differences there do not count. A
    // change to the front of the printed form shifts this window, and substr throws if the text is
    // shorter than 60.
    EXPECT_EQ(tavrin::pipeline::test::Verbose(*changed).substr(60),
              tavrin::pipeline::test::Verbose(*original).substr(60));
    EXPECT_TRUE(changed->GetTraceFlag());
    EXPECT_EQ(changed->GetPayloadInfo().GetAudioInfo().samples, 960u);

    // The original holds an IBuffer and the replacement is a Buffer2. The old data must not come
    // along, since a payload with both would break the rule of one representation.
    const auto asBuffer2 = PayloadBuilder().WithPayload(original, bufferFactory_->CreateBuffer2(7, 8)).BuildPayload();
    EXPECT_FALSE(asBuffer2->HasMediaDataAsIBuffer());
    EXPECT_EQ(asBuffer2->GetBuffer2().GetTotalSize(), 7u);
    EXPECT_EQ(asBuffer2->GetFragMarker(), 2);
}

// Derived per packet by send stages: every field the other payload's but the data, media type and
// info, as a builder started from it makes it.
TEST_F(PayloadBuilderTest, ADerivedPayloadIsWhatABuilderStartedFromTheOtherBuilds) {
    rtp::RtpPayloadInfo rtpInfo;
    rtpInfo.type = 111;
    rtpInfo.headerSize = 12;
    const auto original = tavrin::pipeline::test::MakeEveryFieldPayload(bufferFactory_->CreateBuffer2(5, 8), rtpInfo);
    // Set only after the original was made, so the 10 found in the derived payload must come from
    // the info passed to the derivation.
    rtpInfo.footerSize = 10;
    const PayloadInfo info(rtpInfo, MediaType::kSrtp);
    const auto derived =
        PayloadDeriver::Derive(*original, bufferFactory_->CreateBuffer2(9, 16), MediaType::kSrtp, info);
    // The reference result uses a second buffer made with the same arguments, because each payload
    // takes its own data while the printed forms must still match.
    const auto built = PayloadBuilder()
                           .WithPayload(original, bufferFactory_->CreateBuffer2(9, 16))
                           .WithMediaType(MediaType::kSrtp)
                           .WithPayloadInfo(info)
                           .BuildPayloadWithMoving();
    EXPECT_EQ(tavrin::pipeline::test::Verbose(*derived), tavrin::pipeline::test::Verbose(*built));
    EXPECT_EQ(derived->GetSegmentStartTimeStamp(), built->GetSegmentStartTimeStamp());
    EXPECT_EQ(derived->GetTimeStampRepresentation(), built->GetTimeStampRepresentation());
    EXPECT_EQ(derived->GetTraceFlag(), built->GetTraceFlag());
    EXPECT_EQ(derived->GetPayloadInfo().GetMediaType(), MediaType::kSrtp);
    EXPECT_EQ(derived->GetPayloadInfo().GetRtpInfo().footerSize, 10u);
    EXPECT_FALSE(derived->HasMediaDataAsIBuffer());
    EXPECT_EQ(derived->GetBuffer2().GetTotalSize(), 9u);
    // The source keeps its 5 bytes: deriving reads from it and does not take or replace its data.
    EXPECT_EQ(original->GetBuffer2().GetTotalSize(), 5u);
}

TEST_F(PayloadBuilderTest, CopyingAPayloadSharesItsBytes) {
    const auto original = PayloadBuilder().WithMediaData(bufferFactory_->CreateBuffer2(6, 8)).BuildPayload();
    const auto copy = PayloadBuilder(original).WithSequenceNumber(1).BuildPayload();
    // Equal addresses mean that both payloads refer to the same memory. A write through one of
    // them would therefore be seen through the other.
    EXPECT_EQ(copy->GetBuffer2().GetFragment(0).GetBytes(), original->GetBuffer2().GetFragment(0).GetBytes());
    EXPECT_EQ(copy->GetSequenceNumber(), 1u);
}

TEST_F(PayloadBuilderTest, BuildKeepsDataAndBuildWithMovingTakesIt) {
    PayloadBuilder builder;
    builder.WithMediaData(bufferFactory_->CreateBuffer(3, 4));
    // The result is dropped at once; what matters is that the builder still holds its buffer and
    // can build again.
    builder.BuildPayload();
    EXPECT_TRUE(builder.HasMediaDataAsIBuffer());
    const auto moved = builder.BuildPayloadWithMoving();
    EXPECT_FALSE(builder.HasMediaDataAsIBuffer());
    EXPECT_EQ(moved->GetMediaData()->GetSize(), 3u);

    // Setting the other representation works here only because the moving build emptied the
    // builder. With the IBuffer still inside, this call would throw.
    builder.WithMediaData(bufferFactory_->CreateBuffer2(2, 2));
    builder.BuildPayloadWithMoving();
    EXPECT_FALSE(builder.HasMediaDataAsBuffer2());
}

// Data given at the build: the payload is the one the builder makes holding that data, and takes the
// data's slots without another share of their blocks.
TEST_F(PayloadBuilderTest, DataGivenAtTheBuildMakesThePayloadTheBuilderMakesWithIt) {
    rtp::RtpPayloadInfo rtpInfo;
    rtpInfo.type = 96;
    rtpInfo.headerSize = 12;
    // Sets everything except the media data, for both builders alike, so the way the data arrives
    // is the only difference between the two payloads.
    const auto fill = [&rtpInfo](PayloadBuilder& builder) {
        builder.WithMediaType(MediaType::kSrtp)
            .WithMediaProtocol(MediaProtocol::kTavrin)
            .WithSequenceNumber(65538)
            .WithLocalTimeStamp(Payload::TimeStamp(100))
            .WithSegmentStartTimeStamp(Payload::TimeStamp(100))
            .WithTimeStampRepresentation(TimeStampRepresentation::kCapture)
            .WithTimeStamp(Payload::TimeStamp(-5))
            .WithDuration(Payload::Duration(20000))
            .WithRtpTimeStamp(960)
            .WithMarker(MediaMarker::kLastPacketInFrame)
            .WithExtendedMarker(ExtendedMediaMarker::kPreRoll)
            .WithPayloadIdentifier(PayloadIdentifier(42))
            .WithTraceFlag(true)
            .WithPayloadInfo(PayloadInfo(rtpInfo, MediaType::kSrtp))
            .WithFragMarker(3);
    };
    PayloadBuilder reference;
    fill(reference);
    const auto expected = reference.WithMediaData(bufferFactory_->CreateBuffer2(9, 16)).BuildPayloadWithMoving();

    memory::Buffer2 data = bufferFactory_->CreateBuffer2(9, 16);
    // A weak pointer watches the block without owning it, so it does not raise the share count
    // that is checked below.
    const std::weak_ptr<uint8_t> block = data.GetFragment(0).data;
    PayloadBuilder builder;
    fill(builder);
    const auto built = builder.BuildPayloadWithMoving(std::move(data));
    EXPECT_EQ(tavrin::pipeline::test::Verbose(*built), tavrin::pipeline::test::Verbose(*expected));
    EXPECT_EQ(built->GetSegmentStartTimeStamp(), expected->GetSegmentStartTimeStamp());
    EXPECT_EQ(built->GetTimeStampRepresentation(), expected->GetTimeStampRepresentation());
    EXPECT_TRUE(built->GetTraceFlag());
    EXPECT_EQ(built->GetFragMarker(), 3);
    EXPECT_EQ(built->GetPayloadInfo().GetRtpInfo().headerSize, 12u);
    EXPECT_FALSE(built->HasMediaDataAsIBuffer());
    EXPECT_EQ(built->GetBuffer2().GetFragment(0).data, block.lock());
    // Exactly one owner remains, the built payload. A copy left in the builder or in the caller's
    // buffer would make this 2 or more; the share taken by lock() in the previous check is already
    // gone.
    EXPECT_EQ(block.use_count(), 1);
    // Reading the moved-from buffer is intended: the build must leave it empty, with no bytes and
    // no fragments.
    EXPECT_EQ(data.GetTotalSize(), 0u);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(data.GetNumberOfFragments(), 0u);
    EXPECT_FALSE(builder.HasMediaDataAsBuffer2());
}

// A payload holds one representation: a builder that holds data already refuses the data given at the
// build, and the given data stays with the caller.
TEST_F(PayloadBuilderTest, DataGivenAtTheBuildIsRefusedByABuilderHoldingData) {
    // Each case fills the builder with one of the two representations, since either of them must
    // block data given at the build.
    const struct {
        const char* name;
        std::function<void(PayloadBuilder&)> hold;
    } cases[] = {
        {"IBuffer", [this](PayloadBuilder& builder) { builder.WithMediaData(bufferFactory_->CreateBuffer(4, 4)); }},
        {"Buffer2", [this](PayloadBuilder& builder) { builder.WithMediaData(bufferFactory_->CreateBuffer2(4, 4)); }},
    };
    for (const auto& c : cases) {
        PayloadBuilder builder;
        c.hold(builder);
        memory::Buffer2 data = bufferFactory_->CreateBuffer2(6, 8);
        // std::move only permits taking the buffer and moves nothing by itself. The builder has to
        // refuse before it takes the data, which is why the caller still finds all 6 bytes
        // afterwards.
        EXPECT_TRUE(EndsWith(FailureText([&] { builder.BuildPayloadWithMoving(std::move(data)); }),
                             "The builder must hold no media data when it is given at the build"))
            << c.name;
        EXPECT_EQ(data.GetTotalSize(), 6u) << c.name;  // NOLINT(bugprone-use-after-move)
    }
}

// Counted, never timed: the storage of a dropped payload serves the next one built on the thread,
// and storage in use is never handed out twice.
TEST_F(PayloadBuilderTest, ADroppedPayloadsStorageServesTheNextOne) {
    // Building and dropping one payload first leaves its storage with this thread. Without this
    // step the first build in the counted loop might allocate and the expected 0 would not hold.
    PayloadBuilder().WithSequenceNumber(0).BuildPayloadWithMoving();
    const uint64_t before = tavrin::test::CountedAllocations::OnThisThread();
    for (uint64_t n = 1; n <= 1000; ++n) {
        // The payload dies at the end of each pass, so a single kept piece of storage is enough
        // for all 1000 builds.
        const auto payload = PayloadBuilder().WithSequenceNumber(n).BuildPayloadWithMoving();
        ASSERT_EQ(payload->GetSequenceNumber(), n);
    }
    EXPECT_EQ(tavrin::test::CountedAllocations::OnThisThread() - before, 0u);
    // Data given at the build moves in without an allocation of its own.
    std::vector<memory::Buffer2> data;
    // The buffers are made before counting starts, because creating them may allocate and would
    // hide what the builds themselves do.
    for (uint64_t n = 0; n < 100; ++n) {
        data.push_back(bufferFactory_->CreateBuffer2(4, 4));
    }
    const uint64_t beforeGiven = tavrin::test::CountedAllocations::OnThisThread();
    for (uint64_t n = 0; n < data.size(); ++n) {
        const auto payload = PayloadBuilder().WithSequenceNumber(n).BuildPayloadWithMoving(std::move(data[n]));
        ASSERT_EQ(payload->GetBuffer2().GetTotalSize(), 4u);
    }
    EXPECT_EQ(tavrin::test::CountedAllocations::OnThisThread() - beforeGiven, 0u);

    // Far more alive at once than the thread keeps; then dropped in a different order and built again.
    for (int round = 0; round < 2; ++round) {
        std::vector<std::shared_ptr<Payload>> alive;
        for (uint64_t n = 0; n < 300; ++n) {
            // Both numbers depend on n, so if two living payloads shared storage, the later one
            // would overwrite the earlier and the checks below would see it.
            alive.push_back(PayloadBuilder().WithSequenceNumber(n).WithRtpTimeStamp(n * 2).BuildPayload());
        }
        // Collects the addresses of all living payloads. Storage handed out twice would appear
        // once in the set and leave it smaller than 300.
        std::unordered_set<const Payload*> distinct;
        for (uint64_t n = 0; n < alive.size(); ++n) {
            EXPECT_EQ(alive[n]->GetSequenceNumber(), n);
            EXPECT_EQ(alive[n]->GetRtpTimeStamp(), n * 2);
            distinct.insert(alive[n].get());
        }
        EXPECT_EQ(distinct.size(), alive.size());
        // Payloads with even positions go first, 150 of them, and the odd ones follow when the
        // vector is destroyed, so the order of return differs from the order of building.
        for (size_t n = 0; n < alive.size(); n += 2) {
            alive[n].reset();
        }
    }
}

// Payloads made on one thread and dropped on another: each thread's kept storage is its own and goes
// back to the heap when the thread ends (the leak check of the sanitized run sees any that does not).
TEST_F(PayloadBuilderTest, PayloadsCrossThreadsAndEachThreadReturnsItsStorage) {
    // Used by three threads without a lock. That works because each thread is joined before the
    // next one touches the vector, so no two accesses overlap.
    std::vector<std::shared_ptr<Payload>> made;
    std::thread maker([&made] {
        for (uint64_t n = 0; n < 500; ++n) {
            made.push_back(PayloadBuilder().WithSequenceNumber(n).BuildPayloadWithMoving());
            if (n % 3 == 0) {
                PayloadBuilder().BuildPayloadWithMoving();  // dropped here, kept by the maker
            }
        }
    });
    maker.join();
    for (uint64_t n = 0; n < made.size(); ++n) {
        ASSERT_EQ(made[n]->GetSequenceNumber(), n);
    }
    // Storage made by a thread that has already ended is released here by a thread that built
    // nothing, so returning it must not depend on its maker.
    std::thread dropper([&made] { made.clear(); });
    dropper.join();
    // Building must still work on the main thread after both other threads have ended and given up
    // their storage.
    EXPECT_EQ(PayloadBuilder().WithSequenceNumber(7).BuildPayloadWithMoving()->GetSequenceNumber(), 7u);
}

TEST_F(PayloadBuilderTest, InfoGettersCheckTheTag) {
    // The same info type serves the plain and the secured protocol, so the getter must accept the
    // SRTP tag and not only RTP.
    const PayloadInfo srtp(rtp::RtpPayloadInfo{}, MediaType::kSrtp);
    EXPECT_NO_THROW(srtp.GetRtpInfo());
    const PayloadInfo srtcp(rtcp::RtcpPayloadInfo{}, MediaType::kSrtcp);
    EXPECT_NO_THROW(srtcp.GetRtcpInfo());
    const PayloadInfo audio(audio::AudioPayloadInfo{});
    // A getter that does not fit the tag throws and names the tag it found, instead of returning
    // the stored info as another type.
    EXPECT_TRUE(EndsWith(FailureText([&] { audio.GetVideoInfo(); }), "Should be a video info but was a [audio]"));
    EXPECT_TRUE(EndsWith(FailureText([&] { audio.GetControlInfo(); }), "Should be a control info but was a [audio]"));
    EXPECT_TRUE(EndsWith(FailureText([&] { srtp.GetAudioInfo(); }), "Should be an audio info but was a [SRTP]"));
    EXPECT_TRUE(EndsWith(FailureText([&] { audio.GetRtpInfo(); }), "Should be an RTP or SRTP info but was a [audio]"));
    EXPECT_TRUE(EndsWith(FailureText([&] { srtp.GetRtcpInfo(); }), "Should be an RTCP or SRTCP info but was a [SRTP]"));
}

TEST(PayloadIdentifierTest, ComparesHashesAndPrintsAsTheNumber) {
    // The repeated 1 collapses into one entry only if equality and hash agree, which leaves 2
    // entries out of 3.
    std::unordered_set<PayloadIdentifier> identifiers{PayloadIdentifier(1), PayloadIdentifier(1), PayloadIdentifier(2)};
    EXPECT_EQ(identifiers.size(), 2u);
    EXPECT_LT(PayloadIdentifier(1), PayloadIdentifier(2));
    // An identifier made without a value holds the largest uint64_t, 2^64-1, and not 0.
    EXPECT_EQ(test::Printed(PayloadIdentifier()), "18446744073709551615");
}

}  // namespace
}  // namespace pipeline
}  // namespace tavrin
