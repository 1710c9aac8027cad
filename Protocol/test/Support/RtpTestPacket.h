#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrin {
namespace protocol {
namespace test {

// A minimal RTP packet writer and the header fields SRTP needs (RFC 3550 section 5.1):
//
//    0                   1                   2                   3
//    0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   |V=2|P|X|  CC   |M|     PT      |       sequence number         |
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   |                           timestamp                           |
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   |                             SSRC                              |
//   +=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+
//   |                  CSRC list, extension (optional)              |
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
struct RtpTestPacket {
    static constexpr size_t kFixedHeaderLength = 12;

    // A packet with `csrcCount` CSRCs, a one-word extension when asked, and a payload pattern that
    // depends on the sequence number.
    static std::vector<uint8_t> Make(uint16_t sequenceNumber, uint32_t ssrc, size_t payloadLength,
                                     uint8_t csrcCount = 0, bool extension = false) {
        std::vector<uint8_t> packet;
        packet.push_back(static_cast<uint8_t>(0x80 | (extension ? 0x10 : 0) | csrcCount));
        packet.push_back(96);
        Append16(&packet, sequenceNumber);
        Append32(&packet, 0x01020304u + sequenceNumber * 960u);
        Append32(&packet, ssrc);
        for (uint8_t csrc = 0; csrc < csrcCount; ++csrc) {
            Append32(&packet, 0xc0000000u + csrc);
        }
        if (extension) {
            Append16(&packet, 0xbede);
            Append16(&packet, 1);
            Append32(&packet, 0x10ff0000u);
        }
        for (size_t index = 0; index < payloadLength; ++index) {
            packet.push_back(static_cast<uint8_t>(index * 31 + sequenceNumber));
        }
        return packet;
    }

    static uint16_t SequenceNumber(const std::vector<uint8_t>& packet) {
        return static_cast<uint16_t>(packet[2] << 8 | packet[3]);
    }

    static uint32_t Ssrc(const std::vector<uint8_t>& packet) {
        return static_cast<uint32_t>(packet[8]) << 24 | static_cast<uint32_t>(packet[9]) << 16 |
               static_cast<uint32_t>(packet[10]) << 8 | packet[11];
    }

    // Fixed header, CSRCs and extension; the packet is one this writer made.
    static size_t HeaderLength(const std::vector<uint8_t>& packet) {
        size_t length = kFixedHeaderLength + 4 * (packet[0] & 0x0f);
        if ((packet[0] & 0x10) != 0) {
            length += 4 + 4 * static_cast<size_t>(packet[length + 2] << 8 | packet[length + 3]);
        }
        return length;
    }

private:
    static void Append16(std::vector<uint8_t>* packet, uint16_t value) {
        packet->push_back(static_cast<uint8_t>(value >> 8));
        packet->push_back(static_cast<uint8_t>(value));
    }
    static void Append32(std::vector<uint8_t>* packet, uint32_t value) {
        Append16(packet, static_cast<uint16_t>(value >> 16));
        Append16(packet, static_cast<uint16_t>(value));
    }
};

}  // namespace test
}  // namespace protocol
}  // namespace tavrin
