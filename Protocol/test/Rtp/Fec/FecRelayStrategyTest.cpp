/*
 * Runs media and FEC payloads through the strategy a relay uses to update FEC packets that already
 * exist, and checks what leaves it and in which order. FEC is held until the media it protects
 * have passed, then rebuilt from them; when those media cannot come, it leaves as it arrived. The
 * fixture's strategy keeps its state from one Feed to the next, and its sink appends each output
 * to out_, so the order of the Feed calls is the substance of each test. One test goes on to a
 * real decoder, to show that a receiver can recover a lost packet from the rebuilt FEC.
 */
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/BufferFactory.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadContainer.h"
#include "Protocol/Rtp/Fec/FecUtilities.h"
#include "ProtocolTest/FecTestPackets.h"
#include "Rtp/Fec/FecDecoder.h"
#include "Rtp/Fec/FecEncodingStrategyForUpdatingExistingFecPackets.h"
#include "Rtp/Fec/FecHeaderReader.h"
#include "Rtp/Fec/FecMessageReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {
namespace {

using tavrin::protocol::test::FecTestMediaPacket;
using tavrin::protocol::test::MakeFecTestPayload;
using tavrin::protocol::test::MakeReferenceUlpfecPacket;

std::vector<uint8_t> FecRelayStrategyBytesOf(const memory::Buffer2& data) {
    std::vector<uint8_t> bytes(data.GetTotalSize());
    memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(data), bytes.data(), 0, bytes.size());
    return bytes;
}

// Values follow from the sequence number, so the same call gives the same packet again, to build
// FEC from or to feed. Neighbours differ in their fill byte (100 gives 300, cut to 0x2c), and the
// marker is set on every fourth number, such as 103.
FecTestMediaPacket FecRelayStrategyMedia(uint64_t sequenceNumber, size_t size) {
    FecTestMediaPacket packet;
    packet.sequenceNumber = sequenceNumber;
    packet.timestamp = 1000;
    packet.marker = sequenceNumber % 4 == 3;
    packet.payload.assign(size, static_cast<uint8_t>(sequenceNumber * 3));
    return packet;
}

class FecRelayStrategyTest : public ::testing::Test {
protected:
    void Feed(const std::shared_ptr<pipeline::Payload>& payload) {
        strategy_->AddPayload(pipeline::PayloadContainer(payload), sink_);
    }
    void Feed(const FecTestMediaPacket& packet) { Feed(MakeFecTestPayload(packet)); }

    // Sequence numbers in the order of output, which is not always ascending: FEC that was held
    // back can follow media with higher numbers.
    std::vector<uint64_t> Numbers() const {
        std::vector<uint64_t> numbers;
        for (const auto& payload : out_) {
            numbers.push_back(payload->GetSequenceNumber());
        }
        return numbers;
    }

    // Members are initialised in the order they are declared, so the factory and the reader must
    // stay above the strategy that is built from them.
    std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<const FecMessageReader> reader_ =
        std::make_shared<FecMessageReader>(std::make_shared<FecHeaderReader>());
    std::shared_ptr<FecEncodingStrategyForUpdatingExistingFecPackets> strategy_ =
        std::make_shared<FecEncodingStrategyForUpdatingExistingFecPackets>(
            116, 117, std::make_shared<FecPayloadGenerator>(bufferFactory_), bufferFactory_,
            std::make_shared<FecPayloadWithAssociatePayloadsFactory>(reader_));
    std::vector<std::shared_ptr<pipeline::Payload>> out_;
    // Captures `this` and looks up out_ on each call, so a test may clear out_ or replace
    // strategy_ and go on using the same sink.
    FecEncodingStrategyForUpdatingExistingFecPackets::Sink sink_{
        [this](pipeline::PayloadContainer&& container) { out_.push_back(container.payload); }};
};

TEST_F(FecRelayStrategyTest, RebuildsEachFecPayloadBehindTheLastMediaItProtects) {
    const std::vector<FecTestMediaPacket> block = {FecRelayStrategyMedia(100, 30), FecRelayStrategyMedia(101, 40),
                                                   FecRelayStrategyMedia(102, 50), FecRelayStrategyMedia(103, 20)};
    // The arguments after the block are the base sequence number and the FEC packet's own number.
    // The four sizes differ, so the protected data span the longest packet, 50 bytes.
    const FecTestMediaPacket fec = MakeReferenceUlpfecPacket(block, 100, 104);
    for (const auto& packet : block) {
        Feed(packet);
    }
    Feed(fec);
    ASSERT_EQ(Numbers(), (std::vector<uint64_t>{100, 101, 102, 103, 104}));
    // Nothing changed on the way, so the rebuilt packet is the one that came.
    EXPECT_EQ(FecRelayStrategyBytesOf(out_.back()->GetBuffer2()), fec.MediaData());

    // Clears just the record of outputs; the strategy still knows the first block.
    out_.clear();
    // Overlapping protection: 202 covers 200 and 201, while 203 covers 201 alone. Both arrive
    // before 201 and have to be held, which leaves 200 as the sole output until then.
    const FecTestMediaPacket second =
        MakeReferenceUlpfecPacket({FecRelayStrategyMedia(200, 10), FecRelayStrategyMedia(201, 10)}, 200, 202);
    const FecTestMediaPacket third = MakeReferenceUlpfecPacket({FecRelayStrategyMedia(201, 10)}, 201, 203);
    Feed(FecRelayStrategyMedia(200, 10));
    Feed(second);
    Feed(third);
    EXPECT_EQ(Numbers(), (std::vector<uint64_t>{200}));
    Feed(FecRelayStrategyMedia(201, 10));  // both wait only for 201: the older goes first
    EXPECT_EQ(Numbers(), (std::vector<uint64_t>{200, 201, 202, 203}));
    // A payload that is neither media nor FEC passes straight through, as the fifth output.
    Feed(pipeline::PayloadBuilder().WithMediaType(pipeline::MediaType::kRtcp).BuildPayload());
    EXPECT_EQ(out_.size(), 5u);
}

