#pragma once

#include "Common/System/CheckedEnumTryCastImpl.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// The error codes the ICE and TURN code react to by name (class x 100 + number). An ERROR-CODE
// attribute may carry any other code of the RFC 5389 range as well; callers convert with
// StunErrorCodeTypeCast and treat a code it refuses as a generic failure of its class.
enum class StunErrorCodeType : uint16_t {
    kTryAlternate = 300,
    kBadRequest = 400,
    kUnauthorized = 401,
    kForbidden = 403,
    kUnknownAttribute = 420,
    kAllocationMismatch = 437,
    kStaleNonce = 438,
    kAddressFamilyNotSupported = 440,
    kWrongCredentials = 441,
    kUnsupportedTransportProtocol = 442,
    kPeerAddressFamilyMismatch = 443,
    kConnectionAlreadyExists = 446,
    kConnectionTimeoutOrFailure = 447,
    kCode457 = 457,
    kAllocationQuotaReached = 486,
    kRoleConflict = 487,
    kServerError = 500,
    kInsufficientCapacity = 508,
};

using StunErrorCodeTypeCast = system::CheckedEnumTryCastImpl<
    StunErrorCodeType, uint16_t, StunErrorCodeType::kTryAlternate, StunErrorCodeType::kBadRequest,
    StunErrorCodeType::kUnauthorized, StunErrorCodeType::kForbidden, StunErrorCodeType::kUnknownAttribute,
    StunErrorCodeType::kAllocationMismatch, StunErrorCodeType::kStaleNonce,
    StunErrorCodeType::kAddressFamilyNotSupported, StunErrorCodeType::kWrongCredentials,
    StunErrorCodeType::kUnsupportedTransportProtocol, StunErrorCodeType::kPeerAddressFamilyMismatch,
    StunErrorCodeType::kConnectionAlreadyExists, StunErrorCodeType::kConnectionTimeoutOrFailure,
    StunErrorCodeType::kCode457, StunErrorCodeType::kAllocationQuotaReached, StunErrorCodeType::kRoleConflict,
    StunErrorCodeType::kServerError, StunErrorCodeType::kInsufficientCapacity>;

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
