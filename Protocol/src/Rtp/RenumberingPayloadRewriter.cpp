/*
 * Reads and replaces the origin sequence number in an RTP header extension, and reads and
 * generates FEC payloads. The extension that TryReadOriginSequenceNumber returns is what
 * TryRewriteOriginSequenceNumber takes back with the new number; a message from TryReadFecMessage
 * can likewise go into TryGenerateFecPayload. The methods are const and share only the helpers
 * made in the constructor, so nothing is remembered from one packet to the next.
 */
#include "Protocol/Rtp/RenumberingPayloadRewriter.h"

#include "Common/Memory/Buffer2View.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionMap.h"
#include "Protocol/Sdp/HeaderExtensionElementDataType.h"
#include "Rtp/Fec/FecHeaderReader.h"
#include "Rtp/Fec/FecMessageReader.h"
#include "Rtp/Fec/FecPayloadGenerator.h"
#include "Rtp/Parsing/ExtendedPayloadBuilderFactory.h"
#include "Rtp/Parsing/RtpHeaderExtensionBuilder.h"
#include "Rtp/Parsing/RtpHeaderExtensionReader.h"
#include "Rtp/Parsing/RtpHeaderExtensionReaderFactory.h"
#include "Rtp/Parsing/RtpHeaderExtensionWriter.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

// The element is looked up by the enum's own number, without asking extensionMap_.
constexpr uint8_t kOriginSequenceNumberId = static_cast<uint8_t>(sdp::HeaderExtensionElementDataType::kOriSeq);
// In bytes: the number fills a whole uint64_t.
constexpr uint8_t kOriginSequenceNumberLength = 8;

}  // namespace

// The extension reader is built from extensionMap_, so that member must be declared before the
// reader in the class: members are initialized in declaration order. The rewriting method uses the
// same map, which keeps reading and writing in agreement.
RenumberingPayloadRewriter::RenumberingPayloadRewriter(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory)
    : extensionMap_(parsing::RtpHeaderExtensionMap::CreateDefault()),
      headerExtensionReader_(std::make_shared<parsing::RtpHeaderExtensionReader>(
          parsing::RtpHeaderExtensionReaderFactory(extensionMap_).GetHeaderExtensionReader())),
      extendedPayloadBuilderFactory_(
          std::make_shared<parsing::ExtendedPayloadBuilderFactory>(bufferFactory, parsing::RtpHeaderExtensionWriter())),
      fecMessageReader_(std::make_shared<fec::FecMessageReader>(std::make_shared<fec::FecHeaderReader>())),
      fecPayloadGenerator_(std::make_shared<fec::FecPayloadGenerator>(bufferFactory)) {}

RenumberingPayloadRewriter::~RenumberingPayloadRewriter() = default;

// Both outputs are written only on success. A payload without an extension, an unreadable
// extension and a missing or unfit element all give false.
bool RenumberingPayloadRewriter::TryReadOriginSequenceNumber(const pipeline::Payload& payload,
                                                             uint64_t* originSequenceNumber,
                                                             parsing::RtpHeaderExtension* extension) const {
    const uint32_t size = payload.GetPayloadInfo().GetRtpInfo().extensionHeaderSize;
    if (size == 0) {
        return false;
    }
    // Read into a local, so that a failure further down leaves the caller's extension as it was.
    parsing::RtpHeaderExtension read;
    if (!headerExtensionReader_->TryRead(memory::Buffer2View<const uint8_t*>(payload.GetBuffer2()), size, nullptr,
                                         &read)) {
        return false;
    }
    const parsing::RtpHeaderExtensionElement* element = read.elements.Find(kOriginSequenceNumberId);
    // The length must match exactly: an element of 4 bytes is refused even if it has a value.
    if (element == nullptr || !element->hasValue || element->length != kOriginSequenceNumberLength) {
        return false;
    }
    *originSequenceNumber = element->value;
    *extension = std::move(read);
    return true;
}

// The extension is moved into the builder before anything can fail, so the caller must not reuse
// it after false either.
bool RenumberingPayloadRewriter::TryRewriteOriginSequenceNumber(const std::shared_ptr<pipeline::Payload>& payload,
                                                                parsing::RtpHeaderExtension&& extension,
                                                                uint64_t originSequenceNumber,
                                                                std::shared_ptr<pipeline::Payload>* rewritten) const {
    parsing::RtpHeaderExtensionBuilder builder(extensionMap_);
    builder.WithHeaderExtension(std::move(extension));
    parsing::RtpHeaderExtension built;
    // The header extension is built only if the builder accepted the new number; on failure of
    // either step *rewritten is not touched.
    if (!builder.WithElement(sdp::HeaderExtensionElementDataType::kOriSeq, originSequenceNumber) ||
        !builder.TryBuildHeaderExtension(&built)) {
        return false;
    }
    return extendedPayloadBuilderFactory_->CreateExtendedPayloadBuilder()
        .WithPayload(payload)
        .WithHeaderExtension(built)
        .TryBuildPayload(rewritten);
}

bool RenumberingPayloadRewriter::TryReadFecMessage(const pipeline::Payload& payload, fec::FecMessage* message) const {
    return fecMessageReader_->TryRead(payload, message);
}

// The message is given away with the call, so a caller that still needs it must keep its own copy.
bool RenumberingPayloadRewriter::TryGenerateFecPayload(uint8_t redPayloadType, uint8_t fecPayloadType,
                                                       fec::FecMessage&& message, uint64_t sequenceNumber,
                                                       const std::shared_ptr<pipeline::Payload>& referencePayload,
                                                       std::shared_ptr<pipeline::Payload>* fecPayload) const {
    return fecPayloadGenerator_->TryGenerateFecPayload(redPayloadType, fecPayloadType, std::move(message),
                                                       sequenceNumber, referencePayload, fecPayload);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
