#pragma once

#include "Protocol/Stun/Parsing/IStunAttributeReader.h"
#include "Protocol/Stun/Parsing/StunAttributeHeaderReader.h"
#include "Protocol/Stun/Parsing/StunAttributeType.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// One shared reader per attribute type, made once: every type without a reader of its own gets the
// unknown-attribute reader, which keeps the raw value.
class StunAttributeReaderFactory {
public:
    StunAttributeReaderFactory();

    // The factory's own reader: a reference, so that reading an attribute costs no count of references.
    const std::shared_ptr<const IStunAttributeReader>& CreateStunAttributeReader(StunAttributeType type) const;

    const std::shared_ptr<const StunAttributeHeaderReader>& GetAttributeHeaderReader() const {
        return attributeHeaderReader_;
    }

private:
    std::shared_ptr<const StunAttributeHeaderReader> attributeHeaderReader_;
    std::shared_ptr<const IStunAttributeReader> usernameReader_;
    std::shared_ptr<const IStunAttributeReader> messageIntegrityReader_;
    std::shared_ptr<const IStunAttributeReader> errorCodeReader_;
    std::shared_ptr<const IStunAttributeReader> nonceReader_;
    std::shared_ptr<const IStunAttributeReader> xorMappedAddressReader_;
    std::shared_ptr<const IStunAttributeReader> priorityReader_;
    std::shared_ptr<const IStunAttributeReader> useCandidateReader_;
    std::shared_ptr<const IStunAttributeReader> fingerprintReader_;
    std::shared_ptr<const IStunAttributeReader> iceControlledReader_;
    std::shared_ptr<const IStunAttributeReader> iceControllingReader_;
    std::shared_ptr<const IStunAttributeReader> realmReader_;
    std::shared_ptr<const IStunAttributeReader> dataReader_;
    std::shared_ptr<const IStunAttributeReader> dontFragmentReader_;
    std::shared_ptr<const IStunAttributeReader> xorPeerAddressReader_;
    std::shared_ptr<const IStunAttributeReader> xorRelayedAddressReader_;
    std::shared_ptr<const IStunAttributeReader> lifetimeReader_;
    std::shared_ptr<const IStunAttributeReader> requestedTransportReader_;
    std::shared_ptr<const IStunAttributeReader> unknownReader_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
