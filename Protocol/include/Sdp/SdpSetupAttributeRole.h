#pragma once

#include "Protocol/Sdp/SdpSetupAttributeRoleType.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The DTLS roles of an offer and its answer (RFC 5763, RFC 4145).
class SdpSetupAttributeRole {
public:
    // The role this side answers to an offered role: active to actpass and passive, passive to
    // active, holdconn to holdconn. Fails the check for a number outside the enumeration.
    static SdpSetupAttributeRoleType GetResponseRoleType(SdpSetupAttributeRoleType offered);

    // Whether the answered role may answer the offered one; actpass is never an answer. Fails the
    // check for an offered number outside the enumeration; any other answered number is refused.
    static bool VerifyProperRoleTypes(SdpSetupAttributeRoleType offered, SdpSetupAttributeRoleType answered);
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
