#include "Dtls/Parsing/DtlsHandshakeContentReader.h"

#include "Common/Memory/BufferUtilities.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Dtls/Parsing/DtlsHandshakeContent.h"
#include "Dtls/Parsing/DtlsHandshakeFragmentContent.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {
namespace {

constexpr size_t kLengthOffset = 1;
constexpr size_t kMessageSequenceOffset = 4;
constexpr size_t kFragmentOffsetOffset = 6;
constexpr size_t kFragmentLengthOffset = 9;

}  // namespace

bool DtlsHandshakeContentReader::TryParse(const std::shared_ptr<DtlsMessageHeader>& /*header*/,
                                          const memory::Buffer2View<const uint8_t*>& body,
                                          std::shared_ptr<IDtlsContent>* content) const {
    if (body.GetSize() < DtlsHandshakeHeader::kSize) {
        TAVRIN_DROP_DETAIL() << "Buffer size [" << body.GetSize()
                             << "] is not big enough to contain size of "
                                "DtlsHandshakeContentReader header ["
                             << DtlsHandshakeHeader::kSize << "]";
        return false;
    }
    DtlsHandshakeHeader handshakeHeader;
    memory::BufferUtilities::GetUnsignedValue(body, kLengthOffset, 3, &handshakeHeader.length);
    memory::BufferUtilities::GetUnsignedValue(body, kFragmentLengthOffset, 3, &handshakeHeader.fragmentLength);
    memory::BufferUtilities::GetUnsignedValue(body, kFragmentOffsetOffset, 3, &handshakeHeader.fragmentOffset);
    memory::BufferUtilities::GetUnsignedValue(body, kMessageSequenceOffset, 2, &handshakeHeader.messageSequence);
    uint8_t messageType = 0;
    memory::BufferUtilities::GetUnsignedValue(body, 0, 1, &messageType);
    handshakeHeader.messageType = static_cast<DtlsHandshakeMessageType>(messageType);

    const memory::Buffer2View<const uint8_t*> rest =
        body.Slice(DtlsHandshakeHeader::kSize, body.GetSize() - DtlsHandshakeHeader::kSize);
    const uint32_t length = handshakeHeader.length;
    const uint32_t fragmentOffset = handshakeHeader.fragmentOffset;
    const uint32_t fragmentLength = handshakeHeader.fragmentLength;
    // 24-bit values: their sum cannot wrap a 32-bit count.
    if (fragmentOffset + fragmentLength > length || fragmentLength > rest.GetSize()) {
        TAVRIN_DROP_DETAIL() << "Dtls Message fragmentLength [" << fragmentLength << "] + fragmentOffset ["
                             << fragmentOffset << "] needs to be less than or equal to length [" << length
                             << "] and fragmentLength [" << fragmentLength
                             << "] needs to be less than or equal to remaining buffer size[" << rest.GetSize() << "]";
        return false;
    }
    if (length != fragmentLength) {
        *content = std::make_shared<DtlsHandshakeFragmentContent>(handshakeHeader,
                                                                  memory::Buffer2(rest.Slice(0, fragmentLength)));
        return true;
    }
    const auto bodyReader = handshakeTypeReaderFactory_->CreateHandshakeTypeReader(handshakeHeader.messageType);
    if (!bodyReader) {
        TAVRIN_DROP_DETAIL() << "Unable to create a Dtls reader for this handshake having message type ["
                             << handshakeHeader.messageType << "].";
        return false;
    }
    if (!bodyReader->TryParse(rest)) {
        TAVRIN_DROP_DETAIL() << "Unable to parse handshake type";
        return false;
    }
    *content = std::make_shared<DtlsHandshakeContent>(handshakeHeader, bodyReader);
    return true;
}

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
