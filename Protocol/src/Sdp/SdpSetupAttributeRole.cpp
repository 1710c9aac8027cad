/*
 * Holds the offer and answer rules for the setup role: one function picks the answer to an offered
 * role, the other judges an answer already given. Each role the first one picks is accepted by the
 * second.
 */
#include "Protocol/Sdp/SdpSetupAttributeRole.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace sdp {

using Role = SdpSetupAttributeRoleType;

SdpSetupAttributeRoleType SdpSetupAttributeRole::GetResponseRoleType(SdpSetupAttributeRoleType offered) {
    switch (offered) {
        case Role::kActive:
            return Role::kPassive;
        case Role::kPassive:
        // An offer of actpass leaves the choice to the answerer, which takes the active part and
        // so opens the connection.
        case Role::kActpass:
            return Role::kActive;
        case Role::kHoldconn:
            return Role::kHoldconn;
    }
    // Reached only by a value that none of the cases names.
    TAVRIN_FAIL("Invalid SdpSetupAttributeRoleType detected for getting response role type: [" << offered << "]");
    return Role::kHoldconn;
}

bool SdpSetupAttributeRole::VerifyProperRoleTypes(SdpSetupAttributeRoleType offered,
                                                  SdpSetupAttributeRoleType answered) {
    // Holdconn is accepted for each offer and actpass for none, because an answer has to settle
    // the direction.
    switch (offered) {
        case Role::kActive:
            return answered == Role::kPassive || answered == Role::kHoldconn;
        case Role::kPassive:
            return answered == Role::kActive || answered == Role::kHoldconn;
        case Role::kActpass:
            return answered == Role::kActive || answered == Role::kPassive || answered == Role::kHoldconn;
        case Role::kHoldconn:
            return answered == Role::kHoldconn;
    }
    TAVRIN_FAIL("Invalid SdpSetupAttributeRoleType detected for verifying role types: [" << offered << "]");
    return false;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
