/*
 * Rebuilds RTP packets from pipeline payloads and appends them to a pcap file. The constructor
 * writes the file header; Write restores the RTP header in front of the media bytes and passes
 * both as a list of parts to WriteDatagram, which adds the Ethernet, IPv4 and UDP headers and a
 * pcap record. The headers are prepared in local arrays, and the mutex is held only while a record
 * goes to the file, so that records from several threads do not mix.
 */
#include "RtpCapture.h"

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferUtilities.h"
#include "Pipeline/Payload.h"
#include "Pipeline/Rtp/RtpPayloadInfo.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <stdexcept>

namespace tavrin {
namespace testbackend {

namespace {

constexpr size_t kRtpHeaderSize = 12;
constexpr size_t kEthernetHeaderSize = 14;
constexpr size_t kIpv4HeaderSize = 20;
constexpr size_t kUdpHeaderSize = 8;
// The IPv4 total length is a 16-bit field, so an RTP packet can have at most 65535 - 20 - 8 =
// 65507 bytes.
constexpr size_t kMaxPacketSize = 65535 - kIpv4HeaderSize - kUdpHeaderSize;

constexpr size_t kFrameHeaderSize = kEthernetHeaderSize + kIpv4HeaderSize + kUdpHeaderSize;

void PutBigEndian16(uint8_t* bytes, uint16_t value) {
    bytes[0] = static_cast<uint8_t>(value >> 8);
    bytes[1] = static_cast<uint8_t>(value);
}

void PutBigEndian32(uint8_t* bytes, uint32_t value) {
    PutBigEndian16(bytes, static_cast<uint16_t>(value >> 16));
    PutBigEndian16(bytes + 2, static_cast<uint16_t>(value));
}

// Adds the header as ten 16-bit words, folds the carries back into the low 16 bits and inverts the
// result. The checksum field must still be zero when this runs. For a 12-byte RTP packet the total
// length is 40, the words add up to 0x1833b, folding gives 0x833c and the checksum is 0x7cc3.
uint16_t Ipv4Checksum(const uint8_t* header) {
    uint32_t sum = 0;
    for (size_t index = 0; index < kIpv4HeaderSize; index += 2) {
        sum += static_cast<uint32_t>(header[index] << 8 | header[index + 1]);
    }
    while (sum >> 16 != 0) {
        sum = (sum & 0xffff) + (sum >> 16);
    }
    return static_cast<uint16_t>(~sum);
}

}  // namespace

RtpCapture::RtpCapture(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
    if (file_ == nullptr) {
        throw std::runtime_error("cannot write the RTP capture " + path);
    }
    // pcap 2.4, native byte order (the magic says which), microsecond times, Ethernet frames.
    const uint32_t magic = 0xa1b2c3d4;
    const uint16_t version[2] = {2, 4};
    const int32_t zone = 0;
    const uint32_t accuracy = 0;
    const uint32_t snapshotLength = 65535;
    const uint32_t linkType = 1;
    // Readers expect exactly these fields, in this order and with these widths, 24 bytes in all,
    // before the first record.
    std::fwrite(&magic, sizeof(magic), 1, file_);
    std::fwrite(version, sizeof(version), 1, file_);
    std::fwrite(&zone, sizeof(zone), 1, file_);
    std::fwrite(&accuracy, sizeof(accuracy), 1, file_);
    std::fwrite(&snapshotLength, sizeof(snapshotLength), 1, file_);
    std::fwrite(&linkType, sizeof(linkType), 1, file_);
    std::fflush(file_);
}

RtpCapture::~RtpCapture() {
    std::fclose(file_);
}

void RtpCapture::Write(const pipeline::Payload& packet) {
    if (packet.GetPayloadInfo().GetMediaType() != pipeline::MediaType::kRtp) {
        return;
    }
    // The payload holds what follows the fixed header and its contributing sources: the header comes back
    // from the payload's values.
    const auto& info = packet.GetPayloadInfo().GetRtpInfo();
    // The count is held to the array's size, since it bounds the loop that reads the array below.
    const size_t sources = std::min<size_t>(info.contributingSrcCount, info.contributingSrcs.size());
    std::array<uint8_t, kRtpHeaderSize + 4 * pipeline::rtp::RtpPayloadInfo::kMaximumContributingSources> header{};
    // Version 2 fills the top two bits, then come padding, extension and the source count: an
    // extension and two sources give 0x80 | 0x10 | 2 = 0x92, and the header is then 12 + 4 * 2 =
    // 20 bytes long.
    header[0] =
        static_cast<uint8_t>(0x80 | (info.padding ? 0x20 : 0) | (info.extensionHeaderSize != 0 ? 0x10 : 0) | sources);
    header[1] = static_cast<uint8_t>((packet.GetMarker() == pipeline::MediaMarker::kLastPacketInFrame ? 0x80 : 0) |
                                     (info.type & 0x7f));
    PutBigEndian16(header.data() + 2, packet.GetRtpSequenceNumber());
    const auto time = static_cast<uint32_t>(packet.GetRtpTimeStamp());
    const auto source = static_cast<uint32_t>(packet.GetPayloadIdentifier().GetValue());
    PutBigEndian32(header.data() + 4, time);
    PutBigEndian32(header.data() + 8, source);
    for (size_t index = 0; index < sources; ++index) {
        PutBigEndian32(header.data() + kRtpHeaderSize + 4 * index, info.contributingSrcs[index]);
    }
    const size_t headerSize = kRtpHeaderSize + 4 * sources;
    if (packet.HasMediaDataAsBuffer2()) {
        const auto& buffer = packet.GetBuffer2();
        // One slot more than a buffer can have fragments, for the rebuilt header in front. The
        // parts point at the fragments without copying them.
        std::array<Part, memory::Buffer2::kMaxNumberOfFragments + 1> parts{};
        parts[0] = Part{header.data(), headerSize};
        size_t count = 1;
        for (size_t index = 0; index < buffer.GetNumberOfFragments(); ++index) {
            const auto& fragment = buffer.GetFragment(index);
            parts[count++] = Part{fragment.GetBytes(), fragment.size};
        }
        WriteDatagram(parts.data(), count);
    } else if (packet.HasMediaDataAsIBuffer()) {
        // Has to live until WriteDatagram returns, because the second part only points into it.
        const std::string bytes = memory::BufferUtilities::BufferToString(packet.GetMediaData());
        const Part parts[] = {{header.data(), headerSize},
                              {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}};
        WriteDatagram(parts, 2);
    }
}

void RtpCapture::WriteDatagram(const Part* parts, size_t count) {
    size_t size = 0;
    for (size_t index = 0; index < count; ++index) {
        size += parts[index].size;
    }
    // A packet too large for the 16-bit length fields is left out without an error.
    if (count == 0 || parts[0].size < 2 || size > kMaxPacketSize) {
        return;
    }
    const size_t udpSize = kUdpHeaderSize + size;
    const size_t ipSize = kIpv4HeaderSize + udpSize;
    std::array<uint8_t, kFrameHeaderSize> frame{};
    // Ethernet: zero addresses, IPv4.
    PutBigEndian16(frame.data() + 12, 0x0800);
    uint8_t* ip = frame.data() + kEthernetHeaderSize;
    ip[0] = 0x45;
    PutBigEndian16(ip + 2, static_cast<uint16_t>(ipSize));
    ip[8] = 64;  // time to live
    ip[9] = 17;  // UDP
    for (const size_t address : {12, 16}) {
        ip[address] = 127;
        ip[address + 3] = 1;
    }
    // Computed after the other IPv4 fields are in place, because it covers them.
    PutBigEndian16(ip + 10, Ipv4Checksum(ip));
    uint8_t* udp = ip + kIpv4HeaderSize;
    PutBigEndian16(udp, kPort);
    PutBigEndian16(udp + 2, kPort);
    PutBigEndian16(udp + 4, static_cast<uint16_t>(udpSize));  // checksum 0: none

    const auto now =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Seconds, microseconds, then the captured and the original length, which are equal because
    // nothing is cut. A time of 5250000 microseconds becomes 5 and 250000, and a 1000-byte RTP
    // packet has the length 42 + 1000 = 1042.
    const uint32_t record[4] = {static_cast<uint32_t>(now / 1000000), static_cast<uint32_t>(now % 1000000),
                                static_cast<uint32_t>(frame.size() + size), static_cast<uint32_t>(frame.size() + size)};
    std::lock_guard<std::mutex> lock(mutex_);
    std::fwrite(record, sizeof(record), 1, file_);
    std::fwrite(frame.data(), frame.size(), 1, file_);
    for (size_t index = 0; index < count; ++index) {
        std::fwrite(parts[index].bytes, parts[index].size, 1, file_);
    }
    // Read while the backend runs: every packet is in the file once written.
    std::fflush(file_);
}

}  // namespace testbackend
}  // namespace tavrin
