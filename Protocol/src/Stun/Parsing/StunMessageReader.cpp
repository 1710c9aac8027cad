/*
 * Parses received bytes into a StunMessage, one attribute after another. TryBuildMessageStructure
 * takes a whole message whose header was read beforehand and hands it out only if every attribute
 * is framed and parsed correctly; TryBuildMessageStructureFromAttributes adds a single attribute
 * to an existing message. Both rely on TryReadAttribute, which returns the attribute's length
 * without padding, or -1. A flag carried from call to call records that MESSAGE-INTEGRITY has been
 * read, so the attributes must be read in the order they arrived.
 */
#include "Protocol/Stun/Parsing/StunMessageReader.h"

#include "Common/Logging/LoggingUtilities.h"
#include "Common/Memory/NetworkByteOrder.h"
#include "Common/System/InputDropCounter.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {
namespace {

using View = memory::Buffer2View<const uint8_t*>;

// One counter for each kind of refusal, shared by all readers in the process. The malformed one
// covers a short header, a length or padding beyond the buffer, and a value its reader refuses.
system::InputDropCounter truncatedDrops("stun-truncated");
system::InputDropCounter malformedAttributeDrops("stun-malformed-attribute");
system::InputDropCounter errorWithoutCodeDrops("stun-error-without-code");

std::string Hex(const View& view) {
    return logging::LoggingUtilities::HexByteBuffer2ViewToString(view);
}

// The view's bytes when they are in one piece, null otherwise.
const uint8_t* ContiguousBytes(const View& view) {
    return view.GetSize() > 0 && view.IsContiguous() ? view.GetFragmentIterator().GetFragmentInfo().data : nullptr;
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

// Sets *message only on success. The view must start at the message header; a message that ends
// right after its header is accepted without attributes, unless it is an error response.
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
    const size_t size = messageBytes.GetSize();
    // Looked up once for all attributes; when it is null, each header is read through the
    // attribute header reader instead.
    const uint8_t* contiguous = ContiguousBytes(messageBytes);
    bool afterIntegrity = false;
    size_t offset = StunHeader::kSize;
    while (offset < size) {
        const int length =
            TryReadAttribute(messageBytes, offset, contiguous, built.get(), header->transactionId, &afterIntegrity);
        // A successful read gives at least the size of the attribute header, so anything below 1
        // is a failure and the loop moves forward on every round.
        if (length < 1) {
            return false;
        }
        // The next attribute starts at a multiple of four: 4 bytes of header and a value of 5 give
        // a length of 9, so 12 are taken.
        const size_t taken = StunAttributeHeader::PaddedLength(static_cast<size_t>(length));
        // The padding must be present even after the last attribute: with 10 bytes left, a length
        // of 9 is refused because 12 are needed.
        if (size - offset < taken) {
            TAVRIN_DROP_INPUT(malformedAttributeDrops)
                << "The attributeLength, after being rounded up to a multiple of four [" << taken
                << "] is longer than the actual buffer length [" << size - offset << "]";
            return false;
        }
        offset += taken;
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

// Reads the one attribute at the start of attributeBytes and returns its length without padding,
// or -1. A caller that goes on to the next attribute has to round that length up to a multiple of
// four. The message must already have its header, which supplies the transaction id.
int StunMessageReader::TryBuildMessageStructureFromAttributes(const View& attributeBytes,
                                                              const std::shared_ptr<StunMessage>& message) const {
    // There is no loop here to carry the flag, so it is recovered from the attributes the message
    // already holds.
    bool afterIntegrity = message->Contains(StunAttributeType::kMessageIntegrity);
    return TryReadAttribute(attributeBytes, 0, ContiguousBytes(attributeBytes), message.get(),
                            message->GetHeader()->transactionId, &afterIntegrity);
}

// Reads the attribute at offset, which must not lie beyond the end of bytes, or the subtraction
// below wraps. The contiguous pointer must belong to the same view, or be null.
int StunMessageReader::TryReadAttribute(const View& bytes, size_t offset, const uint8_t* contiguous,
                                        StunMessage* message, const StunTransactionId& transactionId,
                                        bool* afterIntegrity) const {
    const size_t available = bytes.GetSize() - offset;
    StunAttributeHeader read(0, 0);
    bool readHeader = false;
    if (contiguous != nullptr) {
        readHeader = available >= StunAttributeHeader::kSize;
        // Only with a full header available may the four bytes be read directly, as the raw
        // pointer has no bounds check.
        if (readHeader) {
            read = StunAttributeHeader(memory::NetworkByteOrder::Read<uint16_t>(contiguous + offset),
                                       memory::NetworkByteOrder::Read<uint16_t>(contiguous + offset + 2));
        }
    } else {
        readHeader = attributeHeaderReader_->TryRead(bytes.Slice(offset, available), &read);
    }
    if (!readHeader) {
        TAVRIN_DROP_INPUT(malformedAttributeDrops) << "Unable to read header";
        return -1;
    }
    // The attribute readers use the header within the call only: a pointer that owns nothing will do.
    const std::shared_ptr<StunAttributeHeader> header(std::shared_ptr<StunAttributeHeader>(), &read);
    // Computed as size_t: a 16-bit length of 65535 gives 65539, which would wrap in 16 bits but
    // fits the int returned.
    const size_t length = StunAttributeHeader::kSize + header->attributeLength;
    if (length > available) {
        TAVRIN_DROP_INPUT(malformedAttributeDrops)
            << "The attribute message length is longer than the actual buffer length [" << available
            << "], with header [" << *header << "], and buffer [" << Hex(bytes.Slice(offset, available)) << "]";
        return -1;
    }
    // RFC 5389, section 15.4: attributes behind MESSAGE-INTEGRITY, FINGERPRINT excepted, are ignored.
    // Only their framing counts, so that FINGERPRINT can still be found behind them.
    if (*afterIntegrity && header->attributeType != static_cast<uint16_t>(StunAttributeType::kFingerprint)) {
        // Returns before the type is looked at, so a skipped attribute is neither stored nor
        // recorded as unknown. A second MESSAGE-INTEGRITY is skipped the same way.
        return static_cast<int>(length);
    }
    // The value without its padding, so the attribute's reader sees exactly the announced length.
    const View value = bytes.Slice(offset + StunAttributeHeader::kSize, header->attributeLength);
    StunAttributeType type = StunAttributeType::kUnknown;
    // This raw pointer owns nothing, so the factory has to keep its readers alive for as long as
    // they are used here.
    const IStunAttributeReader* reader = nullptr;
    if (StunAttributeTypeCast::TryCast(header->attributeType, &type)) {
        reader = attributeReaderFactory_->CreateStunAttributeReader(type).get();
    } else {
        // RFC 5389, section 7.3: an unknown comprehension-optional attribute is ignored; an unknown
        // comprehension-required one is kept by type so the request can be answered with 420.
        reader = attributeReaderFactory_->CreateStunAttributeReader(StunAttributeType::kUnknown).get();
        // Recorded before the value is read, so the type stays on the message even if the read
        // below fails.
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
    *afterIntegrity = *afterIntegrity || type == StunAttributeType::kMessageIntegrity;
    return static_cast<int>(length);
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
