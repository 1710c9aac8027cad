/*
 * Checks how an offered setup role is paired with its answer, once as the role to reply with and
 * once as a yes or no on a given pair. The two functions are first held against each other, then
 * the check gets pairs of its own, and last both get offered numbers that they reject by throwing.
 */
#include "Protocol/Sdp/SdpSetupAttributeRole.h"

#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace {

using Role = SdpSetupAttributeRoleType;

TEST(SdpSetupAttributeRoleTest, EveryResponseIsAnAcceptedAnswer) {
    const struct {
        Role offered;
        Role response;
    } responses[] = {
        {Role::kActive, Role::kPassive},
        {Role::kPassive, Role::kActive},
        {Role::kActpass, Role::kActive},
        {Role::kHoldconn, Role::kHoldconn},
    };
    for (const auto& row : responses) {
        EXPECT_EQ(SdpSetupAttributeRole::GetResponseRoleType(row.offered), row.response);
        // The reply chosen for an offer must pass the check too, so changing one function without
        // the other fails here.
        EXPECT_TRUE(SdpSetupAttributeRole::VerifyProperRoleTypes(row.offered, row.response));
    }
}

TEST(SdpSetupAttributeRoleTest, AnswersThatDoNotPairAreRefused) {
    const struct {
        Role offered;
        Role answered;
        bool accepted;
    } pairs[] = {
        {Role::kActpass, Role::kActpass, false}, {Role::kActive, Role::kActive, false},
        {Role::kPassive, Role::kPassive, false}, {Role::kHoldconn, Role::kActive, false},
        {Role::kActive, Role::kActpass, false},  {Role::kActive, Role::kHoldconn, true},
        {Role::kActpass, Role::kPassive, true},  {Role::kPassive, static_cast<Role>(200), false},
    };
    // The check is wider than the reply: holdconn may answer active, and passive may answer
    // actpass, although the reply function picks other roles. An unknown number in the answer,
    // 200, gives false instead of throwing.
    for (const auto& row : pairs) {
        EXPECT_EQ(SdpSetupAttributeRole::VerifyProperRoleTypes(row.offered, row.answered), row.accepted);
    }
}

TEST(SdpSetupAttributeRoleTest, AnOfferedNumberOutsideTheRolesFailsTheCheck) {
    try {
        SdpSetupAttributeRole::GetResponseRoleType(static_cast<Role>(4));
        // Without this, a call that simply returned would let the test pass.
        FAIL() << "no exception";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what())
                      .find("Invalid SdpSetupAttributeRoleType detected for getting response role type: [[Unknown "
                            "tavrin::protocol::sdp::SdpSetupAttributeRoleType=4]]"),
                  std::string::npos);
    }
    EXPECT_THROW(SdpSetupAttributeRole::VerifyProperRoleTypes(static_cast<Role>(7), Role::kActive),
                 system::TavrinException);
}

}  // namespace
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
