/*
 * Describes RTP packets as plain values and turns them into what FEC tests feed in and compare
 * with. A test fills a packet struct, then either wraps it in a pipeline payload or passes a group
 * of them to the reference builder, which XORs them into one FEC packet. That result is the same
 * struct again, so it can be made into a payload by the same path. Extension and payload are
 * joined by one method, so both paths see the same media bytes.
 */
#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace test {

// A media packet as the pipeline holds it after decryption: header fields, then media data made of
// the header extension and the RTP payload.
struct FecTestMediaPacket {
    uint64_t sequenceNumber = 0;
    uint32_t timestamp = 0;
    bool marker = false;
    uint8_t payloadType = 96;
    bool padding = false;
    uint8_t csrcCount = 0;
    std::vector<uint8_t> extension;
    std::vector<uint8_t> payload;

    std::vector<uint8_t> MediaData() const {
        std::vector<uint8_t> data = extension;
        data.insert(data.end(), payload.begin(), payload.end());
        return data;
    }
};

// UINT64_MAX means that no 64-bit timestamp was given, and the packet's 32-bit one is widened
// instead, so UINT64_MAX itself cannot be passed as a real timestamp.
inline std::shared_ptr<pipeline::Payload> MakeFecTestPayload(const FecTestMediaPacket& packet,
                                                             uint32_t ssrc = 0x11223344,
                                                             uint64_t rtpTimeStamp64 = UINT64_MAX) {
    static const auto factory = std::make_shared<memory::BufferFactory>();
    const std::vector<uint8_t> data = packet.MediaData();
    pipeline::rtp::RtpPayloadInfo info;
    info.type = packet.payloadType;
    info.padding = packet.padding;
    info.contributingSrcCount = packet.csrcCount;
    // Extension and payload lie in one run of bytes in the media data, so this size tells where
    // the payload begins.
    info.extensionHeaderSize = static_cast<uint32_t>(packet.extension.size());
    pipeline::PayloadBuilder builder;
    builder.WithMediaData(memory::BufferUtilities::CreateBuffer2WithData(factory, data.data(), data.size()))
        .WithMediaType(pipeline::MediaType::kRtp)
        .WithSequenceNumber(packet.sequenceNumber)
        .WithRtpTimeStamp(rtpTimeStamp64 == UINT64_MAX ? packet.timestamp : rtpTimeStamp64)
        .WithMarker(packet.marker ? pipeline::MediaMarker::kLastPacketInFrame : pipeline::MediaMarker::kNone)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(ssrc))
        .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kRtp));
    return builder.BuildPayloadWithMoving();
}

// ULPFEC level 0 written straight from RFC 5109 sections 7 and 8, byte by byte, independent of the
// production encoder: the FEC packet protecting `packets` (each named by its offset from `base`),
// wrapped in one RED block of `fecPayloadType`, with the extension of `extension` in front.
inline FecTestMediaPacket MakeReferenceUlpfecPacket(const std::vector<FecTestMediaPacket>& packets, uint64_t base,
                                                    uint64_t fecSequenceNumber, uint8_t redPayloadType = 116,
                                                    uint8_t fecPayloadType = 117, bool longMask = false,
                                                    std::vector<uint8_t> extension = {}) {
    uint8_t bits[10] = {};
    size_t protectionLength = 0;
    for (const auto& packet : packets) {
        // The longest packet sets the protected length. Shorter ones count as padded with zeros,
        // because XOR with zero changes nothing.
        protectionLength = std::max(protectionLength, packet.MediaData().size());
    }
    std::vector<uint8_t> level0(protectionLength, 0);
    uint64_t mask = 0;
    for (const auto& packet : packets) {
        const std::vector<uint8_t> data = packet.MediaData();
        // The ten bytes that the FEC header recovers: flags and CSRC count, marker and payload
        // type, sequence number, timestamp, media length. The CSRC count must stay below 16 and
        // the payload type below 128, or they run into the flag bits beside them.
        const uint8_t own[10] = {static_cast<uint8_t>(0x80 | (packet.padding ? 0x20 : 0) |
                                                      (packet.extension.empty() ? 0 : 0x10) | packet.csrcCount),
                                 static_cast<uint8_t>((packet.marker ? 0x80 : 0) | packet.payloadType),
                                 static_cast<uint8_t>(packet.sequenceNumber >> 8),
                                 static_cast<uint8_t>(packet.sequenceNumber),
                                 static_cast<uint8_t>(packet.timestamp >> 24),
                                 static_cast<uint8_t>(packet.timestamp >> 16),
                                 static_cast<uint8_t>(packet.timestamp >> 8),
                                 static_cast<uint8_t>(packet.timestamp),
                                 static_cast<uint8_t>(data.size() >> 8),
                                 static_cast<uint8_t>(data.size())};
        for (size_t index = 0; index < 10; ++index) {
            bits[index] ^= own[index];
        }
        for (size_t index = 0; index < data.size(); ++index) {
            level0[index] ^= data[index];
        }
        // The first protected offset takes the top bit: with base 100, packets 100 and 102 set
        // bits 63 and 61, so the first mask byte is 0xA0. Offsets must lie in 0 to 15 for the
        // short mask and 0 to 47 for the long one, since only those bits are written out.
        mask |= uint64_t{1} << (63 - (packet.sequenceNumber - base));
    }
    FecTestMediaPacket fec;
    fec.sequenceNumber = fecSequenceNumber;
    // The last packet in list order gives the timestamp, whatever its sequence number.
    fec.timestamp = packets.empty() ? 0 : packets.back().timestamp;
    fec.payloadType = redPayloadType;
    // This extension belongs to the FEC packet itself and takes no part in the XOR.
    fec.extension = std::move(extension);
    std::vector<uint8_t>& out = fec.payload;
    out.push_back(fecPayloadType);                                                  // RED final block header, F = 0
    // The mask 0x3f drops the two RTP version bits, whose places hold E and L in the FEC header; L
    // is set for the long mask.
    out.push_back(static_cast<uint8_t>((bits[0] & 0x3f) | (longMask ? 0x40 : 0)));  // E = 0
    out.push_back(bits[1]);
    out.push_back(static_cast<uint8_t>(base >> 8));
    out.push_back(static_cast<uint8_t>(base));
    // Timestamp and length recovery. Bytes 2 and 3, the XORed sequence numbers, are left out
    // because the base stands in their place. Media lengths 5 and 3 give length recovery 6, while
    // the protection length below is 5.
    out.insert(out.end(), bits + 4, bits + 10);
    out.push_back(static_cast<uint8_t>(protectionLength >> 8));
    out.push_back(static_cast<uint8_t>(protectionLength));
    for (size_t index = 0; index < (longMask ? 6u : 2u); ++index) {
        out.push_back(static_cast<uint8_t>(mask >> (56 - 8 * index)));
    }
    out.insert(out.end(), level0.begin(), level0.end());
    return fec;
}

}  // namespace test
}  // namespace protocol
}  // namespace tavrin
