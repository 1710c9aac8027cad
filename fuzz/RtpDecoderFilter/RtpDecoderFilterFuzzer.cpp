// Received RTP packets reach the decoding filter of a subscribed stream as the receive road makes them:
// read by the RTP reader, turned into a payload of the whole datagram, its data made an IBuffer. The
// filter must never throw, must pass a packet of an unmapped type on untouched, and must hand on the
// bytes behind the header and extension, exactly, under the mapped protocol, or nothing when none are
// left.
//
// Input: one flag byte, then the datagram. Flag bit 0 set: the datagram goes through the reader and the
// converter. Clear: the next 9 bytes give the RTP information directly (payload type, then 32-bit
// big-endian header and extension sizes), as a stage between the reader and the filter may rewrite it.
// Bit 1 of the flag maps the even payload types only, so both branches of the map are taken.
#include "Media/RtpDecoderFilter.h"
#include "Pipeline/MediaDataBufferTypeEnsuringFilter.h"
#include "Protocol/Rtp/Parsing/RtpMessage.h"
#include "Rtp/Parsing/RtpMessageReaderFactory.h"
#include "Rtp/RtpMessageToPipelinePayloadConverter.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferFragment.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Crypto/IDtlsContextRetriever.h"

#include <boost/log/core/core.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace tavrin;
using protocol::crypto::CryptoType;
using protocol::crypto::ProtectionProfileAndCryptoKey;

class PlainRtp : public protocol::crypto::IDtlsContextRetriever {
public:
    void Print(std::ostream* stream) const override { *stream << "PlainRtp"; }
    bool IsEnabled() const override { return false; }
    bool TryGetProtectionProfilesAndCryptoKeys(CryptoType, std::vector<ProtectionProfileAndCryptoKey>*) const override {
        return false;
    }
    bool TryGetVerifiedProtectionProfileAndCryptoKey(CryptoType, ProtectionProfileAndCryptoKey*) const override {
        return false;
    }
    void SetVerifiedProtectionProfileAndCryptoKey(CryptoType, const ProtectionProfileAndCryptoKey&) override {}
};

media::RtpDecoderFilter::PayloadTypeMap Map(bool evenOnly) {
    media::RtpDecoderFilter::PayloadTypeMap map;
    for (uint32_t type = 0; type < 128; ++type) {
        if (!evenOnly || type % 2 == 0) {
            map.emplace(type, type < 64 ? pipeline::MediaProtocol::kOpus : pipeline::MediaProtocol::kVp8);
        }
    }
    return map;
}

struct Fixture {
    Fixture() { boost::log::core::get()->set_logging_enabled(false); }

    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<const pipeline::PayloadFactory> payloadFactory = std::make_shared<pipeline::PayloadFactory>();
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("Fuzz", boost::none, false);
    std::shared_ptr<const protocol::rtp::parsing::RtpMessageReader> reader =
        protocol::rtp::parsing::RtpMessageReaderFactory().CreateRtpReader();
    std::shared_ptr<const PlainRtp> plain = std::make_shared<PlainRtp>();
    protocol::rtp::RtpMessageToPipelinePayloadConverter converter{std::make_shared<environment::TimeProvider>()};
    pipeline::MediaDataBufferTypeEnsuringFilter<memory::IBuffer, pipeline::SharedPayloadFlow> toIBuffer{bufferFactory,
                                                                                                        payloadFactory};
    media::RtpDecoderFilter all{pipeline::MediaType::kAudio, Map(false), payloadFactory, logger};
    media::RtpDecoderFilter even{pipeline::MediaType::kVideo, Map(true), payloadFactory, logger};
};

uint32_t ReadUInt32(const uint8_t* data) {
    return uint32_t{data[0]} << 24 | uint32_t{data[1]} << 16 | uint32_t{data[2]} << 8 | data[3];
}

// The bytes in a block of their own, so that every read past them is caught.
memory::Buffer2 Copy(const uint8_t* data, size_t size) {
    if (size == 0) {
        return memory::Buffer2();
    }
    std::shared_ptr<uint8_t> block(new uint8_t[size], std::default_delete<uint8_t[]>());
    std::memcpy(block.get(), data, size);
    return memory::Buffer2(memory::BufferFragment(block, size, size, 0));
}

