// libsrtp2 as the peer, in both directions, over one table of streams: what one side protects the
// other must take or drop exactly as RFC 3711 says, and both must produce the same bytes.
#include "ProtocolTest/LibsrtpSession.h"
#include "ProtocolTest/RtpTestPacket.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "ProtocolTest/SrtpTestReceiver.h"
#include "ProtocolTest/SrtpTestSender.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace test {
namespace {

// Sends the same table of packet streams through the test sender and receiver and through libsrtp
// sessions, all sharing one key, salt and starting roll-over count. A stream lists the sequence
// numbers sent and the order in which packets arrive, with the verdict for each arrival. Packets
// are protected first, in sending order, because the senders' state moves on with each call; then
// a changed or unchanged copy of each listed one goes to a fresh receiver. Plain packets are not
// stored but built again from sequence number and position when a result is compared.
constexpr uint32_t kSsrc = 0x2a3b4c5d;

// Applied after protection, so the receiver has to notice the change by the authentication tag.
enum class Mutation {
    None,
    // A payload byte changed on the way.
    ForgedPayload,
    // The sequence number moved 30000 ahead, as a forger would to push the counter on.
    ForgedSequenceNumber,
};

// One arrival at the receiver. A position may occur several times, which is how replays and a
// forgery followed by the genuine packet are written.
struct Delivery {
    size_t sent;  // position in the sending order
    Mutation mutation;
    // Depends on the arrivals before it: in the replay row position 1 is taken the first time and
    // dropped the second.
    bool taken;
};

struct Stream {
    std::string name;
    // Chooses the profile with the 32-bit tag in place of the 80-bit one.
    bool shortTag;
    // The count that the first sequence number belongs to, given to senders and receivers alike.
    uint32_t rolloverCount;
    std::vector<uint16_t> sent;
    // Empty: every packet once, in sending order, all taken.
    std::vector<Delivery> delivered;
};

// The cast wraps at 65536: Run(65500, 80) gives the 36 numbers 65500 to 65535 and then 0 to 43.
std::vector<uint16_t> Run(uint16_t first, size_t count) {
    std::vector<uint16_t> numbers;
    for (size_t n = 0; n < count; ++n) {
        numbers.push_back(static_cast<uint16_t>(first + n));
    }
    return numbers;
}

std::vector<uint16_t> Concat(std::vector<uint16_t> first, const std::vector<uint16_t>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::vector<Stream> Streams() {
    // Position 6 is sequence number 0. In the reordering row it arrives before position 2 (65532),
    // so the receiver has already moved on to roll-over count 1 and must still assign the late
    // packet to count 0.
    const std::vector<uint16_t> wrap = Run(65530, 12);  // 65530 .. 65535, 0 .. 5
    // Deliveries refer to positions, not sequence numbers. The jumps stay below 32768, half the
    // number space, so a receiver can still tell forward from back: 60102 + 20000 wraps to 14566.
    // In the replay window row, position 10 is number 200, and position 5, number 6, then arrives
    // 194 behind it.
    return {
        {"_80 from 1", false, 0, Run(1, 40), {}},
        {"_32 from 1", true, 0, Run(1, 40), {}},
        {"_80 from 65500 across the wrap", false, 0, Run(65500, 80), {}},
        {"_32 from 65500 across the wrap", true, 0, Run(65500, 80), {}},
        {"reordering across a wrap",
         false,
         0,
         wrap,
         {{0, Mutation::None, true},
          {1, Mutation::None, true},
          {6, Mutation::None, true},
          {2, Mutation::None, true},
          {7, Mutation::None, true},
          {5, Mutation::None, true},
          {3, Mutation::None, true},
          {4, Mutation::None, true},
          {9, Mutation::None, true},
          {8, Mutation::None, true},
          {10, Mutation::None, true},
          {11, Mutation::None, true}}},
        {"jumps of 20000, one across the wrap", true, 0, {100, 101, 20101, 20102, 40102, 60102, 14566, 14567}, {}},
        {"high roll-over count", false, 70000, wrap, {}},
        {"high roll-over count, short tag, reordered",
         true,
         0x7ffffff0,
         wrap,
         {{0, Mutation::None, true}, {7, Mutation::None, true}, {5, Mutation::None, true}, {6, Mutation::None, true}}},
        {"replayed packets",
         false,
         0,
         Run(1, 6),
         {{0, Mutation::None, true},
          {1, Mutation::None, true},
          {2, Mutation::None, true},
          {1, Mutation::None, false},
          {3, Mutation::None, true},
          {2, Mutation::None, false},
          {5, Mutation::None, true},
          {4, Mutation::None, true},
          {4, Mutation::None, false}}},
        {"packet older than the replay window",
         true,
         0,
         Concat(Run(1, 10), {200}),
         {{0, Mutation::None, true}, {10, Mutation::None, true}, {5, Mutation::None, false}}},
        {"forged packets",
         false,
         0,
         Run(65530, 4),
         {{0, Mutation::None, true},
          {1, Mutation::ForgedPayload, false},
          {1, Mutation::None, true},
          {2, Mutation::ForgedSequenceNumber, false},
          {2, Mutation::None, true},
          {3, Mutation::ForgedPayload, false},
          {3, Mutation::None, true}}},
        {"forged packets, short tag",
         true,
         0,
         Run(1, 3),
         {{0, Mutation::ForgedSequenceNumber, false},
          {0, Mutation::None, true},
          {1, Mutation::ForgedPayload, false},
          {2, Mutation::None, true},
          {1, Mutation::None, true}}},
    };
}

// Expands the short form of the table: 40 numbers sent with no deliveries listed become positions
// 0 to 39, unchanged and all taken. An empty list can therefore not mean that nothing arrives.
std::vector<Delivery> Deliveries(const Stream& stream) {
    if (!stream.delivered.empty()) {
        return stream.delivered;
    }
    std::vector<Delivery> deliveries;
    for (size_t n = 0; n < stream.sent.size(); ++n) {
        deliveries.push_back({n, Mutation::None, true});
    }
    return deliveries;
}

// Works on its own copy, so the genuine packet can still be delivered after the forged one.
std::vector<uint8_t> Mutate(std::vector<uint8_t> packet, Mutation mutation) {
    if (mutation == Mutation::ForgedPayload) {
        // One flipped bit just behind the fixed header is enough, since the tag covers header and
        // payload alike.
        packet[RtpTestPacket::kFixedHeaderLength + 3] ^= 0x40;
    } else if (mutation == Mutation::ForgedSequenceNumber) {
        // Wraps like the real counter: 65532 becomes 29996. Being less than 32768 ahead, it looks
        // like a later packet after a wrap, so a receiver that updated its state before checking
        // the tag would misjudge the genuine packet that follows.
        const auto forged = static_cast<uint16_t>(RtpTestPacket::SequenceNumber(packet) + 30000);
        // Bytes 2 and 3 of the RTP header hold the sequence number, high byte first.
        packet[2] = static_cast<uint8_t>(forged >> 8);
        packet[3] = static_cast<uint8_t>(forged);
    }
    return packet;
}

// 30 bytes: a 16-byte master key with the 14-byte master salt behind it.
const std::vector<uint8_t> kKeyAndSalt = {0xe1, 0xf9, 0x7a, 0x0d, 0x3e, 0x01, 0x8b, 0xe0, 0xd6, 0x4f,
                                          0xa3, 0x2c, 0x06, 0xde, 0x41, 0x39, 0x0e, 0xc6, 0x75, 0xad,
                                          0x49, 0x8a, 0xfe, 0xeb, 0xb6, 0x96, 0x0b, 0x3a, 0xab, 0xe6};

std::shared_ptr<const protocol::crypto::SrtpProtectionProfile> Profile(const Stream& stream) {
    return stream.shortTag ? protocol::crypto::kSrtpAes128CmSha1_32 : protocol::crypto::kSrtpAes128CmSha1_80;
}

// Payload sizes vary, a CSRC list and an extension come and go: none of it is encrypted.
std::vector<uint8_t> LibsrtpInteropPlain(uint16_t sequenceNumber, size_t position) {
    // Depends on nothing but its arguments, so a packet can be rebuilt for comparison. Sizes run
    // from 1 to 300: position 9 gives 1 + 333 % 300 = 34 payload bytes, no CSRC entries and an
    // extension. The mix of CSRC list and extension repeats after six positions.
    return RtpTestPacket::Make(sequenceNumber, kSsrc, 1 + (position * 37) % 300, static_cast<uint8_t>(position % 3),
                               position % 2 == 1);
}

TEST(LibsrtpInteropTest, BothImplementationsProtectAlikeAndLibsrtpTakesWhatWeTake) {
    for (const Stream& stream : Streams()) {
        SCOPED_TRACE(stream.name);
        SrtpTestSender ours(Profile(stream), MakeCryptoKey(kKeyAndSalt), stream.rolloverCount);
        LibsrtpSession theirs(stream.shortTag, kKeyAndSalt, LibsrtpSession::Direction::Outbound, kSsrc,
                              stream.rolloverCount);
        std::vector<std::vector<uint8_t>> protectedPackets;
        for (size_t n = 0; n < stream.sent.size(); ++n) {
            const std::vector<uint8_t> plain = LibsrtpInteropPlain(stream.sent[n], n);
            protectedPackets.push_back(ours.Protect(plain));
            // Fatal at the first difference. Once the bytes agree, the packets delivered below
            // stand for the output of either sender.
            ASSERT_EQ(theirs.Protect(plain), protectedPackets.back()) << "sequence number " << stream.sent[n];
        }

        LibsrtpSession receiver(stream.shortTag, kKeyAndSalt, LibsrtpSession::Direction::Inbound, kSsrc,
                                stream.rolloverCount);
        for (const Delivery& delivery : Deliveries(stream)) {
            SCOPED_TRACE("sequence number " + std::to_string(stream.sent[delivery.sent]));
            std::vector<uint8_t> packet = Mutate(protectedPackets[delivery.sent], delivery.mutation);
            // Unprotect works in place, so after a success the packet holds the plain bytes
            // compared below.
            const srtp_err_status_t status = receiver.Unprotect(&packet);
            // Whatever status is not ok counts as a drop; the reason is printed on failure but not
            // checked.
            EXPECT_EQ(delivery.taken, status == srtp_err_status_ok) << "libsrtp status " << status;
            if (status == srtp_err_status_ok) {
                EXPECT_EQ(LibsrtpInteropPlain(stream.sent[delivery.sent], delivery.sent), packet);
            }
        }
    }
}

TEST(LibsrtpInteropTest, WeTakeWhatLibsrtpProtectsAndDropWhatRfc3711Drops) {
    for (const Stream& stream : Streams()) {
        SCOPED_TRACE(stream.name);
        LibsrtpSession theirs(stream.shortTag, kKeyAndSalt, LibsrtpSession::Direction::Outbound, kSsrc,
                              stream.rolloverCount);
        std::vector<std::vector<uint8_t>> protectedPackets;
        for (size_t n = 0; n < stream.sent.size(); ++n) {
            protectedPackets.push_back(theirs.Protect(LibsrtpInteropPlain(stream.sent[n], n)));
        }

        // Created per stream, so neither roll-over count nor replay history carries over from the
        // row before.
        SrtpTestReceiver ours(Profile(stream), MakeCryptoKey(kKeyAndSalt), stream.rolloverCount);
        for (const Delivery& delivery : Deliveries(stream)) {
            SCOPED_TRACE("sequence number " + std::to_string(stream.sent[delivery.sent]));
            std::vector<uint8_t> plain;
            const bool taken = ours.Unprotect(Mutate(protectedPackets[delivery.sent], delivery.mutation), &plain);
            EXPECT_EQ(delivery.taken, taken);
            if (taken) {
                // Rebuilt from the position in sending order, not from the order of arrival.
                EXPECT_EQ(LibsrtpInteropPlain(stream.sent[delivery.sent], delivery.sent), plain);
            }
        }
        // The libsrtp session is the sender and has counted the wraps of all packets sent; the
        // receiver has seen just the delivered ones. They agree when the deliveries cross the same
        // wrap: in the short-tag reordered row, position 7 (number 1) takes the receiver from
        // 0x7ffffff0 to 0x7ffffff1. In the forged rows the count must stay at 0.
        EXPECT_EQ(theirs.GetRolloverCount(), ours.GetRolloverCounter().GetRolloverCount());
    }
}

}  // namespace
}  // namespace test
}  // namespace protocol
}  // namespace tavrin
