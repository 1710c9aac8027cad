/*
 * Feeds media and FEC packets into a decoder and checks what comes out, in which order and with
 * which bytes. Packets are described as FecTestMediaPacket values, turned into payloads by Feed()
 * and collected in out_ by one sink; Output() then gives the order and ExpectRebuilt() compares a
 * recovered packet with the one withheld. The decoder remembers earlier payloads, so a test with
 * several scenarios has to replace decoder_ and clear out_ between them. The last test needs no
 * decoder and checks how a 32-bit time stamp is widened.
 */
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/BufferFactory.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "ProtocolTest/FecTestPackets.h"
#include "Rtp/Fec/FecDecoder.h"
#include "Rtp/Fec/FecHeaderReader.h"
#include "Rtp/Fec/FecMessageReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {
namespace {

using tavrin::protocol::test::FecTestMediaPacket;
using tavrin::protocol::test::MakeFecTestPayload;
using tavrin::protocol::test::MakeReferenceUlpfecPacket;

// The vector is sized from the buffer's total size first, because ReadBytes writes into memory the
// caller provides.
std::vector<uint8_t> BytesOf(const pipeline::Payload& payload) {
    const memory::Buffer2& data = payload.GetBuffer2();
    std::vector<uint8_t> bytes(data.GetTotalSize());
    memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(data), bytes.data(), 0, bytes.size());
    return bytes;
}

// The content depends on the sequence number, so a packet rebuilt from the wrong data does not
// match by chance. Byte i is (7 * i + number) mod 256: for number 200 the first byte is 200 and
// the ninth is 0. Three consecutive numbers share a time stamp, as 300, 301 and 302 do with 90000
// + 100 * 3000 = 390000.
FecTestMediaPacket Media(uint64_t sequenceNumber, size_t size, bool marker = false) {
    FecTestMediaPacket packet;
    packet.sequenceNumber = sequenceNumber;
    packet.timestamp = 90000u + static_cast<uint32_t>(sequenceNumber / 3) * 3000u;
    packet.marker = marker;
    packet.payload.resize(size);
    for (size_t index = 0; index < size; ++index) {
        packet.payload[index] = static_cast<uint8_t>(index * 7 + sequenceNumber);
    }
    return packet;
}

class FecDecoderTest : public ::testing::Test {
protected:
    // Each call gives a decoder with no history. The first number, 116, is the payload type of the
    // packets that carry FEC, and 117 is the type in the first byte of their payload; the test
    // packets must use the same pair. holdSize bounds how many media payloads are remembered for
    // later recovery.
    std::shared_ptr<FecDecoder> MakeDecoder(size_t holdSize = FecDecoder::kDefaultMaxHoldSize) {
        const auto bufferFactory = std::make_shared<memory::BufferFactory>();
        return std::make_shared<FecDecoder>(
            116, 117, holdSize,
            std::make_shared<FecPayloadWithAssociatePayloadsFactory>(
                std::make_shared<FecMessageReader>(std::make_shared<FecHeaderReader>())),
            std::make_shared<FecBasedPacketRecovery>(std::make_shared<PayloadRecoveryCacheBuilder>(bufferFactory)),
            std::make_shared<RecoveredPayloadPostProcessor>(), FecDecoder::kDefaultPendingFecPayloadCapacity,
            std::make_shared<logging::Logger>("FecDecoderTest", boost::none, false));
    }

    // Reads decoder_ at the time of the call, so packets go to the new decoder as soon as a test
    // has replaced it, while the sink and out_ stay the same.
    void Feed(const std::shared_ptr<pipeline::Payload>& payload) { decoder_->ApplyFilter(payload, sink_); }
    void Feed(const FecTestMediaPacket& packet) { Feed(MakeFecTestPayload(packet)); }

    // The sequence numbers that left the decoder, in order.
    std::vector<uint64_t> Output() const {
        std::vector<uint64_t> numbers;
        for (const auto& payload : out_) {
            numbers.push_back(payload->GetSequenceNumber());
        }
        return numbers;
    }

