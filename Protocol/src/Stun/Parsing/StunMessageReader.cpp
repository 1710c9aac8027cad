#include "Protocol/Stun/Parsing/StunMessageReader.h"

#include "Common/Logging/LoggingUtilities.h"
#include "Common/System/InputDropCounter.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {
namespace {

using View = memory::Buffer2View<const uint8_t*>;

system::InputDropCounter truncatedDrops("stun-truncated");
system::InputDropCounter malformedAttributeDrops("stun-malformed-attribute");
system::InputDropCounter errorWithoutCodeDrops("stun-error-without-code");

std::string Hex(const View& view) {
    return logging::LoggingUtilities::HexByteBuffer2ViewToString(view);
}

}  // namespace

StunMessageReader::StunMessageReader(const std::shared_ptr<const StunHeaderReader>& headerReader,
                                     const std::shared_ptr<StunMessageFactory>& messageFactory,
                                     const std::shared_ptr<const StunAttributeHeaderReader>& attributeHeaderReader,
                                     const std::shared_ptr<StunAttributeReaderFactory>& attributeReaderFactory,
                                     const std::shared_ptr<logging::Logger>& logger)
    : headerReader_(headerReader),
      messageFactory_(messageFactory),
      attributeHeaderReader_(attributeHeaderReader),
      attributeReaderFactory_(attributeReaderFactory),
      logger_(logger) {}

bool StunMessageReader::TryBuildMessageStructure(const View& messageBytes, const std::shared_ptr<StunHeader>& header,
                                                 std::shared_ptr<StunMessage>* message) const {
    if (messageBytes.GetSize() < StunHeader::kSize) {
        // Bytes that cannot even hold the header are no message, however the header got here.
        TAVRIN_DROP_INPUT(truncatedDrops)
            << "The size of a StunHeader [" << StunHeader::kSize << "] is bigger than the actual buffer length ["
            << messageBytes.GetSize() << "]";
        return false;
    }
    auto built = messageFactory_->CreateStunMessage(header, messageBytes);
    // The caller's view fixes where the message ends; the length field is not consulted here.
    View area = messageBytes.Slice(StunHeader::kSize, messageBytes.GetSize() - StunHeader::kSize);
    while (area.GetSize() > 0) {
        const int length = TryReadAttribute(area, built.get(), header->transactionId);
        if (length < 1) {
            return false;
        }
        const size_t taken = StunAttributeHeader::PaddedLength(static_cast<size_t>(length));
        if (area.GetSize() < taken) {
            TAVRIN_DROP_INPUT(malformedAttributeDrops)
                << "The attributeLength, after being rounded up to a multiple of four [" << taken
                << "] is longer than the actual buffer length [" << area.GetSize() << "]";
            return false;
        }
        area = area.Slice(taken, area.GetSize() - taken);
    }
    // RFC 8489, section 6.3.4: an error response names its error; one that does not is refused.
    if (header->GetMessageClass() == StunMessageClass::kErrorResponse &&
        !built->Contains(StunAttributeType::kErrorCode)) {
        TAVRIN_DROP_INPUT(errorWithoutCodeDrops) << "Stun error response [" << *header << "] carries no ERROR-CODE";
        return false;
    }
    *message = std::move(built);
    return true;
}

int StunMessageReader::TryBuildMessageStructureFromAttributes(const View& attributeBytes,
                                                              const std::shared_ptr<StunMessage>& message) const {
    return TryReadAttribute(attributeBytes, message.get(), message->GetHeader()->transactionId);
}

int StunMessageReader::TryReadAttribute(const View& attributeBytes, StunMessage* message,
                                        const StunTransactionId& transactionId) const {
    StunAttributeHeader read(0, 0);
    if (!attributeHeaderReader_->TryRead(attributeBytes, &read)) {
        TAVRIN_DROP_INPUT(malformedAttributeDrops) << "Unable to read header";
        return -1;
    }
    // The attribute readers use the header within the call only: a pointer that owns nothing will do.
    const std::shared_ptr<StunAttributeHeader> header(std::shared_ptr<StunAttributeHeader>(), &read);
    const size_t available = attributeBytes.GetSize();
    const size_t length = StunAttributeHeader::kSize + header->attributeLength;
    if (length > available) {
        TAVRIN_DROP_INPUT(malformedAttributeDrops)
            << "The attribute message length is longer than the actual buffer length [" << available
            << "], with header [" << *header << "], and buffer [" << Hex(attributeBytes) << "]";
        return -1;
    }
    // RFC 5389, section 15.4: attributes behind MESSAGE-INTEGRITY, FINGERPRINT excepted, are ignored.
    // Only their framing counts, so that FINGERPRINT can still be found behind them.
    if (message->Contains(StunAttributeType::kMessageIntegrity) &&
        header->attributeType != static_cast<uint16_t>(StunAttributeType::kFingerprint)) {
        return static_cast<int>(length);
    }
    const View value = attributeBytes.Slice(StunAttributeHeader::kSize, header->attributeLength);
    StunAttributeType type;
    const IStunAttributeReader* reader = nullptr;
    if (StunAttributeTypeCast::TryCast(header->attributeType, &type)) {
        reader = attributeReaderFactory_->CreateStunAttributeReader(type).get();
    } else {
        // RFC 5389, section 7.3: an unknown comprehension-optional attribute is ignored; an unknown
        // comprehension-required one is kept by type so the request can be answered with 420.
        reader = attributeReaderFactory_->CreateStunAttributeReader(StunAttributeType::kUnknown).get();
        if (header->attributeType < kFirstComprehensionOptionalAttributeType) {
            message->AddUnknownComprehensionRequiredAttribute(header->attributeType);
        }
    }
    if (!reader->TryReadInto(header, value, transactionId, message)) {
        TAVRIN_DROP_INPUT(malformedAttributeDrops)
            << "Unable to parse attribute with type [" << static_cast<StunAttributeType>(header->attributeType)
            << "], header [" << *header << "], and data buffer [" << Hex(value) << "]";
        return -1;
    }
    return static_cast<int>(length);
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
