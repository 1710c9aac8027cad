/*
 * Checks when and how an existing payload may be changed in place instead of being built anew. A
 * holder first marks the payload with HandOver; after that a rewriter accepts it only while a
 * single shared pointer holds it. The mark and the number of holders are thus the state the tests
 * play with, and a refused rewrite has to leave the old values standing. One test compares a full
 * rewrite with what PayloadDeriver makes from the same source.
 */
#include "PipelineTest/EveryFieldPayload.h"
#include "PipelineTest/TestPayloads.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/TavrinException.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadDeriver.h"
#include "Pipeline/PayloadRewriter.h"
#include "Pipeline/Rtp/RtpPayloadInfo.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace tavrin {
namespace pipeline {
namespace {

// Returns the message of a TavrinException as a string of its own, because what() points into the
// exception. If nothing is thrown, the text "no failure" makes the caller's search fail;
// exceptions of other types pass through to gtest.
std::string FailureText(const std::function<void()>& action) {
    try {
        action();
    } catch (const system::TavrinException& exception) {
        return exception.what();
    }
    return "no failure";
}

class PayloadRewriterTest : public ::testing::Test {
protected:
    // The caller receives the only shared pointer, and the payload is not yet handed over. The
    // values set here are the old ones that later checks expect to be kept or replaced.
    std::shared_ptr<Payload> MakePayload() const {
        rtp::RtpPayloadInfo info;
        info.headerSize = 12;
        return PayloadBuilder()
            .WithMediaData(bufferFactory_->CreateBuffer2(32, 32))
            .WithMediaType(MediaType::kSrtp)
            .WithSequenceNumber(7)
            .WithRtpTimeStamp(90)
            .WithTimeStamp(Payload::TimeStamp(1000))
            .WithLocalTimeStamp(Payload::TimeStamp(55))
            .WithPayloadIdentifier(PayloadIdentifier(0x1234))
            .WithPayloadInfo(PayloadInfo(info, MediaType::kSrtp))
            .BuildPayloadWithMoving();
    }