    static void ExpectRebuilt(const pipeline::Payload& rebuilt, const FecTestMediaPacket& lost) {
        EXPECT_EQ(rebuilt.GetSequenceNumber(), lost.sequenceNumber);
        // The rebuilt payload holds a 64-bit time stamp that may include a cycle count, whereas
        // the test packet has only the 32 bits sent on the wire, so just the low half is compared.
        EXPECT_EQ(static_cast<uint32_t>(rebuilt.GetRtpTimeStamp()), lost.timestamp);
        EXPECT_EQ(rebuilt.GetMarker() == pipeline::MediaMarker::kLastPacketInFrame, lost.marker);
        const auto& info = rebuilt.GetPayloadInfo().GetRtpInfo();
        EXPECT_EQ(info.type, lost.payloadType);
        EXPECT_EQ(info.padding, lost.padding);
        EXPECT_EQ(info.contributingSrcCount, lost.csrcCount);
        EXPECT_EQ(BytesOf(rebuilt), lost.MediaData());
    }

    std::shared_ptr<FecDecoder> decoder_ = MakeDecoder();
    std::vector<std::shared_ptr<pipeline::Payload>> out_;
    // The lambda captures this and writes to out_, so it is valid only as long as the fixture,
    // which owns both.
    pipeline::MediaSinkHandler2<FecDecoder::Flow> sink_{
        [this](const std::shared_ptr<pipeline::Payload>& payload) { out_.push_back(payload); }};
};

// RFC 5109 section 8 worked by hand on two short packets. Packet A: PT 96, M 0, SN 8, TS 0x00010203,
// payload 11 22 33; packet B: PT 96, M 1, SN 9, TS 0x00010203, payload 44 55.
//   bit strings  A: 80 60 00 08 00 01 02 03 00 03    B: 80 e0 00 09 00 01 02 03 00 02
//   XOR:            00 80 00 01 00 00 00 00 00 01    -> P,X,CC 0, M^PT = 80, TS 0, length 1
//   level 0:     11^44 22^55 33 = 55 77 33, protection length 3, mask 0xc000 from base 8
TEST_F(FecDecoderTest, RebuildsAHandWorkedRfc5109Packet) {
    FecTestMediaPacket a = Media(8, 0);
    a.timestamp = 0x00010203;
    a.payload = {0x11, 0x22, 0x33};
    // Starting from a copy keeps the payload type and time stamp equal, so those fields cancel out
    // in the XOR and only the sequence number, marker and payload differ.
    FecTestMediaPacket b = a;
    b.sequenceNumber = 9;
    b.marker = true;
    b.payload = {0x44, 0x55};
    FecTestMediaPacket fec;
    fec.sequenceNumber = 10;
    fec.timestamp = 0x00010203;
    fec.payloadType = 116;
    // The first byte is the inner payload type. Ten bytes of FEC header follow (flags, M and PT,
    // base 0008, time stamp, length 0001), then four of level header (length 0003, mask c000) and
    // the three XORed payload bytes: 1 + 10 + 4 + 3 = 18.
    fec.payload = {117,  0x00, 0x80, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00,
                   0x00, 0x01, 0x00, 0x03, 0xc0, 0x00, 0x55, 0x77, 0x33};
    // Ties the packet builder used by the other tests to the bytes worked out by hand; without
    // this, a mistake shared by builder and decoder could go unnoticed.
    EXPECT_EQ(MakeReferenceUlpfecPacket({a, b}, 8, 10).payload, fec.payload);

    Feed(b);
    Feed(fec);
    // The FEC packet itself is passed on before the packet it restores. The lost length is 1 ^ 2 =
    // 3, and the payload is 55^44, 77^55 and 33^00, which gives 11 22 33.
    ASSERT_EQ(Output(), (std::vector<uint64_t>{9, 10, 8}));
    ExpectRebuilt(*out_[2], a);

    out_.clear();
    decoder_ = MakeDecoder();
    Feed(a);
    Feed(fec);
    // The opposite loss makes the recovered packet the shorter one: its length is 1 ^ 3 = 2, so
    // the third byte, 33 ^ 33 = 0, must be cut off. The marker comes back as well, since 80 in the
    // recovery field against a clear bit in A gives a set bit.
    ASSERT_EQ(Output(), (std::vector<uint64_t>{8, 10, 9}));
    ExpectRebuilt(*out_[2], b);
}