// An earlier filter of the relay rewrote the media's payload type and marker: the recovery fields
// follow, so a receiver still rebuilds a lost packet as the relay sent it.
TEST_F(FecRelayStrategyTest, RecoveryFieldsFollowHeadersChangedOnTheRelay) {
    std::vector<FecTestMediaPacket> block;
    // Sizes of 26, 20, 21, 22 and 23 bytes, so the length recovery has real differences to carry.
    for (uint64_t number = 300; number < 305; ++number) {
        block.push_back(FecRelayStrategyMedia(number, 20 + number % 7));
    }
    const FecTestMediaPacket fec = MakeReferenceUlpfecPacket(block, 300, 305);
    std::vector<FecTestMediaPacket> forwarded = block;
    for (auto& packet : forwarded) {
        packet.payloadType = 100;
        packet.marker = !packet.marker;
        packet.timestamp += 90;
    }
    // FEC goes in first and is held until the fifth media packet, so it comes out last, as the
    // sixth payload.
    Feed(fec);
    for (const auto& packet : forwarded) {
        Feed(packet);
    }
    ASSERT_EQ(out_.size(), 6u);
    FecMessage before;
    FecMessage after;
    ASSERT_TRUE(reader_->TryRead(*MakeFecTestPayload(fec), &before));
    ASSERT_TRUE(reader_->TryRead(*out_.back(), &after));
    // Which packets are protected and the XOR of their payload bytes do not depend on the
    // rewritten header fields, so these must be the same as before. The changes show up in the
    // recovery fields, which the decoder below puts to use.
    EXPECT_EQ(after.header.mask, before.header.mask);
    EXPECT_EQ(after.header.sequenceNumberBase, before.header.sequenceNumberBase);
    EXPECT_EQ(FecRelayStrategyBytesOf(after.level0Payload), FecRelayStrategyBytesOf(before.level0Payload));
    EXPECT_EQ(out_.back()->GetSequenceNumber(), 305u);

    std::vector<std::shared_ptr<pipeline::Payload>> received;
    const auto decoder = std::make_shared<FecDecoder>(
        116, 117, FecDecoder::kDefaultMaxHoldSize, std::make_shared<FecPayloadWithAssociatePayloadsFactory>(reader_),
        std::make_shared<FecBasedPacketRecovery>(std::make_shared<PayloadRecoveryCacheBuilder>(bufferFactory_)),
        std::make_shared<RecoveredPayloadPostProcessor>(), FecDecoder::kDefaultPendingFecPayloadCapacity,
        std::make_shared<logging::Logger>("FecRelayStrategyTest", boost::none, false));
    const pipeline::MediaSinkHandler2<FecDecoder::Flow> sink(
        [&received](const std::shared_ptr<pipeline::Payload>& payload) { received.push_back(payload); });
    // Leaves out index 2, sequence number 302. The FEC payload is last in out_, so the decoder has
    // the other four packets by then and can recover this one at once.
    for (size_t index = 0; index < out_.size(); ++index) {
        if (index != 2) {
            decoder->ApplyFilter(out_[index], sink);
        }
    }
    ASSERT_EQ(received.back()->GetSequenceNumber(), 302u);
    EXPECT_EQ(received.back()->GetPayloadInfo().GetRtpInfo().type, 100);
    // 302 had no marker at first (302 % 4 is 2), so the relay's flip makes it true here.
    EXPECT_EQ(received.back()->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame, forwarded[2].marker);
    // The relay sent 1090. Recovery fields left as they came would give 1000: the XOR of five
    // times 1000 is 1000, and the four received values of 1090 cancel each other out.
    EXPECT_EQ(static_cast<uint32_t>(received.back()->GetRtpTimeStamp()), forwarded[2].timestamp);
}