// The payload the receive road hands the filter, or null where the road drops the packet first.
std::shared_ptr<pipeline::Payload> ReadPacket(const Fixture& fixture, const uint8_t* data, size_t size) {
    std::shared_ptr<protocol::rtp::parsing::RtpMessage> message;
    if (!fixture.reader->TryBuildMessage(Copy(data, size), fixture.plain, 0, &message)) {
        return nullptr;
    }
    std::shared_ptr<pipeline::Payload> payload;
    if (!fixture.converter.TryConvertToPayload(*message, pipeline::MediaType::kRtp, pipeline::MediaProtocol::kOpus,
                                               &payload)) {
        return nullptr;
    }
    return payload;
}

std::shared_ptr<pipeline::Payload> PacketWithInfo(const Fixture& fixture, const uint8_t* data, size_t size) {
    pipeline::rtp::RtpPayloadInfo info;
    info.type = data[0] & 0x7F;
    info.headerSize = ReadUInt32(data + 1);
    info.extensionHeaderSize = ReadUInt32(data + 5);
    auto buffer = fixture.bufferFactory->CreateBuffer(size - 9, size - 9);
    if (size > 9) {
        std::memcpy(buffer->GetDirectPointer()->GetPointer(), data + 9, size - 9);
    }
    pipeline::PayloadBuilder builder;
    return builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
        .WithMediaType(pipeline::MediaType::kRtp)
        .WithMediaProtocol(pipeline::MediaProtocol::kTavrin)
        .WithSequenceNumber(4242)
        .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kRtp))
        .BuildPayload();
}

void Check(Fixture& fixture, bool evenOnly, const std::shared_ptr<pipeline::Payload>& packet) {
    // The bytes as they came, before the filter sees them.
    const auto& data = packet->GetMediaData();
    const size_t size = data->GetSize();
    std::vector<uint8_t> bytes(size);
    for (size_t index = 0; index < size; ++index) {
        bytes[index] = data->GetUInt8(index);
    }
    const auto& info = packet->GetPayloadInfo().GetRtpInfo();
    const size_t headerLength = static_cast<size_t>(info.headerSize) + info.extensionHeaderSize;
    const bool mapped = !evenOnly || info.type % 2 == 0;

    std::vector<std::shared_ptr<pipeline::Payload>> out;
    const pipeline::SharedPayloadSinkHandler sink(
        [&out](pipeline::SharedPayloadFlow payload) { out.push_back(payload); });
    (evenOnly ? fixture.even : fixture.all).ApplyFilter(packet, sink);

    if (!mapped) {
        if (out.size() != 1 || out[0] != packet) {
            std::abort();
        }
        return;
    }
    if (size <= headerLength) {
        if (!out.empty()) {
            std::abort();
        }
        return;
    }
    if (out.size() != 1) {
        std::abort();
    }
    const auto& decoded = *out[0];
    const auto expectedProtocol = info.type < 64 ? pipeline::MediaProtocol::kOpus : pipeline::MediaProtocol::kVp8;
    if (decoded.GetMediaType() != (evenOnly ? pipeline::MediaType::kVideo : pipeline::MediaType::kAudio) ||
        decoded.GetMediaProtocol() != expectedProtocol || decoded.GetSequenceNumber() != packet->GetSequenceNumber() ||
        !decoded.HasMediaDataAsIBuffer() || decoded.GetMediaData()->GetSize() != size - headerLength) {
        std::abort();
    }
    for (size_t index = 0; index < size - headerLength; ++index) {
        if (decoded.GetMediaData()->GetUInt8(index) != bytes[headerLength + index]) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    if (size < 1) {
        return 0;
    }
    const bool throughReader = (data[0] & 1) != 0;
    const bool evenOnly = (data[0] & 2) != 0;
    try {
        std::shared_ptr<pipeline::Payload> packet;
        if (throughReader) {
            packet = ReadPacket(fixture, data + 1, size - 1);
            if (packet == nullptr) {
                return 0;
            }
            // As the subscribed stream's adapter does before its decoder.
            std::vector<std::shared_ptr<pipeline::Payload>> held;
            fixture.toIBuffer.ApplyFilter(
                packet, pipeline::SharedPayloadSinkHandler(
                            [&held](pipeline::SharedPayloadFlow payload) { held.push_back(payload); }));
            if (held.size() != 1) {
                std::abort();
            }
            packet = held[0];
        } else {
            if (size < 10) {
                return 0;
            }
            packet = PacketWithInfo(fixture, data + 1, size - 1);
        }
        Check(fixture, evenOnly, packet);
    } catch (...) {
        std::abort();
    }
    return 0;
}