// Any block of 1 to 48 packets, any one of them lost, in any position of the stream: the FEC packet
// brings it back byte for byte, with its header fields, across the 16-bit sequence-number wrap.
TEST_F(FecDecoderTest, RecoversAnySingleLossOfAnyBlock) {
    // A fixed seed makes every run draw the same blocks, so a failing round can be reproduced from
    // the trace message.
    std::mt19937 random(20261219);
    for (int round = 0; round < 300; ++round) {
        const size_t blockSize = 1 + random() % 48;
        // Every third round places the block around a multiple of 65536. With 48 packets the base
        // is 196608 - 24 = 196584, so the low 16 bits wrap to 0 in the middle of the block.
        const uint64_t base = (round % 3 == 0) ? 65536 * 3 - blockSize / 2 : 1000 + random() % 100000;
        // The short mask has 16 bits, one for each packet counted from the base, so larger blocks
        // need the long one. Smaller blocks try both forms.
        const bool longMask = blockSize > 16 || random() % 2 == 0;
        std::vector<FecTestMediaPacket> block;
        for (size_t index = 0; index < blockSize; ++index) {
            FecTestMediaPacket packet = Media(base + index, random() % 1200);
            packet.marker = random() % 4 == 0;
            packet.payloadType = static_cast<uint8_t>(96 + random() % 3);
            packet.padding = random() % 5 == 0;
            packet.csrcCount = static_cast<uint8_t>(random() % 3);
            packet.timestamp = static_cast<uint32_t>(random());
            if (random() % 2 == 0) {
                packet.extension = {0xbe, 0xde, 0x00, 0x01, 0x10, static_cast<uint8_t>(index), 0x00, 0x00};
            }
            block.push_back(packet);
        }
        const size_t lost = random() % blockSize;
        const FecTestMediaPacket fec =
            MakeReferenceUlpfecPacket(block, base, base + blockSize, 116, 117, longMask, block[0].extension);
        SCOPED_TRACE(::testing::Message() << "round " << round << " block " << blockSize << " lost " << lost);
        out_.clear();
        decoder_ = MakeDecoder();
        // The completing payload is the FEC packet in one order and the last received media packet
        // in the other. A block of one has no media left to feed, and the FEC packet alone must
        // restore it.
        const bool fecFirst = random() % 2 == 0;
        if (fecFirst) {
            Feed(fec);
        }
        for (size_t index = 0; index < blockSize; ++index) {
            if (index != lost) {
                Feed(block[index]);
            }
        }
        if (!fecFirst) {
            Feed(fec);
        }
        // The output is the blockSize - 1 packets received, the FEC packet and the rebuilt one.
        // The last feed completes the set, so the rebuilt packet is at the back in both orders.
        ASSERT_EQ(out_.size(), blockSize + 1);
        ExpectRebuilt(*out_.back(), block[lost]);
        // The expected size is that of the extension given to the FEC packet builder, block[0]'s,
        // and not the lost packet's own. Each packet draws its extension separately, so the two
        // can differ.
        EXPECT_EQ(out_.back()->GetPayloadInfo().GetRtpInfo().extensionHeaderSize, block[0].extension.size());
    }
}

