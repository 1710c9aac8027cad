/*
 * Builds a capture file in memory-order steps: the constructor writes the file header, then each
 * packet gets a record header followed by an IPv4 header, a UDP header and the payload. Write
 * supplies a made-up time and hands over to WriteAt, which does the assembly. The pcap fields go
 * out in host byte order, while the IP and UDP fields are laid out high byte first.
 */
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace test {

// Writes UDP datagrams over IPv4 into a pcap file (link type 101, raw IP), for tshark to read.
class PcapWriter {
public:
    explicit PcapWriter(const std::string& path) : file_(path, std::ios::binary) {
        // Readers tell the file's byte order from how this number appears, which is why the host's
        // own order is good enough for the pcap fields.
        Put32(0xA1B2C3D4);  // magic, microsecond time stamps
        Put16(2);
        Put16(4);
        Put32(0);      // time zone
        Put32(0);      // accuracy
        Put32(65535);  // snapshot length
        Put32(101);    // raw IP
    }

    void Write(uint16_t sourcePort, uint16_t destinationPort, const std::vector<uint8_t>& payload) {
        // The counter is raised first, so the first packet is stamped 1700000001 s and later calls
        // follow one second apart. The braces widen it to 64 bits before the multiplication, which
        // would overflow 32 bits.
        WriteAt(sourcePort, destinationPort, payload, uint64_t{++seconds_} * 1000000);
    }

    // A packet captured at the given time, in microseconds since the epoch.
    void WriteAt(uint16_t sourcePort, uint16_t destinationPort, const std::vector<uint8_t>& payload,
                 uint64_t microseconds) {
        std::vector<uint8_t> packet;
        // Both lengths are 16-bit fields, so the payload may hold at most 65507 bytes: 65507 + 8 +
        // 20 = 65535.
        const uint16_t udpLength = static_cast<uint16_t>(8 + payload.size());
        const uint16_t totalLength = static_cast<uint16_t>(20 + udpLength);
        const uint8_t ipHeader[20] = {0x45,
                                      0,
                                      static_cast<uint8_t>(totalLength >> 8),
                                      static_cast<uint8_t>(totalLength),
                                      0,
                                      0,
                                      0x40,
                                      0,
                                      64,
                                      17,
                                      0,
                                      0,
                                      127,
                                      0,
                                      0,
                                      1,
                                      127,
                                      0,
                                      0,
                                      1};
        packet.assign(ipHeader, ipHeader + 20);
        uint32_t sum = 0;
        for (size_t index = 0; index < 20; index += 2) {
            sum += static_cast<uint32_t>(packet[index]) << 8 | packet[index + 1];
        }
        // Carries above 16 bits are added back in. With a 100-byte payload the total length is
        // 128, the words sum to 0x1C393, folding gives 0xC394, and the complement stored is
        // 0x3C6B.
        while (sum >> 16) {
            sum = (sum & 0xFFFF) + (sum >> 16);
        }
        const uint16_t checksum = static_cast<uint16_t>(~sum);
        packet[10] = static_cast<uint8_t>(checksum >> 8);
        packet[11] = static_cast<uint8_t>(checksum);
        // The final two bytes are the UDP checksum; over IPv4, zero means that none was computed.
        const uint8_t udpHeader[8] = {static_cast<uint8_t>(sourcePort >> 8),
                                      static_cast<uint8_t>(sourcePort),
                                      static_cast<uint8_t>(destinationPort >> 8),
                                      static_cast<uint8_t>(destinationPort),
                                      static_cast<uint8_t>(udpLength >> 8),
                                      static_cast<uint8_t>(udpLength),
                                      0,
                                      0};
        packet.insert(packet.end(), udpHeader, udpHeader + 8);
        packet.insert(packet.end(), payload.begin(), payload.end());
        // The record header holds whole seconds and the remainder: 1500000 becomes 1 and 500000.
        Put32(static_cast<uint32_t>(microseconds / 1000000));
        Put32(static_cast<uint32_t>(microseconds % 1000000));
        // Captured length and original length are equal, since packets are stored whole.
        Put32(static_cast<uint32_t>(packet.size()));
        Put32(static_cast<uint32_t>(packet.size()));
        file_.write(reinterpret_cast<const char*>(packet.data()), static_cast<std::streamsize>(packet.size()));
    }

    // Closing flushes the buffered records, so do it before another process reads the file.
    void Close() { file_.close(); }

private:
    void Put16(uint16_t value) { file_.write(reinterpret_cast<const char*>(&value), sizeof(value)); }
    void Put32(uint32_t value) { file_.write(reinterpret_cast<const char*>(&value), sizeof(value)); }

    std::ofstream file_;
    uint32_t seconds_ = 1700000000;
};

}  // namespace test
}  // namespace protocol
}  // namespace tavrin
