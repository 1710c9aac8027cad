/*
 * Gives the transcoder tests their inputs and the means to examine outputs. The fixture builds
 * streams from SDP text and supplies strobe pictures to publish on them; the recorder subscribes
 * to a converted stream and collects what arrives. The free functions then turn the collected
 * payloads into plain bytes, frame them as RTP for an external depayloader, or measure how far two
 * pictures differ. A recorder has to exist before the input is published if it is to see the
 * resulting packets.
 */
#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/IBuffer.h"
#include "Media/IPayloadProvider.h"
#include "Media/Stream/Transcoder/VideoOptions.h"
#include "Media/Video/DrawingPrimitiveFactory.h"
#include "Media/Video/StrobeVideoPayloadProviderFactory.h"
#include "MediaTest/TranscoderTestServices.h"
#include "Pipeline/MediaDurationConverter.h"
#include "Pipeline/Payload.h"
#include "Pipeline/Rtp/RtpPayloadInfo.h"
#include "Protocol/Sdp/Sdp.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamFactory.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace transcoder {
namespace test {

// A buffer may consist of several segments; they are joined in order into one contiguous string.
inline std::string BytesOf(const memory::IBuffer& buffer) {
    std::string bytes;
    for (const auto& segment : buffer.GetSegments()) {
        bytes.append(reinterpret_cast<const char*>(segment.data), segment.length);
    }
    return bytes;
}

// The media data of a payload, held as an IBuffer or as a Buffer2.
inline std::string MediaDataOf(const pipeline::Payload& payload) {
    // The storage kind has to be tested first, because the two kinds are read through different
    // accessors. A payload without media data gives an empty string.
    if (!payload.HasMediaDataAsBuffer2()) {
        return payload.GetMediaData() ? BytesOf(*payload.GetMediaData()) : std::string();
    }
    const memory::Buffer2& data = payload.GetBuffer2();
    // The string is sized up front because the accessor writes straight into its storage.
    std::string bytes(data.GetTotalSize(), '\0');
    memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(data),
                                           reinterpret_cast<uint8_t*>(&bytes[0]), 0, bytes.size());
    return bytes;
}

// Peak signal-to-noise ratio in decibels for 8-bit samples. The loop runs over the length of the
// first string, so the second must be at least as long.
inline double Psnr(const std::string& a, const std::string& b) {
    double squares = 0;
    for (size_t index = 0; index < a.size(); ++index) {
        // Going through uint8_t keeps samples of 128 and above positive where char is signed.
        const double difference =
            static_cast<double>(static_cast<uint8_t>(a[index])) - static_cast<double>(static_cast<uint8_t>(b[index]));
        squares += difference * difference;
    }
    // Dividing the squares by the size gives the mean squared error. If every byte differs by 5,
    // the error is 25 and the result 10 * log10(65025 / 25), about 34.15 dB. Equal or empty
    // strings give infinity, which avoids a division by zero.
    return squares == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / squares);
}

// RTP packets as RFC 4571 frames them (a 16-bit length before each), for GStreamer's rtpstreamdepay.
// The header is written from the payload's RTP info; the RTP time stamp is the media time at the
// clock rate, as a connection's send side stamps it.
inline std::string RtpStream(const std::vector<std::shared_ptr<pipeline::Payload>>& packets, uint32_t ssrc,
                             uint64_t clockRate) {
    std::string stream;
    for (const auto& packet : packets) {
        const std::string payload = MediaDataOf(*packet);
        const auto& rtp = packet->GetPayloadInfo().GetRtpInfo();
        // The length counts the 12-byte RTP header and the payload but not the two length bytes
        // themselves. A payload of 1000 bytes gives 1012, written as 03 f4. It must fit 16 bits,
        // so a payload can have at most 65523 bytes.
        const size_t length = 12 + payload.size();
        // RTP carries the low 16 bits only, so packet 65537 goes out as number 1.
        const auto sequenceNumber = static_cast<uint16_t>(packet->GetSequenceNumber());
        // Media time is in microseconds: 40000 at a clock rate of 90000 becomes 3600. Multiplying
        // before dividing keeps the precision, and the 64-bit product is cut to 32 bits only at
        // the end, as RTP time stamps wrap.
        const auto timeStamp =
            static_cast<uint32_t>(static_cast<uint64_t>(packet->GetTimeStamp().count()) * clockRate / 1000000);
        const bool marker = packet->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame;
        // Two length bytes, then the fixed RTP header in network byte order. 0x80 is version 2
        // with no padding, extension or contributing sources. The marker shares its byte with the
        // payload type: type 101 on the last packet of a frame gives 0xe5.
        const uint8_t header[14] = {static_cast<uint8_t>(length >> 8),
                                    static_cast<uint8_t>(length),
                                    0x80,
                                    static_cast<uint8_t>((marker ? 0x80 : 0) | rtp.type),
                                    static_cast<uint8_t>(sequenceNumber >> 8),
                                    static_cast<uint8_t>(sequenceNumber),
                                    static_cast<uint8_t>(timeStamp >> 24),
                                    static_cast<uint8_t>(timeStamp >> 16),
                                    static_cast<uint8_t>(timeStamp >> 8),
                                    static_cast<uint8_t>(timeStamp),
                                    static_cast<uint8_t>(ssrc >> 24),
                                    static_cast<uint8_t>(ssrc >> 16),
                                    static_cast<uint8_t>(ssrc >> 8),
                                    static_cast<uint8_t>(ssrc)};
        stream.append(reinterpret_cast<const char*>(header), sizeof(header));
        stream.append(payload);
    }
    return stream;
}