TEST_F(FecDecoderTest, PassesEverythingOnAndRebuildsBehindThePayloadThatCompletesTheSet) {
    const std::vector<FecTestMediaPacket> block = {Media(100, 40), Media(101, 50), Media(102, 60, true),
                                                   Media(103, 30)};
    const FecTestMediaPacket fec = MakeReferenceUlpfecPacket(block, 100, 104);
    Feed(block[0]);
    Feed(block[1]);
    Feed(fec);  // two missing: waits
    EXPECT_EQ(Output(), (std::vector<uint64_t>{100, 101, 104}));
    Feed(block[3]);
    // Arrival order is kept and nothing is sorted: 103 completes the set and goes out first, and
    // 102 follows although its number is lower.
    EXPECT_EQ(Output(), (std::vector<uint64_t>{100, 101, 104, 103, 102}));
    ExpectRebuilt(*out_.back(), block[2]);
    // The late original is a duplicate downstream's job; the decoder passes it and rebuilds nothing more.
    Feed(block[2]);
    EXPECT_EQ(Output(), (std::vector<uint64_t>{100, 101, 104, 103, 102, 102}));
}

TEST_F(FecDecoderTest, OneRebuiltPacketCompletesAnotherFecPacketWithoutADuplicate) {
    const std::vector<FecTestMediaPacket> block = {Media(200, 20), Media(201, 30), Media(202, 40)};
    const FecTestMediaPacket first = MakeReferenceUlpfecPacket(block, 200, 203);
    const FecTestMediaPacket second = MakeReferenceUlpfecPacket({block[1], block[2]}, 201, 204);
    Feed(block[0]);
    Feed(first);   // misses 201 and 202
    Feed(second);  // misses 201 and 202
    EXPECT_EQ(Output(), (std::vector<uint64_t>{200, 203, 204}));
    Feed(block[2]);  // both now miss 201: the oldest rebuilds it, which completes the other
    // Packet 201 appears once although two FEC packets cover it. Once it is rebuilt, the second
    // FEC packet has its whole set and must not produce it again.
    EXPECT_EQ(Output(), (std::vector<uint64_t>{200, 203, 204, 202, 201}));
    ExpectRebuilt(*out_.back(), block[1]);
}

TEST_F(FecDecoderTest, KeepsNothingForCompleteOrUnreadableFecPayloadsAndPassesOtherMediaTypes) {
    const std::vector<FecTestMediaPacket> block = {Media(10, 20), Media(11, 20)};
    Feed(block[0]);
    Feed(block[1]);
    // Both protected packets are already there, so this FEC packet has nothing to restore and is
    // only passed on.
    Feed(MakeReferenceUlpfecPacket(block, 10, 12));
    {
        const tavrin::test::ExpectedDebugAssertions expected;
        FecTestMediaPacket truncated = MakeReferenceUlpfecPacket(block, 10, 13);
        // Twelve bytes are the type byte and eleven of the fourteen header bytes, so the data ends
        // inside the level header.
        truncated.payload.resize(12);
        Feed(truncated);
        // The FEC packet's own number, 10, equals its base, whereas a readable one has a base
        // below its own number.
        FecTestMediaPacket baseNotBelow = MakeReferenceUlpfecPacket(block, 10, 10);
        Feed(baseNotBelow);
        EXPECT_EQ(expected.Count(), 2u);
    }
    auto control = pipeline::PayloadBuilder().WithMediaType(pipeline::MediaType::kControl).BuildPayload();
    Feed(control);
    // The two unreadable FEC payloads, 13 and 10, still leave the decoder; being unreadable only
    // stops them from being used for recovery. The control payload has no sequence number, hence
    // the constant at the end.
    EXPECT_EQ(Output(), (std::vector<uint64_t>{10, 11, 12, 13, 10, pipeline::Payload::kSequenceNumberNotSet}));
    EXPECT_EQ(out_.back(), control);
}

