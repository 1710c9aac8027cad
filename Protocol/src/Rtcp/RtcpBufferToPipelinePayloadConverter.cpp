/*
 * Turns received bytes into a pipeline payload in two steps: a reader parses them into an RTCP
 * message, then the converter wraps that message under a media type. The retriever's enabled state
 * selects both the reader and the media type. The IBuffer overload only makes a view and forwards
 * to the other. The payload is handed on only in the last step, so a failed read leaves it
 * untouched.
 */
#include "Rtcp/RtcpBufferToPipelinePayloadConverter.h"

#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

namespace {

// Lets a view be streamed as hex; the dump is produced only when the object is written to a
// stream. It holds a reference, so use it only within the statement that creates it.
struct HexOf {
    const memory::Buffer2View<const uint8_t*>& view;
};

std::ostream& operator<<(std::ostream& stream, const HexOf& hex) {
    parsing::RtcpParsingUtilities::PrintHex(stream, parsing::RtcpParsingUtilities::BufferOf(hex.view));
    return stream;
}

}  // namespace

RtcpBufferToPipelinePayloadConverter::RtcpBufferToPipelinePayloadConverter(
    std::shared_ptr<const parsing::RtcpEncryptedMessageReader> encryptedReader,
    std::shared_ptr<const parsing::RtcpDecryptedCompoundMessageReader> compoundReader,
    std::shared_ptr<const RtcpMessageToPipelinePayloadConverter> converter,
    std::shared_ptr<const memory::BufferFactory> bufferFactory)
    : encryptedReader_(std::move(encryptedReader)),
      compoundReader_(std::move(compoundReader)),
      converter_(std::move(converter)),
      bufferFactory_(std::move(bufferFactory)) {}

bool RtcpBufferToPipelinePayloadConverter::TryBuildMessage(
    const std::shared_ptr<const memory::IBuffer>& buffer,
    const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& retriever,
    const std::shared_ptr<const system::IPrintable>& source, std::shared_ptr<pipeline::Payload>* payload) const {
    // A named local, so the buffer stays alive while the view over it is parsed.
    const memory::Buffer2 shared = buffer->AsBuffer2(bufferFactory_, true);
    return TryBuildMessage(memory::Buffer2View<const uint8_t*>(shared), retriever, source, payload);
}

bool RtcpBufferToPipelinePayloadConverter::TryBuildMessage(
    const memory::Buffer2View<const uint8_t*>& buffer,
    const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& retriever,
    const std::shared_ptr<const system::IPrintable>& source, std::shared_ptr<pipeline::Payload>* payload) const {
    parsing::RtcpHeader header;
    parsing::RtcpSenderSsrc senderSsrc;
    // Both paths must pass this check first; input without a readable header and sender SSRC is
    // refused here without a drop message.
    if (!encryptedReader_->TryReadHeaderAndSsrc(buffer, &header, &senderSsrc)) {
        return false;
    }
    std::shared_ptr<parsing::IRtcpMessage> message;
    // Read once, so the reader chosen here and the media type given at the end agree even if the
    // state changes in between.
    const bool enabled = retriever->IsEnabled();
    if (enabled) {
        protocol::crypto::ProtectionProfileAndCryptoKey verified;
        // The order matters: the profile is tested for null before it is dereferenced. Only the
        // profile goes to the reader, not the key, so this step frames the message and leaves it
        // encrypted.
        if (!retriever->TryGetVerifiedProtectionProfileAndCryptoKey(protocol::crypto::CryptoType::Remote, &verified) ||
            verified.protectionProfile == nullptr ||
            !encryptedReader_->TryBuildMessage(buffer, *verified.protectionProfile, 0, &message)) {
            TAVRIN_DROP_DETAIL() << "Unable to read Encrypted Rtcp Message from [" << *source
                                 << "]. Potentially this isn't a rtcp message: " << HexOf{buffer};
            return false;
        }
    } else {
        // The reader fills a pointer to the concrete type, which can't stand in for a pointer to
        // the interface pointer, hence the extra local and the move below.
        std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> compound;
        if (!compoundReader_->TryBuildMessage(buffer, 0, &compound)) {
            TAVRIN_DROP_DETAIL() << "Unable to read Decrypted Rtcp Message from [" << *source
                                 << "]. Potentially this isn't a rtcp message: " << HexOf{buffer};
            return false;
        }
        message = std::move(compound);
    }
    return converter_->TryConvertToPayload(message, enabled ? pipeline::MediaType::kSrtcp : pipeline::MediaType::kRtcp,
                                           payload);
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
