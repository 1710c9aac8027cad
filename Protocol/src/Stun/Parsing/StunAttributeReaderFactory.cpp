#include "Protocol/Stun/Parsing/StunAttributeReaderFactory.h"

#include "Stun/Parsing/StunErrorCodeAttributeReader.h"
#include "Stun/Parsing/StunFingerprintAttributeReader.h"
#include "Stun/Parsing/StunIceControlledAttributeReader.h"
#include "Stun/Parsing/StunIceControllingAttributeReader.h"
#include "Stun/Parsing/StunMessageIntegrityAttributeReader.h"
#include "Stun/Parsing/StunNonceAttributeReader.h"
#include "Stun/Parsing/StunPriorityAttributeReader.h"
#include "Stun/Parsing/StunRealmAttributeReader.h"
#include "Stun/Parsing/StunUnknownAttributeReader.h"
#include "Stun/Parsing/StunUseCandidateAttributeReader.h"
#include "Stun/Parsing/StunUsernameAttributeReader.h"
#include "Stun/Parsing/StunXorMappedAddressAttributeReader.h"
#include "Stun/Parsing/TurnDataAttributeReader.h"
#include "Stun/Parsing/TurnDontFragmentAttributeReader.h"
#include "Stun/Parsing/TurnLifetimeAttributeReader.h"
#include "Stun/Parsing/TurnRequestedTransportAttributeReader.h"
#include "Stun/Parsing/TurnXorPeerAddressAttributeReader.h"
#include "Stun/Parsing/TurnXorRelayedAddressAttributeReader.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

StunAttributeReaderFactory::StunAttributeReaderFactory()
    : attributeHeaderReader_(std::make_shared<const StunAttributeHeaderReader>()),
      usernameReader_(std::make_shared<const StunUsernameAttributeReader>()),
      messageIntegrityReader_(std::make_shared<const StunMessageIntegrityAttributeReader>()),
      errorCodeReader_(std::make_shared<const StunErrorCodeAttributeReader>()),
      nonceReader_(std::make_shared<const StunNonceAttributeReader>()),
      xorMappedAddressReader_(std::make_shared<const StunXorMappedAddressAttributeReader>()),
      priorityReader_(std::make_shared<const StunPriorityAttributeReader>()),
      useCandidateReader_(std::make_shared<const StunUseCandidateAttributeReader>()),
      fingerprintReader_(std::make_shared<const StunFingerprintAttributeReader>()),
      iceControlledReader_(std::make_shared<const StunIceControlledAttributeReader>()),
      iceControllingReader_(std::make_shared<const StunIceControllingAttributeReader>()),
      realmReader_(std::make_shared<const StunRealmAttributeReader>()),
      dataReader_(std::make_shared<const TurnDataAttributeReader>()),
      dontFragmentReader_(std::make_shared<const TurnDontFragmentAttributeReader>()),
      xorPeerAddressReader_(std::make_shared<const TurnXorPeerAddressAttributeReader>()),
      xorRelayedAddressReader_(std::make_shared<const TurnXorRelayedAddressAttributeReader>()),
      lifetimeReader_(std::make_shared<const TurnLifetimeAttributeReader>()),
      requestedTransportReader_(std::make_shared<const TurnRequestedTransportAttributeReader>()),
      unknownReader_(std::make_shared<const StunUnknownAttributeReader>()) {}

const std::shared_ptr<const IStunAttributeReader>& StunAttributeReaderFactory::CreateStunAttributeReader(
    StunAttributeType type) const {
    switch (type) {
        case StunAttributeType::kUsername:
            return usernameReader_;
        case StunAttributeType::kMessageIntegrity:
            return messageIntegrityReader_;
        case StunAttributeType::kErrorCode:
            return errorCodeReader_;
        case StunAttributeType::kNonce:
            return nonceReader_;
        case StunAttributeType::kXorMappedAddress:
            return xorMappedAddressReader_;
        case StunAttributeType::kPriority:
            return priorityReader_;
        case StunAttributeType::kUseCandidate:
            return useCandidateReader_;
        case StunAttributeType::kFingerprint:
            return fingerprintReader_;
        case StunAttributeType::kIceControlled:
            return iceControlledReader_;
        case StunAttributeType::kIceControlling:
            return iceControllingReader_;
        case StunAttributeType::kRealm:
            return realmReader_;
        case StunAttributeType::kData:
            return dataReader_;
        case StunAttributeType::kDontFragment:
            return dontFragmentReader_;
        case StunAttributeType::kXorPeerAddress:
            return xorPeerAddressReader_;
        case StunAttributeType::kXorRelayedAddress:
            return xorRelayedAddressReader_;
        case StunAttributeType::kLifetime:
            return lifetimeReader_;
        case StunAttributeType::kRequestedTransport:
            return requestedTransportReader_;
        default:
            return unknownReader_;
    }
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
