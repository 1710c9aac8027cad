#include "Protocol/Stun/Parsing/StunAttributeWriterFactory.h"

#include "Stun/Parsing/StunErrorCodeAttributeWriter.h"
#include "Stun/Parsing/StunFingerprintAttributeWriter.h"
#include "Stun/Parsing/StunIceControlledAttributeWriter.h"
#include "Stun/Parsing/StunIceControllingAttributeWriter.h"
#include "Stun/Parsing/StunMessageIntegrityAttributeWriter.h"
#include "Stun/Parsing/StunNonceAttributeWriter.h"
#include "Stun/Parsing/StunPriorityAttributeWriter.h"
#include "Stun/Parsing/StunRealmAttributeWriter.h"
#include "Stun/Parsing/StunUnknownAttributeWriter.h"
#include "Stun/Parsing/StunUseCandidateAttributeWriter.h"
#include "Stun/Parsing/StunUsernameAttributeWriter.h"
#include "Stun/Parsing/StunXorMappedAddressAttributeWriter.h"
#include "Stun/Parsing/TurnDataAttributeWriter.h"
#include "Stun/Parsing/TurnDontFragmentAttributeWriter.h"
#include "Stun/Parsing/TurnLifetimeAttributeWriter.h"
#include "Stun/Parsing/TurnRequestedTransportAttributeWriter.h"
#include "Stun/Parsing/TurnXorPeerAddressAttributeWriter.h"
#include "Stun/Parsing/TurnXorRelayedAddressAttributeWriter.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

StunAttributeWriterFactory::StunAttributeWriterFactory(const std::shared_ptr<memory::BufferFactory>& bufferFactory)
    : usernameWriter_(std::make_shared<const StunUsernameAttributeWriter>()),
      messageIntegrityWriter_(std::make_shared<const StunMessageIntegrityAttributeWriter>()),
      errorCodeWriter_(std::make_shared<const StunErrorCodeAttributeWriter>()),
      nonceWriter_(std::make_shared<const StunNonceAttributeWriter>()),
      xorMappedAddressWriter_(std::make_shared<const StunXorMappedAddressAttributeWriter>()),
      priorityWriter_(std::make_shared<const StunPriorityAttributeWriter>()),
      useCandidateWriter_(std::make_shared<const StunUseCandidateAttributeWriter>()),
      fingerprintWriter_(std::make_shared<const StunFingerprintAttributeWriter>()),
      iceControlledWriter_(std::make_shared<const StunIceControlledAttributeWriter>()),
      iceControllingWriter_(std::make_shared<const StunIceControllingAttributeWriter>()),
      realmWriter_(std::make_shared<const StunRealmAttributeWriter>()),
      dataWriter_(std::make_shared<const TurnDataAttributeWriter>(bufferFactory)),
      dontFragmentWriter_(std::make_shared<const TurnDontFragmentAttributeWriter>()),
      xorPeerAddressWriter_(std::make_shared<const TurnXorPeerAddressAttributeWriter>()),
      xorRelayedAddressWriter_(std::make_shared<const TurnXorRelayedAddressAttributeWriter>()),
      lifetimeWriter_(std::make_shared<const TurnLifetimeAttributeWriter>()),
      requestedTransportWriter_(std::make_shared<const TurnRequestedTransportAttributeWriter>()),
      unknownWriter_(std::make_shared<const StunUnknownAttributeWriter>()) {}

const std::shared_ptr<const IStunAttributeWriter>& StunAttributeWriterFactory::CreateStunAttributeWriter(
    StunAttributeType type) const {
    switch (type) {
        case StunAttributeType::kUsername:
            return usernameWriter_;
        case StunAttributeType::kMessageIntegrity:
            return messageIntegrityWriter_;
        case StunAttributeType::kErrorCode:
            return errorCodeWriter_;
        case StunAttributeType::kNonce:
            return nonceWriter_;
        case StunAttributeType::kXorMappedAddress:
            return xorMappedAddressWriter_;
        case StunAttributeType::kPriority:
            return priorityWriter_;
        case StunAttributeType::kUseCandidate:
            return useCandidateWriter_;
        case StunAttributeType::kFingerprint:
            return fingerprintWriter_;
        case StunAttributeType::kIceControlled:
            return iceControlledWriter_;
        case StunAttributeType::kIceControlling:
            return iceControllingWriter_;
        case StunAttributeType::kRealm:
            return realmWriter_;
        case StunAttributeType::kData:
            return dataWriter_;
        case StunAttributeType::kDontFragment:
            return dontFragmentWriter_;
        case StunAttributeType::kXorPeerAddress:
            return xorPeerAddressWriter_;
        case StunAttributeType::kXorRelayedAddress:
            return xorRelayedAddressWriter_;
        case StunAttributeType::kLifetime:
            return lifetimeWriter_;
        case StunAttributeType::kRequestedTransport:
            return requestedTransportWriter_;
        default:
            return unknownWriter_;
    }
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
