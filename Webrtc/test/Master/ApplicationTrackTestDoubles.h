/*
 * Supplies hand-built RTP and RTCP bytes and test doubles that consume or produce them. A test
 * feeds raw packets to a fake handler, which records them under a mutex, reads just enough to pick
 * a registered stream or origin, and publishes the result there. In the other direction the fake
 * generator wraps a sender report in a compound message, which the fake converter turns into
 * bytes. The factories keep the handlers they create, so a test can reach them. The registration
 * lists take no lock and must be filled before data arrives on another thread.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "CommonTest/FragmentedBytes.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Rtp/RtpPayloadInfo.h"
#include "Protocol/Rtcp/IRtcpMessageGenerator.h"
#include "Protocol/Rtcp/ISenderReportResponder.h"
#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessage.h"
#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessageBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/Master/IRtcpMessageToPipelinePayloadConverter.h"
#include "Webrtc/Master/IStreamStartingRtcpMessageHandler.h"
#include "Webrtc/Master/IStreamStartingRtcpMessageHandlerFactory.h"
#include "Webrtc/Master/IStreamStartingRtpMessageHandler.h"
#include "Webrtc/Master/IStreamStartingRtpMessageHandlerFactory.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace master {
namespace doubles {

using Bytes = std::vector<uint8_t>;

// Reads one index at a time through GetUInt8, so the copy does not depend on how the buffer stores
// its bytes. An empty buffer gives an empty vector.
inline Bytes BytesOfBuffer(const memory::IBuffer& buffer) {
    Bytes bytes(buffer.GetSize());
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = buffer.GetUInt8(i);
    }
    return bytes;
}

// The whole vector is written into fragment 0, so this depends on that fragment spanning the full
// size requested.
inline memory::Buffer2 Buffer2Of(const Bytes& bytes) {
    memory::Buffer2 buffer = memory::BufferFactory().CreateBuffer2(bytes.size(), bytes.size());
    // data() of an empty vector may be null, and memcpy requires valid pointers even for a length
    // of zero.
    if (!bytes.empty()) {
        std::memcpy(buffer.GetFragment(0).GetBytes(), bytes.data(), bytes.size());
    }
    return buffer;
}

// Appends in network byte order: 0x01020304 adds 01 02 03 04. The shift counter must be signed,
// because the loop ends when it drops from 0 to -8.
inline void Put32(Bytes* bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes->push_back(static_cast<uint8_t>(value >> shift));
    }
}

// Inverse of Put32. The shifted bytes are widened to uint32_t first, since an int shifted by 24
// would run into the sign bit for 0x80 and above. There is no bounds check, so offset + 3 must lie
// inside the vector.
inline uint32_t Read32(const Bytes& bytes, size_t offset) {
    return static_cast<uint32_t>(bytes[offset]) << 24 | static_cast<uint32_t>(bytes[offset + 1]) << 16 |
           static_cast<uint32_t>(bytes[offset + 2]) << 8 | bytes[offset + 3];
}

// An RTP packet with a one-byte header extension, as a master stream's receive path holds it.
inline Bytes RtpPacket(uint8_t payloadType, uint16_t sequenceNumber, uint32_t timeStamp, uint32_t ssrc, bool marker,
                       size_t payloadSize = 20) {
    // 0x90 is RTP version 2 with the extension bit set. The payload type shares its byte with the
    // marker in the top bit, so it must stay below 128: type 111 with the marker gives 0xef.
    Bytes bytes{0x90, static_cast<uint8_t>((marker ? 0x80 : 0) | payloadType),
                static_cast<uint8_t>(sequenceNumber >> 8), static_cast<uint8_t>(sequenceNumber)};
    Put32(&bytes, timeStamp);
    Put32(&bytes, ssrc);
    // The extension takes 8 bytes: a 4-byte header whose length field counts one 32-bit word, then
    // that word. With the 12 bytes before it the header is 20 bytes long, which MasterRtpPayload
    // states as fixed numbers, so change both together.
    bytes.insert(bytes.end(), {0xbe, 0xde, 0x00, 0x01, 0x10, 0xaa, 0x00, 0x00});
    // The counting pattern makes a shifted or truncated copy show up in a comparison. The default
    // size of 20 gives a 40-byte packet.
    for (size_t i = 0; i < payloadSize; ++i) {
        bytes.push_back(static_cast<uint8_t>(i));
    }
    return bytes;
}

// The payload a master stream delivers for an RTP packet: the whole packet, its header recorded.
inline std::shared_ptr<pipeline::Payload> MasterRtpPayload(const Bytes& packet) {
    // Fields are read from fixed offsets, so the packet must be at least 12 bytes long and laid
    // out as RtpPacket writes it, without CSRC entries.
    pipeline::rtp::RtpPayloadInfo info;
    info.type = packet[1] & 0x7f;
    // The 12 fixed bytes plus the 8 of the extension, which is counted here as well as on its own
    // below.
    info.headerSize = 20;
    info.extensionHeaderSize = 8;
    pipeline::PayloadBuilder builder;
    // The sequence number is the plain 16-bit value of bytes 2 and 3, so it returns to 0 after
    // 65535 and carries no rollover count. The payload identifier is the SSRC at offset 8.
    builder.WithMediaData(Buffer2Of(packet))
        .WithMediaType(pipeline::MediaType::kRtp)
        .WithMediaProtocol(pipeline::MediaProtocol::kOpus)
        .WithSequenceNumber(static_cast<uint64_t>(packet[2]) << 8 | packet[3])
        .WithMarker((packet[1] & 0x80) != 0 ? pipeline::MediaMarker::kLastPacketInFrame : pipeline::MediaMarker::kNone)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(Read32(packet, 8)))
        .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kRtp));
    return builder.BuildPayload();
}

// SR (no blocks) and SDES with CNAME "tavrin" for one sender, as the generator's compound is written.
inline Bytes SenderReportCompound(uint32_t ssrc, const protocol::rtcp::parsing::SenderInfo& info) {
    // RTCP lengths count 32-bit words minus one. The report is 28 bytes, or 7 words, hence 6.
    Bytes bytes{0x80, 200, 0x00, 0x06};
    Put32(&bytes, ssrc);
    // The upper half of the NTP time goes first: 0xe020a2a952a53fc0 is written as e020a2a9
    // followed by 52a53fc0.
    Put32(&bytes, static_cast<uint32_t>(info.ntpTimestamp >> 32));
    Put32(&bytes, static_cast<uint32_t>(info.ntpTimestamp));
    Put32(&bytes, info.rtpTimestamp);
    Put32(&bytes, info.sendersPacketCount);
    Put32(&bytes, info.sendersOctetCount);
    // The source description holds one chunk and is 20 bytes, or 5 words, hence a length of 4.
    bytes.insert(bytes.end(), {0x81, 202, 0x00, 0x04});
    Put32(&bytes, ssrc);
    // Item type, length 6 and the six characters take 8 bytes; the zeros end the item list and pad
    // to a 32-bit boundary. The compound comes to 48 bytes.
    bytes.insert(bytes.end(), {0x01, 0x06, 't', 'a', 'v', 'r', 'i', 'n', 0x00, 0x00, 0x00, 0x00});
    return bytes;
}

// The sender info is fixed apart from the RTP time, so a test can predict the bytes by giving
// SenderReportCompound the same values.
inline std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket> SenderReport(uint32_t ssrc,
                                                                                     uint32_t rtpTimeStamp = 90000) {
    protocol::rtcp::parsing::SenderInfo info;
    info.ntpTimestamp = 0xe020a2a952a53fc0u;
    info.rtpTimestamp = rtpTimeStamp;
    info.sendersPacketCount = 10;
    info.sendersOctetCount = 1000;
    return protocol::rtcp::parsing::RtcpSenderReportPacketBuilder().WithSenderSsrc({ssrc}).WithSenderInfo(info).Build();
}

// Repeats the sender report in a compound and counts the messages as the real generator does.
class FakeRtcpMessageGenerator : public protocol::rtcp::IRtcpMessageGenerator {
public:
    bool TryGenerateSenderReportMessage(
        const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& senderReport,
        std::shared_ptr<protocol::rtcp::parsing::RtcpDecryptedCompoundMessage>* message) override {
        // The refusal comes before the counter moves, so a failed attempt uses up no index and
        // leaves the out-parameter as it was.
        if (fail) {
            return false;
        }
        auto index = std::make_shared<protocol::rtcp::parsing::RtcpIndex>();
        // The first message gets index 0. The mask keeps the number to 31 bits, because the top
        // bit of an SRTCP index word is the encryption flag.
        index->word = counter++ & 0x7fffffffu;
        *message = protocol::rtcp::parsing::RtcpDecryptedCompoundMessageBuilder()
                       .WithSenderSsrc(senderReport->GetSenderSsrc())
                       .WithIndex(index)
                       .AddPacket(senderReport)
                       .Build();
        return true;
    }
    bool TryGenerateGoodbye(const std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>&,
                            std::shared_ptr<protocol::rtcp::parsing::RtcpDecryptedCompoundMessage>*) override {
        return false;
    }
    void GenerateTavrinTemporaryMaximumMediaStreamBitRateNotificationOnNextSenderReport(
        const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification&) override {}

    bool fail = false;
    uint32_t counter = 0;
};

// Writes the compound's sender report and a CNAME source description, as the RTCP writer would.
class FakeRtcpConverter : public IRtcpMessageToPipelinePayloadConverter {
public:
    bool TryConvertToPayload(const std::shared_ptr<protocol::rtcp::parsing::IRtcpMessage>& message,
                             const pipeline::MediaType& type,
                             std::shared_ptr<pipeline::Payload>* payload) const override {
        // The cast yields null for a null message as well as for another message type, so both are
        // declined below.
        auto compound = std::dynamic_pointer_cast<protocol::rtcp::parsing::RtcpDecryptedCompoundMessage>(message);
        if (fail || compound == nullptr) {
            return false;
        }
        // The first packet has to be a sender report, which is how FakeRtcpMessageGenerator builds
        // its compounds.
        auto report =
            std::dynamic_pointer_cast<protocol::rtcp::parsing::RtcpSenderReportPacket>(compound->GetPackets().front());
        // Like the real writer: a message that holds an index gets its index word behind the packets.
        auto bytes = SenderReportCompound(report->GetSenderSsrc().ssrcIdentifier, report->GetSenderInfo());
        const auto index = compound->GetIndex();
        if (index != nullptr) {
            // Four big-endian bytes bring the 48-byte compound to 52.
            for (int shift = 24; shift >= 0; shift -= 8) {
                bytes.push_back(static_cast<uint8_t>(index->word >> shift));
            }
        }
        pipeline::PayloadBuilder builder;
        builder.WithMediaData(Buffer2Of(bytes))
            .WithMediaType(type)
            .WithMediaProtocol(pipeline::MediaProtocol::kTavrin)
            .WithSequenceNumber(index != nullptr ? index->GetSrtcpIndex() : 0)
            .WithMarker(pipeline::MediaMarker::kNone)
            .WithRtpTimeStamp(0)
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(compound->GetSenderSsrc().ssrcIdentifier));
        *payload = builder.BuildPayload();
        return true;
    }
    bool fail = false;
};

// Declines every report and leaves the message unset, so the code under test gets no reply to send
// to the origin.
class FakeSenderReportResponder : public protocol::rtcp::ISenderReportResponder {
public:
    bool TryHandleSenderReportPacketFromOrigin(
        const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>&, uint32_t,
        std::shared_ptr<protocol::rtcp::parsing::RtcpDecryptedCompoundMessage>*) override {
        return false;
    }
};

// Records what it is fed and delivers each RTP packet to the stream whose section lists its payload
// type, as a payload over the whole packet.
class FakeRtpMessageHandler : public IStreamStartingRtpMessageHandler {
public:
    bool TryAddIStream(const std::shared_ptr<protocol::sdp::SdpMedia>& streamMedia,
                       const std::shared_ptr<protocol::sdp::SdpMedia>&, const std::shared_ptr<protocol::sdp::SdpMedia>&,
                       const std::shared_ptr<protocol::rtp::IRtpMessageSourceWithFeedback>& source,
                       std::unique_ptr<disposable::IDisposable>* registration) override {
        // Refusing comes before anything is stored, so a refused stream neither receives packets
        // nor counts in removed.
        if (refuse) {
            return false;
        }
        // Releasing the registration just raises the removed counter. The stream stays in this
        // list and would still be given packets.
        streams.push_back({streamMedia, source});
        *registration = disposable::DisposableFactory().CreateAllDisposable([removed = removed]() { ++*removed; });
        return true;
    }
    void HandleRtpData(const std::shared_ptr<const memory::IBuffer>& data) override {
        const Bytes bytes = BytesOfBuffer(*data);
        {
            // The lock covers the recording alone. Publishing runs outside it, since a subscriber
            // calling Packets() on the same thread would otherwise wait for a mutex that thread
            // already holds.
            std::lock_guard<std::mutex> lock(mutex);
            packets.push_back(bytes);
        }
        const uint8_t payloadType = bytes.size() > 1 ? (bytes[1] & 0x7f) : 0;
        for (const auto& stream : streams) {
            // The first stream that lists the type takes the packet and ends the search. A packet
            // of an unlisted type is recorded but not delivered.
            if (stream.media->GetMediaLineValue()->GetFormats().GetSet().count(payloadType) != 0) {
                stream.source->PublishRtpMessage(MasterRtpPayload(bytes));
                return;
            }
        }
    }
    // Returns a copy made under the lock, so a test can inspect it while another thread goes on
    // feeding packets.
    std::vector<Bytes> Packets() {
        std::lock_guard<std::mutex> lock(mutex);
        return packets;
    }

    struct Stream {
        std::shared_ptr<protocol::sdp::SdpMedia> media;
        std::shared_ptr<protocol::rtp::IRtpMessageSourceWithFeedback> source;
    };
    std::vector<Stream> streams;
    std::mutex mutex;
    std::vector<Bytes> packets;
    bool refuse = false;
    // Registrations may be released on the dispatcher after the handler is gone.
    std::shared_ptr<std::atomic<int>> removed = std::make_shared<std::atomic<int>>(0);
};

// Records what it is fed and publishes each sender report to the origin registered under its SSRC.
class FakeRtcpMessageHandler : public IStreamStartingRtcpMessageHandler {
public:
    void Print(std::ostream* stream) const override { *stream << "FakeRtcpMessageHandler[]"; }
    void HandleRtcpData(const std::shared_ptr<const memory::IBuffer>& data) override {
        const Bytes bytes = BytesOfBuffer(*data);
        {
            std::lock_guard<std::mutex> lock(mutex);
            packets.push_back(bytes);
        }
        // Header, SSRC and sender info take 28 bytes, so the reads below stay in range. Shorter
        // packets and other packet types are just recorded.
        if (bytes.size() >= 28 && bytes[1] == 200) {
            const uint32_t ssrc = Read32(bytes, 4);
            protocol::rtcp::parsing::SenderInfo info;
            // The cast must come before the shift, as shifting a 32-bit value by 32 is undefined.
            info.ntpTimestamp = static_cast<uint64_t>(Read32(bytes, 8)) << 32 | Read32(bytes, 12);
            info.rtpTimestamp = Read32(bytes, 16);
            info.sendersPacketCount = Read32(bytes, 20);
            info.sendersOctetCount = Read32(bytes, 24);
            // There is no early exit: two origins under one SSRC both get the report, unlike in
            // the RTP handler, where the first match wins.
            for (const auto& origin : origins) {
                if (origin.first == ssrc) {
                    origin.second->PublishSenderReport(protocol::rtcp::parsing::RtcpSenderReportPacketBuilder()
                                                           .WithSenderSsrc({ssrc})
                                                           .WithSenderInfo(info)
                                                           .Build());
                }
            }
        }
    }
    bool TryAddIStream(const std::vector<protocol::sdp::SdpMediaSsrc>& ssrcs,
                       const std::shared_ptr<protocol::rtcp::IRtcpSourceOrigin>& origin,
                       const std::shared_ptr<protocol::sdp::SdpMedia>&,
                       std::unique_ptr<disposable::IDisposable>* registration) override {
        if (refuseOrigins) {
            return false;
        }
        // The first SSRC is the key, so the list must not be empty, and reports from further SSRCs
        // in it do not reach this origin.
        origins.emplace_back(ssrcs.front(), origin);
        *registration = disposable::DisposableFactory().CreateAllDisposable([removed = removed]() { ++*removed; });
        return true;
    }
    bool TryAddIStream(const std::vector<protocol::sdp::SdpMediaSsrc>& ssrcs,
                       const std::shared_ptr<protocol::rtcp::IRtcpSourceSubscription>&,
                       const std::shared_ptr<protocol::sdp::SdpMedia>&,
                       std::unique_ptr<disposable::IDisposable>* registration) override {
        // refuseOrigins has no effect here. The subscription is not kept, just its first SSRC, but
        // its release counts in the same removed total as that of an origin.
        subscriptionSsrcs.push_back(ssrcs.front());
        *registration = disposable::DisposableFactory().CreateAllDisposable([removed = removed]() { ++*removed; });
        return true;
    }
    bool FinishAddingIStreams() override {
        // The first call succeeds and later ones fail, while the count goes on, so a test can tell
        // one call from several.
        ++finished;
        return finished == 1;
    }
    std::vector<Bytes> Packets() {
        std::lock_guard<std::mutex> lock(mutex);
        return packets;
    }

    std::vector<std::pair<uint32_t, std::shared_ptr<protocol::rtcp::IRtcpSourceOrigin>>> origins;
    std::vector<uint32_t> subscriptionSsrcs;
    std::mutex mutex;
    std::vector<Bytes> packets;
    bool refuseOrigins = false;
    int finished = 0;
    // Registrations may be released on the dispatcher after the handler is gone.
    std::shared_ptr<std::atomic<int>> removed = std::make_shared<std::atomic<int>>(0);
};

// Hands out prepared handlers, so that a test can look into the ones a factory user was given.
class FakeRtpMessageHandlerFactory : public IStreamStartingRtpMessageHandlerFactory {
public:
    std::shared_ptr<IStreamStartingRtpMessageHandler> CreateStreamStartingRtpMessageHandler(
        const std::shared_ptr<protocol::sdp::Sdp>& sdp,
        const std::shared_ptr<const protocol::stun::StunConnectionCollection>&,
        const std::shared_ptr<const protocol::dtls::IDtlsContextManager>&,
        const std::shared_ptr<network::ITimerFactory>&, const std::shared_ptr<const RtpTimeSeriesBuilderFactory>&,
        const std::shared_ptr<logging::Logger>&) const override {
        // The handler is created during this call and stored right after its SDP, so sdps[i]
        // belongs to handlers[i].
        sdps.push_back(sdp);
        handlers.push_back(std::make_shared<FakeRtpMessageHandler>());
        return handlers.back();
    }
    // Mutable because the interface's create method is const, yet the double has to record its
    // calls.
    mutable std::vector<std::shared_ptr<protocol::sdp::Sdp>> sdps;
    mutable std::vector<std::shared_ptr<FakeRtpMessageHandler>> handlers;
};

class FakeRtcpMessageHandlerFactory : public IStreamStartingRtcpMessageHandlerFactory {
public:
    std::shared_ptr<IStreamStartingRtcpMessageHandler> CreateStreamStartingRtcpSourceMessageHandler(
        const std::shared_ptr<protocol::sdp::Sdp>&,
        const std::shared_ptr<const protocol::stun::StunConnectionCollection>&,
        const std::shared_ptr<const protocol::dtls::IDtlsContextManager>&,
        const std::shared_ptr<const protocol::rtcp::NtpTimeStampConverterCollection>& converterCollection,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>&,
        const std::shared_ptr<logging::Logger>&) const override {
        // Stored at the same index as its handler, so a test can check which collection was passed
        // on for it.
        converters.push_back(converterCollection);
        handlers.push_back(std::make_shared<FakeRtcpMessageHandler>());
        return handlers.back();
    }
    mutable std::vector<std::shared_ptr<const protocol::rtcp::NtpTimeStampConverterCollection>> converters;
    mutable std::vector<std::shared_ptr<FakeRtcpMessageHandler>> handlers;
};

}  // namespace doubles
}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
