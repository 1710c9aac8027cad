// A video transcoder's output protected with RED and ULPFEC, read as a receiver reads it: the FEC
// packets restore dropped media packets as RFC 5109 recovers them, the media carry their numbers from
// before FEC in an ori-seq element, and media and FEC share one gapless sequence.
#include "Media/Stream/Transcoder/VideoFactory.h"

#include "TranscoderTestMedia.h"

#include "CommonTest/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace transcoder {
namespace {

using pipeline::MediaProtocol;

constexpr uint32_t kVideoFactoryFecInputSsrc = 4321;

class VideoFactoryFecTest : public test::TranscoderTest {
protected:
    std::shared_ptr<webrtc::IStreamOrigin> I420Input() const {
        return TranscoderTest::I420Input(kVideoFactoryFecInputSsrc);
    }
    static VideoOptions Options(MediaProtocol output) { return VideoOptionsFor(output); }
};

// RFC 5109: the FEC packets of a protected output restore, from the other packets they protect, each
// media packet dropped on the way, header fields and bytes alike.
TEST_F(VideoFactoryFecTest, UlpfecPacketsOfAProtectedOutputRecoverEachDroppedMediaPacket) {
    constexpr size_t kFrames = 20;
    auto options = Options(MediaProtocol::kH264);
    options.fecOptions = protocol::rtp::fec::FecOptions();
    options.fecOptions->redundancyRatio = 0.5;
    const auto input = I420Input();
    const auto output = services_.videoFactory->ConvertStream(input, options);
    test::StreamRecorder recorder(*services_.streams.streamFactory, output);
    const auto frames = StrobeFrames(pipeline::video::Dimensions{320, 240}, kVideoFactoryFecInputSsrc);
    for (size_t index = 0; index < kFrames; ++index) {
        const auto frame = frames->GetNextFrame();
        input->PublishRtpMessage(frame);
        ASSERT_TRUE(tavrin::test::WaitUntil([&] {
            const auto packets = recorder.Payloads();
            return std::any_of(packets.begin(), packets.end(), [&frame](const std::shared_ptr<pipeline::Payload>& p) {
                return p->GetTimeStamp() == frame->GetTimeStamp() &&
                       p->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame;
            });
        })) << index;
    }

    // What a receiver gets: the bytes after the fixed 12-byte header, and the header fields.
    struct Packet {
        uint16_t sequenceNumber;
        uint8_t firstOctet;  // V, P, X, CC
        uint8_t markerAndType;
        uint32_t timeStamp;
        std::string data;
    };
    std::map<uint16_t, Packet> media;
    std::vector<std::string> fec;
    std::vector<uint64_t> numbers;
    for (const auto& payload : recorder.Payloads()) {
        numbers.push_back(payload->GetSequenceNumber());
        ASSERT_EQ(payload->GetMediaType(), pipeline::MediaType::kRtp);
        const auto& rtp = payload->GetPayloadInfo().GetRtpInfo();
        const std::string data = test::MediaDataOf(*payload);
        if (rtp.type == 116) {
            // One RED block: its header names ULPFEC; then the FEC packet.
            ASSERT_GT(data.size(), rtp.extensionHeaderSize + 1);
            EXPECT_EQ(static_cast<uint8_t>(data[rtp.extensionHeaderSize]), 117) << "F bit clear, block type 117";
            fec.push_back(data.substr(rtp.extensionHeaderSize + 1));
            continue;
        }
        ASSERT_EQ(rtp.type, 101);
        const bool marker = payload->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame;
        media[static_cast<uint16_t>(payload->GetSequenceNumber())] =
            Packet{static_cast<uint16_t>(payload->GetSequenceNumber()),
                   static_cast<uint8_t>(0x80 | (rtp.padding ? 0x20 : 0) | (rtp.extensionHeaderSize != 0 ? 0x10 : 0) |
                                        rtp.contributingSrcCount),
                   static_cast<uint8_t>((marker ? 0x80 : 0) | rtp.type),
                   static_cast<uint32_t>(payload->GetRtpTimeStamp()), data};
    }
    ASSERT_FALSE(fec.empty());
    // Each media packet carries its number from before the FEC packets were fitted in, in an 8-byte
    // header-extension element (RFC 8285, one-byte form): those numbers run without gaps.
    std::vector<uint64_t> originals;
    for (const auto& entry : media) {
        const std::string& data = entry.second.data;
        ASSERT_GE(data.size(), 4u);
        ASSERT_EQ(static_cast<uint8_t>(data[0]), 0xbe);
        ASSERT_EQ(static_cast<uint8_t>(data[1]), 0xde);
        const size_t end = 4 + 4 * (static_cast<uint8_t>(data[2]) << 8 | static_cast<uint8_t>(data[3]));
        bool found = false;
        for (size_t at = 4; at < end && at < data.size();) {
            if (data[at] == 0) {
                ++at;
                continue;
            }
            const size_t length = (static_cast<uint8_t>(data[at]) & 0x0f) + 1;
            if (length == 8) {
                uint64_t original = 0;
                for (size_t index = 0; index < 8; ++index) {
                    original = original << 8 | static_cast<uint8_t>(data[at + 1 + index]);
                }
                originals.push_back(original);
                found = true;
            }
            at += 1 + length;
        }
        EXPECT_TRUE(found) << "no ori-seq element in packet " << entry.first;
    }
    for (size_t index = 1; index < originals.size(); ++index) {
        EXPECT_EQ(originals[index], originals[index - 1] + 1) << index;
    }
    // Media and FEC packets share one sequence without gaps: the media leave room for the FEC behind them.
    std::sort(numbers.begin(), numbers.end());
    for (size_t index = 1; index < numbers.size(); ++index) {
        EXPECT_EQ(numbers[index], numbers[index - 1] + 1) << index;
    }
    const auto u16 = [](const std::string& bytes, size_t at) {
        return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) << 8 | static_cast<uint8_t>(bytes[at + 1]));
    };
    const auto u32 = [&u16](const std::string& bytes, size_t at) {
        return static_cast<uint32_t>(u16(bytes, at)) << 16 | u16(bytes, at + 2);
    };
    size_t recovered = 0;
    for (const auto& packet : fec) {
        // FEC header (RFC 5109 section 7.3), then the level 0 header and payload.
        ASSERT_GE(packet.size(), 14u);
        const bool longMask = (packet[0] & 0x40) != 0;
        const uint16_t base = u16(packet, 2);
        const size_t protectionLength = u16(packet, 10);
        const uint64_t mask = longMask ? (static_cast<uint64_t>(u32(packet, 12)) << 16 | u16(packet, 16))
                                       : static_cast<uint64_t>(u16(packet, 12));
        const size_t maskBits = longMask ? 48 : 16;
        const std::string level0 = packet.substr(longMask ? 18 : 14);
        ASSERT_EQ(level0.size(), protectionLength);
        std::vector<uint16_t> protectedNumbers;
        for (size_t bit = 0; bit < maskBits; ++bit) {
            if ((mask >> (maskBits - 1 - bit)) & 1) {
                protectedNumbers.push_back(static_cast<uint16_t>(base + bit));
            }
        }
        ASSERT_FALSE(protectedNumbers.empty());
        for (const uint16_t dropped : protectedNumbers) {
            SCOPED_TRACE(dropped);
            uint8_t firstOctet = static_cast<uint8_t>(packet[0]);
            uint8_t markerAndType = static_cast<uint8_t>(packet[1]);
            uint32_t timeStamp = u32(packet, 4);
            uint16_t length = u16(packet, 8);
            std::string data = level0;
            for (const uint16_t number : protectedNumbers) {
                if (number == dropped) {
                    continue;
                }
                ASSERT_EQ(media.count(number), 1u) << "protects packet " << number << ", which was not sent";
                const auto& other = media.at(number);
                firstOctet ^= other.firstOctet;
                markerAndType ^= other.markerAndType;
                timeStamp ^= other.timeStamp;
                length ^= static_cast<uint16_t>(other.data.size());
                for (size_t index = 0; index < other.data.size() && index < data.size(); ++index) {
                    data[index] = static_cast<char>(data[index] ^ other.data[index]);
                }
            }
            ASSERT_EQ(media.count(dropped), 1u);
            const auto& original = media.at(dropped);
            // E and L are the FEC packet's own; V comes back as 2.
            EXPECT_EQ((firstOctet & 0x3f) | 0x80, original.firstOctet);
            EXPECT_EQ(markerAndType, original.markerAndType);
            EXPECT_EQ(timeStamp, original.timeStamp);
            ASSERT_EQ(length, original.data.size());
            EXPECT_EQ(data.substr(0, length), original.data);
            ++recovered;
        }
    }
    RecordProperty("RecoveredPackets", std::to_string(recovered));
    std::cout << media.size() << " media packets, " << fec.size() << " FEC packets, " << recovered
              << " drops recovered\n";
    EXPECT_GE(recovered, fec.size());
}

}  // namespace
}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