// A packet the relay never got is the one a receiver most needs FEC for.
TEST_F(FecRelayStrategyTest, PassesFecOnAsItCameWhenItsMediaNeverArrive) {
    const std::vector<FecTestMediaPacket> block = {FecRelayStrategyMedia(400, 10), FecRelayStrategyMedia(401, 10),
                                                   FecRelayStrategyMedia(402, 10)};
    const FecTestMediaPacket fec = MakeReferenceUlpfecPacket(block, 400, 403);
    Feed(block[0]);
    Feed(block[2]);
    // 401 has not come, so the FEC payload is held and the output stays at the two media packets.
    Feed(fec);
    EXPECT_EQ(out_.size(), 2u);
    for (uint64_t number = 404; number <= 450; ++number) {
        Feed(FecRelayStrategyMedia(number, 10));
    }
    EXPECT_EQ(out_.size(), 2u + 47u);  // still within reach
    // Ends the wait: 451 is 48 past the FEC packet's own number and 50 past the missing 401. The
    // media packet goes out first and the FEC right behind it, with its bytes and its number 403
    // unchanged.
    Feed(FecRelayStrategyMedia(451, 10));
    ASSERT_EQ(out_.size(), 2u + 48u + 1u);
    EXPECT_EQ(FecRelayStrategyBytesOf(out_.back()->GetBuffer2()), fec.MediaData());
    EXPECT_EQ(out_.back()->GetSequenceNumber(), 403u);
}

// A relay that starts mid-stream sees FEC for media sent before its first: that FEC can never be rebuilt,
// and held it would leave a gap in the sequence that a receiver waits for and asks for again in vain.
TEST_F(FecRelayStrategyTest, PassesFecOnAtOnceWhenItLacksOnlyMediaFromBeforeTheFirst) {
    const std::vector<FecTestMediaPacket> block = {FecRelayStrategyMedia(500, 10), FecRelayStrategyMedia(501, 12),
                                                   FecRelayStrategyMedia(502, 14), FecRelayStrategyMedia(503, 16)};
    const FecTestMediaPacket fec = MakeReferenceUlpfecPacket(block, 500, 504);
    // After the first media: the relay began at 502.
    Feed(block[2]);
    // 500 and 501 are lacking, but both lie before 502, the first media this strategy saw, so
    // there is no point in waiting for them.
    Feed(block[3]);
    Feed(fec);
    ASSERT_EQ(Numbers(), (std::vector<uint64_t>{502, 503, 504}));
    EXPECT_EQ(FecRelayStrategyBytesOf(out_.back()->GetBuffer2()), fec.MediaData());

    // Before the first media: the relay began at the FEC packet, and its first media follows it.
    out_.clear();
    // Clearing out_ is not enough here: the old strategy remembers 502 as its first media, and
    // this part needs one that has seen none.
    strategy_ = std::make_shared<FecEncodingStrategyForUpdatingExistingFecPackets>(
        116, 117, std::make_shared<FecPayloadGenerator>(bufferFactory_), bufferFactory_,
        std::make_shared<FecPayloadWithAssociatePayloadsFactory>(reader_));
    // With no media seen yet the strategy cannot tell whether 500 to 503 are still to come, so it
    // holds the FEC. The arrival of 505 as first media settles that, and the FEC follows it, hence
    // the order 505, 504.
    Feed(fec);
    EXPECT_TRUE(out_.empty());
    Feed(FecRelayStrategyMedia(505, 10));
    ASSERT_EQ(Numbers(), (std::vector<uint64_t>{505, 504}));
    EXPECT_EQ(FecRelayStrategyBytesOf(out_.back()->GetBuffer2()), fec.MediaData());

    // Media lost on the way after the first still holds its FEC back, for a receiver that may ask for it.
    out_.clear();
    const std::vector<FecTestMediaPacket> later = {FecRelayStrategyMedia(506, 10), FecRelayStrategyMedia(507, 10),
                                                   FecRelayStrategyMedia(508, 10)};
    // The first media is now 505, and the missing 507 comes after it, so it may still arrive. FEC
    // packet 509 is absent from the output for that reason.
    Feed(later[0]);
    Feed(later[2]);
    Feed(MakeReferenceUlpfecPacket(later, 506, 509));
    EXPECT_EQ(Numbers(), (std::vector<uint64_t>{506, 508}));
}

TEST_F(FecRelayStrategyTest, DropsFecPayloadsThatCannotBeUsed) {
    const tavrin::test::ExpectedDebugAssertions expected;
    FecTestMediaPacket zeroMask = MakeReferenceUlpfecPacket({FecRelayStrategyMedia(10, 5)}, 10, 11);
    // Index 13 is the RED block header (1) plus the fixed header (10) plus the protection length
    // (2). With an empty mask the packet protects no media, so there is nothing to wait for,
    // although 10 was never fed.
    zeroMask.payload[13] = 0;  // mask bytes of the short mask
    zeroMask.payload[14] = 0;
    Feed(zeroMask);
    FecTestMediaPacket cut = MakeReferenceUlpfecPacket({FecRelayStrategyMedia(10, 5)}, 10, 12);
    // Leaves the block header and seven of the ten fixed header bytes: still recognisable as FEC
    // by its block type, but not readable as a message.
    cut.payload.resize(8);
    Feed(cut);
    EXPECT_TRUE(out_.empty());
    EXPECT_EQ(expected.Count(), 3u);  // the empty rebuild, the unreadable payload and why
}

}  // namespace
}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
