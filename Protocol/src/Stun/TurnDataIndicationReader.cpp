#include "Stun/TurnDataIndicationReader.h"

#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/NetworkByteOrder.h"
#include "Protocol/Stun/Parsing/StunAttributeType.h"
#include "Protocol/Stun/Parsing/StunHeader.h"
#include "Protocol/Stun/Parsing/StunMessageClass.h"
#include "Protocol/Stun/Parsing/StunMessageMethod.h"
#include "Stun/Parsing/StunXorAddressCodec.h"

#include <algorithm>

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

using View = memory::Buffer2View<const uint8_t*>;

constexpr size_t kAttributeHeaderSize = 4;

// Whether an address value starts with a family the codec knows; the full reader reports the others.
bool IsKnownFamily(const View& value) {
    if (value.GetSize() < 2) {
        return false;
    }
    uint8_t raw[2];
    memory::Buffer2ViewAccessor::ReadBytes(value, raw, 0, sizeof(raw));
    const auto family = memory::NetworkByteOrder::Read<uint16_t>(raw);
    return family == static_cast<uint16_t>(parsing::StunMappedAddressFamilyType::kIpV4) ||
           family == static_cast<uint16_t>(parsing::StunMappedAddressFamilyType::kIpV6);
}

}  // namespace

bool TurnDataIndicationReader::TryRead(const memory::Buffer2& datagram, parsing::StunMappedAddress* peer,
                                       memory::Buffer2* data) {
    const View whole(datagram);
    const size_t size = whole.GetSize();
    if (size < parsing::StunHeader::kSize) {
        return false;
    }
    uint8_t header[parsing::StunHeader::kSize];
    memory::Buffer2ViewAccessor::ReadBytes(whole, header, 0, sizeof(header));
    static const uint16_t kDataIndication = parsing::StunHeader::GenerateStunMessageType(
        parsing::StunMessageClass::kIndication, parsing::StunMessageMethod::kData);
    if (memory::NetworkByteOrder::Read<uint16_t>(header) != kDataIndication ||
        memory::NetworkByteOrder::Read<uint16_t>(header + 2) != size - parsing::StunHeader::kSize ||
        memory::NetworkByteOrder::Read<uint32_t>(header + 4) != parsing::StunHeader::kMagicCookie) {
        return false;
    }
    parsing::StunTransactionId transactionId;
    std::copy(header + 8, header + parsing::StunHeader::kSize, transactionId.begin());

    bool peerFound = false;
    parsing::StunMappedAddress peerAddress;
    View dataValue;
    bool dataFound = false;
    size_t offset = parsing::StunHeader::kSize;
    while (offset < size) {
        if (size - offset < kAttributeHeaderSize) {
            return false;
        }
        uint8_t attributeHeader[kAttributeHeaderSize];
        memory::Buffer2ViewAccessor::ReadBytes(whole, attributeHeader, offset, sizeof(attributeHeader));
        const auto type = memory::NetworkByteOrder::Read<uint16_t>(attributeHeader);
        const size_t length = memory::NetworkByteOrder::Read<uint16_t>(attributeHeader + 2);
        const size_t padded = (length + 3) & ~size_t{3};
        offset += kAttributeHeaderSize;
        if (size - offset < padded) {
            return false;
        }
        const View value = whole.Slice(offset, length);
        if (type == static_cast<uint16_t>(parsing::StunAttributeType::kXorPeerAddress) && !peerFound) {
            if (!IsKnownFamily(value) || !parsing::StunXorAddressCodec::TryRead(value, transactionId, &peerAddress)) {
                return false;
            }
            peerFound = true;
        } else if (type == static_cast<uint16_t>(parsing::StunAttributeType::kData) && !dataFound) {
            dataValue = value;
            dataFound = true;
        } else if (type == static_cast<uint16_t>(parsing::StunAttributeType::kFingerprint)) {
            // As the full reader takes it: 4 bytes, not verified for Data indications.
            if (length != sizeof(uint32_t)) {
                return false;
            }
        } else if (type != static_cast<uint16_t>(parsing::StunAttributeType::kSoftware)) {
            return false;
        }
        offset += padded;
    }
    if (!peerFound || !dataFound) {
        return false;
    }
    *peer = peerAddress;
    *data = memory::Buffer2(dataValue);
    return true;
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