    std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
};

TEST_F(PayloadRewriterTest, AHandedOverPayloadIsRewrittenWhereItLiesKeepingTheOtherFields) {
    const std::shared_ptr<Payload> payload = MakePayload();
    // A plain pointer remembers the place without counting as a holder; a second shared pointer
    // would block the rewrite.
    const Payload* const address = payload.get();
    PayloadRewriter::HandOver(payload);
    ASSERT_TRUE(PayloadRewriter::CanRewrite(payload));

    memory::Buffer2 media = bufferFactory_->CreateBuffer2(20, 20);
    // Taken before the buffer is moved away. Finding the same address in the payload later proves
    // that the bytes were not copied.
    const uint8_t* const bytes = media.GetFragment(0).GetBytes();
    rtp::RtpPayloadInfo info;
    info.extensionHeaderSize = 4;
    // 65543 is 65536 + 7 and 4294967386 is 4294967296 + 90. A setter that cut the numbers to 16 or
    // 32 bits would yield the old 7 and 90, and the checks below would notice.
    PayloadRewriter(payload)
        .WithMediaData(std::move(media))
        .WithMediaType(MediaType::kRtp)
        .WithSequenceNumber(65543)
        .WithRtpTimeStamp(4294967386)
        .WithTimeStamp(Payload::TimeStamp(2000))
        .WithPayloadInfo(PayloadInfo(info, MediaType::kRtp));

    EXPECT_EQ(payload.get(), address);
    EXPECT_EQ(payload->GetBuffer2().GetFragment(0).GetBytes(), bytes);
    EXPECT_EQ(payload->GetBuffer2().GetTotalSize(), 20u);
    EXPECT_EQ(payload->GetMediaType(), MediaType::kRtp);
    EXPECT_EQ(payload->GetSequenceNumber(), 65543u);
    EXPECT_EQ(payload->GetRtpTimeStamp(), 4294967386u);
    EXPECT_EQ(payload->GetTimeStamp(), Payload::TimeStamp(2000));
    EXPECT_EQ(payload->GetPayloadInfo().GetRtpInfo().extensionHeaderSize, 4u);
    // The new info replaces the old one whole: the header size of 12 is gone, although only the
    // extension size was set.
    EXPECT_EQ(payload->GetPayloadInfo().GetRtpInfo().headerSize, 0u);
    // Fields the rewriter was not told about keep their values.
    EXPECT_EQ(payload->GetLocalTimeStamp(), Payload::TimeStamp(55));
    EXPECT_EQ(payload->GetPayloadIdentifier(), PayloadIdentifier(0x1234));
}

// Each case: whether the payload may be rewritten, with what the holders did first.
TEST_F(PayloadRewriterTest, OnlyAHandedOverPayloadWithOneHolderIsRewritten) {
    // Part of the exception text. Searching for it makes sure that a rewrite failed for this
    // reason and not for another.
    const std::string refusal = "A payload is rewritten only by its sole holder, once it has been handed over";
    // Null is allowed in both calls: it can't be rewritten, and handing it over does nothing.
    EXPECT_FALSE(PayloadRewriter::CanRewrite(nullptr));
    PayloadRewriter::HandOver(nullptr);

    // Never handed over: its maker may still read it.
    const std::shared_ptr<Payload> kept = MakePayload();
    EXPECT_FALSE(PayloadRewriter::CanRewrite(kept));
    EXPECT_NE(FailureText([&] { PayloadRewriter(kept).WithSequenceNumber(8); }).find(refusal), std::string::npos);
    // The refusal comes before anything is written, so the number is still 7 and not 8.
    EXPECT_EQ(kept->GetSequenceNumber(), 7u);

    // Handed over, then held by a second holder too: refused until that one lets go.
    const std::shared_ptr<Payload> payload = MakePayload();
    PayloadRewriter::HandOver(payload);
    // Copying the shared pointer adds a holder but leaves the mark in place, so letting go of the
    // copy is enough and no second HandOver is needed.
    std::shared_ptr<Payload> other = payload;
    EXPECT_FALSE(PayloadRewriter::CanRewrite(payload));
    // The lambda captures by reference and so adds no holder of its own; the refusal is due to the
    // copy alone.
    EXPECT_NE(FailureText([&] { PayloadRewriter(payload).WithSequenceNumber(8); }).find(refusal), std::string::npos);
    EXPECT_EQ(other->GetSequenceNumber(), 7u);
    other.reset();
    EXPECT_TRUE(PayloadRewriter::CanRewrite(payload));

    // Handing over a payload someone else holds marks nothing.
    const std::shared_ptr<Payload> shared = MakePayload();
    std::shared_ptr<Payload> reader = shared;
    // The holders are counted at the moment of this call. With two of them no mark is set, so the
    // payload stays refused even after the reader has gone.
    PayloadRewriter::HandOver(shared);
    reader.reset();
    EXPECT_FALSE(PayloadRewriter::CanRewrite(shared));

    // A payload built from a handed-over one starts unmarked.
    const std::shared_ptr<Payload> copy = PayloadBuilder(payload).BuildPayloadWithMoving();
    EXPECT_FALSE(PayloadRewriter::CanRewrite(copy));

    // A rewriter that ends the hand-over leaves a payload no one may rewrite, until handed over again.
    PayloadRewriter(payload).WithSequenceNumber(9).WithoutHandOver();
    // The 9 was written before the mark was taken away, so ending the hand-over does not undo the
    // change.
    EXPECT_EQ(payload->GetSequenceNumber(), 9u);
    EXPECT_FALSE(PayloadRewriter::CanRewrite(payload));
    PayloadRewriter::HandOver(payload);
    EXPECT_TRUE(PayloadRewriter::CanRewrite(payload));
}

// A payload made before, its data let go, then given the fields of another: the payload that
// PayloadDeriver::Derive makes from that other, in the same place; none of its own fields is left.
TEST_F(PayloadRewriterTest, APayloadRewrittenFromAnotherIsWhatDerivingFromThatOtherMakes) {
    const std::shared_ptr<Payload> payload = MakePayload();
    const Payload* const address = payload.get();
    PayloadRewriter::HandOver(payload);
    // Drops the old buffer but not the mark, so the payload can be filled again below without
    // another HandOver.
    PayloadRewriter(payload).WithoutMediaData();
    EXPECT_FALSE(payload->HasMediaDataAsBuffer2());

    rtp::RtpPayloadInfo rtpInfo;
    rtpInfo.type = 111;
    rtpInfo.headerSize = 16;
    const auto from = tavrin::pipeline::test::MakeEveryFieldPayload(bufferFactory_->CreateBuffer2(5, 8), rtpInfo);
    // Changed after the source was built, so a footer size of 10 in the result can only come from
    // the info passed as an argument and not from the source.
    rtpInfo.footerSize = 10;
    const PayloadInfo info(rtpInfo, MediaType::kSrtp);
    memory::Buffer2 media = bufferFactory_->CreateBuffer2(9, 16);
    const uint8_t* const bytes = media.GetFragment(0).GetBytes();
    PayloadRewriter(payload).WithFieldsDerivedFrom(*from, std::move(media), MediaType::kSrtp, info);
    // Derive needs a buffer of its own, as the first was moved into the payload. An equal size of
    // 9 is enough, because the texts compared below show sizes and not bytes.
    const auto derived = PayloadDeriver::Derive(*from, bufferFactory_->CreateBuffer2(9, 16), MediaType::kSrtp, info);

    EXPECT_EQ(payload.get(), address);
    EXPECT_EQ(tavrin::pipeline::test::Verbose(*payload), tavrin::pipeline::test::Verbose(*derived));
    EXPECT_EQ(payload->GetBuffer2().GetFragment(0).GetBytes(), bytes);
    // The values from here on belong to the source; MakePayload set none of them, so finding them
    // shows that they were carried over.
    EXPECT_EQ(payload->GetMediaProtocol(), MediaProtocol::kOpus);
    EXPECT_EQ(payload->GetSegmentStartTimeStamp(), Payload::TimeStamp(7));
    EXPECT_EQ(payload->GetTimeStampRepresentation(), TimeStampRepresentation::kCapture);
    EXPECT_EQ(payload->GetDuration(), Payload::Duration(20000));
    EXPECT_EQ(payload->GetMarker(), MediaMarker::kLastPacketInFrame);
    EXPECT_EQ(payload->GetExtendedMarker(), ExtendedMediaMarker::kPreRoll);
    EXPECT_TRUE(payload->GetTraceFlag());
    EXPECT_EQ(payload->GetFragMarker(), 2);
    EXPECT_EQ(payload->GetPayloadInfo().GetMediaType(), MediaType::kSrtp);
    EXPECT_EQ(payload->GetPayloadInfo().GetRtpInfo().footerSize, 10u);
    // The source still has its 5 bytes: its fields are read and its buffer is not taken.
    EXPECT_EQ(from->GetBuffer2().GetTotalSize(), 5u);
    // Rewriting does not use up the mark, so the same holder may go on rewriting.
    EXPECT_TRUE(PayloadRewriter::CanRewrite(payload));
}

// A payload holds its data in one kind of buffer or the other, and a rewriter must not add the
// second kind.
TEST_F(PayloadRewriterTest, AnIBufferPayloadTakesNoBuffer2) {
    const std::shared_ptr<Payload> payload =
        PayloadBuilder().WithMediaData(bufferFactory_->CreateBuffer(4, 4)).BuildPayloadWithMoving();
    // With the mark set and one holder, the failures below can only come from the buffer rule.
    PayloadRewriter::HandOver(payload);
    EXPECT_NE(FailureText([&] {
                  PayloadRewriter(payload).WithMediaData(bufferFactory_->CreateBuffer2(4, 4));
              }).find("mediaDataAsIBuffer_ must be null in order to set mediaDataAsBuffer2_"),
              std::string::npos);
    EXPECT_NE(FailureText([&] {
                  // The payload serves as its own source here, which is enough because the call
                  // has to fail on the buffer kind.
                  PayloadRewriter(payload).WithFieldsDerivedFrom(*payload, bufferFactory_->CreateBuffer2(4, 4),
                                                                 MediaType::kRtp, PayloadInfo());
              }).find("mediaDataAsIBuffer_ must be null in order to set mediaDataAsBuffer2_"),
              std::string::npos);
    // Neither failed attempt may leave a Buffer2 behind.
    EXPECT_FALSE(payload->HasMediaDataAsBuffer2());
}

}  // namespace
}  // namespace pipeline
}  // namespace tavrin