// Lengths on the wire that do not fit together must not read or write past a buffer.
TEST_F(FecDecoderTest, RefusesRecoveryWhenTheLengthsDoNotFit) {
    struct Case {
        const char* name;
        size_t lostSize;
        size_t receivedSize;
        size_t level0Cut;
    };
    const Case cases[] = {
        {"recovered length beyond the level-0 payload", 80, 10, 40},
        {"received packet longer than the level-0 payload", 10, 80, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        out_.clear();
        decoder_ = MakeDecoder();
        const std::vector<FecTestMediaPacket> block = {Media(300, c.lostSize), Media(301, c.receivedSize)};
        FecTestMediaPacket fec = MakeReferenceUlpfecPacket(block, 300, 302);
        // Keeps the type byte, the fourteen header bytes and level0Cut bytes of level-0 data, 55
        // bytes in all. The longer packet has 80 bytes, so in the first case the recovered length
        // exceeds the 40 bytes present, and in the second the received packet does.
        fec.payload.resize(1 + 14 + c.level0Cut);
        // Created anew in each pass, so the count of one below belongs to a single case.
        const tavrin::test::ExpectedDebugAssertions expected;
        Feed(block[1]);
        Feed(fec);
        EXPECT_EQ(Output(), (std::vector<uint64_t>{301, 302}));
        EXPECT_EQ(expected.Count(), 1u);
    }
}

TEST_F(FecDecoderTest, HoldsBoundedStateAndCountsPushedOutMediaAsMissing) {
    decoder_ = MakeDecoder(4);
    const std::vector<FecTestMediaPacket> block = {Media(1, 10), Media(2, 10), Media(3, 10)};
    // Number 2 is the lost packet. After 7 the four payloads held are 4, 5, 6 and 7.
    for (uint64_t number = 1; number <= 7; ++number) {
        if (number != 2) {
            Feed(Media(number, 10));
        }
    }
    // 1 and 3 have left the four-payload hold set, so the FEC payload now misses three.
    Feed(MakeReferenceUlpfecPacket(block, 1, 8));
    EXPECT_EQ(Output(), (std::vector<uint64_t>{1, 3, 4, 5, 6, 7, 8}));
    Feed(block[0]);
    Feed(block[2]);  // 1 and 3 again: now only 2 is missing and is rebuilt
    ASSERT_EQ(Output(), (std::vector<uint64_t>{1, 3, 4, 5, 6, 7, 8, 1, 3, 2}));
    ExpectRebuilt(*out_.back(), block[1]);

    // A 49th waiting FEC payload drops the oldest: its block can no longer be repaired.
    out_.clear();
    decoder_ = MakeDecoder();
    for (uint64_t block64 = 0; block64 < 49; ++block64) {
        const uint64_t base = 1000 + block64 * 3;
        Feed(MakeReferenceUlpfecPacket({Media(base, 5), Media(base + 1, 5)}, base, base + 2));
    }
    // Packet 1000 would leave just 1001 missing, but the FEC payload for that block was pushed
    // out, so nothing is rebuilt. The second block is still waiting, and 1003 brings back 1004.
    Feed(Media(1000, 5));
    Feed(Media(1003, 5));
    // These are the 49 FEC payloads, the two media packets and one rebuilt packet.
    EXPECT_EQ(out_.size(), 49u + 2u + 1u);
    EXPECT_EQ(out_.back()->GetSequenceNumber(), 1004u);
}

TEST(RecoveredPayloadPostProcessorTest, WidensTheTimeStampOntoTheNearestCycle) {
    struct Case {
        uint32_t timestamp;
        uint64_t reference;
        uint64_t expected;
    };
    const uint64_t cycle = uint64_t{1} << 32;
    // The second case has a candidate in the reference's own cycle that lies almost a full cycle
    // ahead, while the one a cycle lower is only 0x20 behind, so the lower one wins. The third is
    // the mirror image, 0x20 ahead across the boundary. In the last case the nearest value would
    // be negative, so the result stays in cycle 0.
    const Case cases[] = {
        {1000, 2000, 1000}, {0xfffffff0u, cycle + 0x10, 0xfffffff0u}, {0x10, cycle - 0x10, cycle + 0x10},
        {5, 3, 5},          {0xfffffff0u, 0x10, 0xfffffff0u},  // nothing before cycle 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecoveredPayloadPostProcessor::WidenRtpTimeStamp(c.timestamp, c.reference), c.expected)
            << c.timestamp << " " << c.reference;
    }
}

}  // namespace
}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