// Keeps the RTP payloads and sender-report SSRCs that a subscription to a stream receives.
class StreamRecorder {
public:
    // The handlers capture this object's address, so a recorder must stay where it was built for
    // as long as its registrations last.
    StreamRecorder(const webrtc::StreamFactory& streamFactory, const std::shared_ptr<webrtc::IStream>& stream)
        : subscription_(streamFactory.CreateStreamSubscription(stream)) {
        rtp_ = subscription_->RegisterRtpMessageHandler(
            [this](const std::shared_ptr<pipeline::Payload>& payload) {
                // The lock lets packets arrive on another thread while the test polls the lists.
                std::lock_guard<std::mutex> lock(mutex_);
                // The shared pointer keeps the payload alive after delivery, so tests can read its
                // bytes later.
                payloads_.push_back(payload);
                return true;
            },
            "recorder");
        reports_ = subscription_->RegisterSenderReportHandler(
            [this](const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& report) {
                std::lock_guard<std::mutex> lock(mutex_);
                reportSsrcs_.push_back(report->GetSenderSsrc().ssrcIdentifier);
                return true;
            });
    }

    // Returns a copy taken under the lock, so the caller can go through it while more packets
    // arrive.
    std::vector<std::shared_ptr<pipeline::Payload>> Payloads() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return payloads_;
    }
    std::vector<uint32_t> ReportSsrcs() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return reportSsrcs_;
    }

private:
    // Members are destroyed in reverse order: the registrations go first, then the subscription,
    // and the lists and mutex that the handlers use go last. Keep the mutex and lists declared
    // above the rest.
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<pipeline::Payload>> payloads_;
    std::vector<uint32_t> reportSsrcs_;
    const std::shared_ptr<webrtc::IStreamSubscription> subscription_;
    std::unique_ptr<disposable::IDisposable> rtp_;
    std::unique_ptr<disposable::IDisposable> reports_;
};

// The transcoder tests' common ground: the services, inputs read from media sections, written
// descriptions and plain video options.
class TranscoderTest : public ::testing::Test {
protected:
    // The sections are appended to the session lines as they are, so each line in them must end
    // with a newline.
    std::shared_ptr<webrtc::IStreamOrigin> Input(const std::string& sections) const {
        return services_.streams.streamFactory->CreateStreamOrigin(
            services_.streams.Read(webrtc::test::StreamTestServices::SessionLines() + sections));
    }
    // An I420 video input under the SSRC.
    std::shared_ptr<webrtc::IStreamOrigin> I420Input(uint32_t ssrc) const {
        // Payload type 105 is bound to I420 by the rtpmap line, and the SSRC line announces the
        // stream's source.
        return Input("m=video 9 UDP/TLS/RTP/SAVPF 105\nc=IN IP4 0.0.0.0\na=rtpmap:105 I420/90000\na=ssrc:" +
                     std::to_string(ssrc) + " cname:video-test\n");
    }
    std::string Written(const std::shared_ptr<webrtc::IStream>& stream) const {
        // The stream must have a description, as it is dereferenced; if it cannot be written, the
        // result is an empty string.
        return services_.streams.sdpSupport.Write(*stream->GetSdp()).value_or("");
    }
    // Strobe pictures of the size in I420 at 30 frames/s under the SSRC, one a call of GetNextFrame.
    std::shared_ptr<IPayloadProvider> StrobeFrames(const pipeline::video::Dimensions& size, uint32_t ssrc) const {
        const auto strobe = std::make_shared<video::StrobeVideoPayloadProviderFactory>(
            std::make_shared<video::DrawingPrimitiveFactory>(), services_.payloadFactory, services_.bufferFactory,
            services_.timeProvider);
        // The rate is passed as the duration of one frame, a thirtieth of a second. The SSRC
        // should match that of the input on which the frames are published.
        return strobe->CreatePayloadProvider(
            size, pipeline::MediaDurationConverter::ToMediaDurationRational(pipeline::FramesPerSecond::from_value(30)),
            pipeline::PayloadIdentifier(ssrc), pipeline::MediaProtocol::kI420);
    }
    // Into the protocol at 500 kbit/s.
    static VideoOptions VideoOptionsFor(pipeline::MediaProtocol output) {
        // Everything not set here keeps its default, so error correction stays off until a test
        // turns it on.
        VideoOptions options;
        options.outputMediaProtocol = output;
        options.encoderOptions.bitRate = system::BitsPerSecond(500000);
        return options;
    }

    // Held by value, so every test has its own set of services and shares no streams with another.
    media::test::TranscoderTestServices services_;
};

}  // namespace test
}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
