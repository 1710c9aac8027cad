#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace tavrin {
namespace pipeline {
class Payload;
}  // namespace pipeline
namespace testbackend {

// Writes RTP packets to a capture file (pcap, Ethernet) that independent tools read: each packet is one
// UDP datagram from 127.0.0.1:40000 to 127.0.0.1:40000, stamped with the wall-clock time it was written.
// Every stream shares the one port, so that a stream and the FEC sent in its sequence space read as one
// stream; a reader picks a format by payload type (GStreamer's rtpptdemux, tshark's rtp.p_type). Safe to
// use from several threads.
class RtpCapture {
public:
    static constexpr uint16_t kPort = 40000;

    // Throws when the file cannot be written.
    explicit RtpCapture(const std::string& path);
    ~RtpCapture();
    RtpCapture(const RtpCapture&) = delete;
    RtpCapture& operator=(const RtpCapture&) = delete;

    // An RTP payload as a packet: its header from the payload's values, then its media data (header
    // extension, payload, padding). Other payloads are left out.
    void Write(const pipeline::Payload& packet);

private:
    struct Part {
        const uint8_t* bytes;
        size_t size;
    };
    // One datagram of the parts' bytes; the first part starts with the RTP header.
    void WriteDatagram(const Part* parts, size_t count);

    std::mutex mutex_;
    FILE* file_ = nullptr;
};

}  // namespace testbackend
}  // namespace tavrin
