#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Protocol/Stun/Parsing/IStunAttributeWriter.h"
#include "Protocol/Stun/Parsing/StunAttributeType.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// One shared writer per attribute type, made once: every type without a writer of its own gets the
// unknown-attribute writer, which writes the raw value back.
class StunAttributeWriterFactory {
public:
    explicit StunAttributeWriterFactory(const std::shared_ptr<memory::BufferFactory>& bufferFactory);

    // The factory's own writer: a reference, so that writing an attribute costs no count of references.
    const std::shared_ptr<const IStunAttributeWriter>& CreateStunAttributeWriter(StunAttributeType type) const;

private:
    std::shared_ptr<const IStunAttributeWriter> usernameWriter_;
    std::shared_ptr<const IStunAttributeWriter> messageIntegrityWriter_;
    std::shared_ptr<const IStunAttributeWriter> errorCodeWriter_;
    std::shared_ptr<const IStunAttributeWriter> nonceWriter_;
    std::shared_ptr<const IStunAttributeWriter> xorMappedAddressWriter_;
    std::shared_ptr<const IStunAttributeWriter> priorityWriter_;
    std::shared_ptr<const IStunAttributeWriter> useCandidateWriter_;
    std::shared_ptr<const IStunAttributeWriter> fingerprintWriter_;
    std::shared_ptr<const IStunAttributeWriter> iceControlledWriter_;
    std::shared_ptr<const IStunAttributeWriter> iceControllingWriter_;
    std::shared_ptr<const IStunAttributeWriter> realmWriter_;
    std::shared_ptr<const IStunAttributeWriter> dataWriter_;
    std::shared_ptr<const IStunAttributeWriter> dontFragmentWriter_;
    std::shared_ptr<const IStunAttributeWriter> xorPeerAddressWriter_;
    std::shared_ptr<const IStunAttributeWriter> xorRelayedAddressWriter_;
    std::shared_ptr<const IStunAttributeWriter> lifetimeWriter_;
    std::shared_ptr<const IStunAttributeWriter> requestedTransportWriter_;
    std::shared_ptr<const IStunAttributeWriter> unknownWriter_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
