#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtp/Fec/FecMessage.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtension.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {
class FecMessageReader;
class FecPayloadGenerator;
}  // namespace fec
namespace parsing {
class ExtendedPayloadBuilderFactory;
class RtpHeaderExtensionMap;
class RtpHeaderExtensionReader;
}  // namespace parsing

// The numbers that an RTP payload carries inside its bytes, for a forwarder that gives payloads a
// numbering of their own: the "ori-seq" header-extension element (id 7 in the system's own
// descriptions) and the FEC header of ULPFEC carried in RED. Thread-safe; built once and shared.
class RenumberingPayloadRewriter {
public:
    explicit RenumberingPayloadRewriter(const std::shared_ptr<const memory::BufferFactory>& bufferFactory);
    ~RenumberingPayloadRewriter();

    // The value of the first element with id 7 holding 8 bytes, with the block as read (its elements
    // kept for the rewrite). False, both untouched, when the payload has no such element or its block
    // cannot be read.
    bool TryReadOriginSequenceNumber(const pipeline::Payload& payload, uint64_t* originSequenceNumber,
                                     parsing::RtpHeaderExtension* extension) const;
    // The payload rebuilt with the block read by TryReadOriginSequenceNumber, element 7 set to the
    // value in place (the other elements, their order and the block's form kept). False, *rewritten
    // untouched, when the block or the payload cannot be built.
    bool TryRewriteOriginSequenceNumber(const std::shared_ptr<pipeline::Payload>& payload,
                                        parsing::RtpHeaderExtension&& extension, uint64_t originSequenceNumber,
                                        std::shared_ptr<pipeline::Payload>* rewritten) const;

    // The FEC message of a ULPFEC-in-RED payload, sharing its bytes; the rollover base is widened
    // from the payload's sequence number.
    bool TryReadFecMessage(const pipeline::Payload& payload, fec::FecMessage* message) const;
    // A RED payload of the sequence number carrying the message, built from the reference payload.
    bool TryGenerateFecPayload(uint8_t redPayloadType, uint8_t fecPayloadType, fec::FecMessage&& message,
                               uint64_t sequenceNumber, const std::shared_ptr<pipeline::Payload>& referencePayload,
                               std::shared_ptr<pipeline::Payload>* fecPayload) const;

private:
    const std::shared_ptr<const parsing::RtpHeaderExtensionMap> extensionMap_;
    const std::shared_ptr<const parsing::RtpHeaderExtensionReader> headerExtensionReader_;
    const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory> extendedPayloadBuilderFactory_;
    const std::shared_ptr<const fec::FecMessageReader> fecMessageReader_;
    const std::shared_ptr<const fec::FecPayloadGenerator> fecPayloadGenerator_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
