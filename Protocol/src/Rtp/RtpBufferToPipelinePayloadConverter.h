#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/IPrintable.h"
#include "Pipeline/Payload.h"
#include "Protocol/Crypto/IDtlsContextRetriever.h"
#include "Protocol/Rtp/Parsing/RtpHeader.h"
#include "Rtp/MediaValueTypeAndSdpRtpMapAttribute.h"
#include "Rtp/Parsing/RtpHeaderReader.h"
#include "Rtp/Parsing/RtpMessageReader.h"
#include "Rtp/RtpMessageToPipelinePayloadConverter.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Turns a datagram classified as RTP into a pipeline payload: checks for a fixed header, parses the
// packet (splitting off the SRTP tag when the retriever is enabled), looks its payload type up in the
// caller's table and stamps RTP or SRTP with the rtpmap's protocol. Every refusal is a throttled
// warning naming the datagram's origin; nothing throws. Immutable; any thread.
class RtpBufferToPipelinePayloadConverter {
public:
    RtpBufferToPipelinePayloadConverter(const std::shared_ptr<const parsing::RtpHeaderReader>& headerReader,
                                        const std::shared_ptr<const parsing::RtpMessageReader>& messageReader,
                                        const std::shared_ptr<const RtpMessageToPipelinePayloadConverter>& converter,
                                        const std::shared_ptr<const memory::BufferFactory>& bufferFactory);

    bool TryReadRtpHeader(const std::shared_ptr<const memory::IBuffer>& buffer,
                          const std::shared_ptr<const system::IPrintable>& source,
                          std::shared_ptr<parsing::RtpHeader>* header) const;
    bool TryReadRtpHeader(const memory::Buffer2View<const uint8_t*>& view,
                          const std::shared_ptr<const system::IPrintable>& source,
                          std::shared_ptr<parsing::RtpHeader>* header) const;
    // The same into a header of the caller's; the source, which may be null, is only printed.
    bool TryReadRtpHeader(const memory::Buffer2View<const uint8_t*>& view, const system::IPrintable* source,
                          parsing::RtpHeader* header) const;

    // The header argument is not consulted: the message reader reads the header from the bytes.
    bool TryBuildMessage(const std::shared_ptr<const memory::IBuffer>& buffer,
                         const std::shared_ptr<parsing::RtpHeader>& header,
                         const PayloadTypeToMediaValueTypeAndRtpMap& payloadTypes,
                         const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
                         const std::shared_ptr<const system::IPrintable>& source,
                         std::shared_ptr<pipeline::Payload>* payload) const;
    bool TryBuildMessage(memory::Buffer2&& buffer, const std::shared_ptr<parsing::RtpHeader>& header,
                         const PayloadTypeToMediaValueTypeAndRtpMap& payloadTypes,
                         const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
                         const std::shared_ptr<const system::IPrintable>& source,
                         std::shared_ptr<pipeline::Payload>* payload) const;
    // With the header the caller read from the buffer's first bytes: the message reader does not read it again.
    bool TryBuildMessage(memory::Buffer2&& buffer, const parsing::RtpHeader& header,
                         const PayloadTypeToMediaValueTypeAndRtpMap& payloadTypes,
                         const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
                         const std::shared_ptr<const system::IPrintable>& source,
                         std::shared_ptr<pipeline::Payload>* payload) const;
    // The same with the declaration of the header's payload type, looked up by the caller; the
    // source, which may be null, is only printed.
    bool TryBuildMessage(memory::Buffer2&& buffer, const parsing::RtpHeader& header,
                         const MediaValueTypeAndSdpRtpMapAttribute& declared,
                         const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
                         const system::IPrintable* source, std::shared_ptr<pipeline::Payload>* payload) const;
    // The header check, then the build.
    bool TryBuildMessage(const std::shared_ptr<const memory::IBuffer>& buffer,
                         const PayloadTypeToMediaValueTypeAndRtpMap& payloadTypes,
                         const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
                         const std::shared_ptr<const system::IPrintable>& source,
                         std::shared_ptr<pipeline::Payload>* payload) const;
    bool TryBuildMessage(memory::Buffer2&& buffer, const PayloadTypeToMediaValueTypeAndRtpMap& payloadTypes,
                         const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
                         const std::shared_ptr<const system::IPrintable>& source,
                         std::shared_ptr<pipeline::Payload>* payload) const;

private:
    // The build with the header's declaration, null for a payload type not declared.
    bool TryBuildFramed(memory::Buffer2&& buffer, const parsing::RtpHeader& header,
                        const MediaValueTypeAndSdpRtpMapAttribute* declared,
                        const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
                        const system::IPrintable* source, std::shared_ptr<pipeline::Payload>* payload) const;
    // The same into an extension of the caller's, made only for a header that has one (null otherwise).
    bool TryBuildFramed(memory::Buffer2&& buffer, const parsing::RtpHeader& header,
                        const MediaValueTypeAndSdpRtpMapAttribute* declared,
                        const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
                        const system::IPrintable* source, parsing::RtpHeaderExtension* extension,
                        std::shared_ptr<pipeline::Payload>* payload) const;
    bool TryConvert(parsing::RtpMessage& message, const PayloadTypeToMediaValueTypeAndRtpMap& payloadTypes,
                    const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
                    const system::IPrintable* source, std::shared_ptr<pipeline::Payload>* payload) const;
    bool TryConvert(parsing::RtpMessage& message, const MediaValueTypeAndSdpRtpMapAttribute* declared,
                    const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
                    const system::IPrintable* source, std::shared_ptr<pipeline::Payload>* payload) const;
    // The declared protocol and RTP or SRTP; false, counted and logged, for a type not declared
    // with an rtpmap.
    bool TryGetMediaTypes(uint8_t payloadType, const MediaValueTypeAndSdpRtpMapAttribute* declared,
                          const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
                          const system::IPrintable* source, pipeline::MediaProtocol* mediaProtocol,
                          pipeline::MediaType* mediaType) const;

    const std::shared_ptr<const parsing::RtpHeaderReader> headerReader_;
    const std::shared_ptr<const parsing::RtpMessageReader> messageReader_;
    const std::shared_ptr<const RtpMessageToPipelinePayloadConverter> converter_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
