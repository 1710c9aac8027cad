// What building and validating an ICE connectivity check costs in heap allocations, counted (never
// timed): a regression that allocates per attribute again fails here.
#include "CommonTest/CountingOperatorNew.h"
#include "Protocol/Stun/Parsing/StunIceControllingAttribute.h"
#include "Protocol/Stun/Parsing/StunPriorityAttribute.h"
#include "Protocol/Stun/Parsing/StunUseCandidateAttribute.h"
#include "Protocol/Stun/Parsing/StunUsernameAttribute.h"
#include "ProtocolTest/Stun/Rfc5769Vectors.h"
#include "ProtocolTest/Stun/StunCodec.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace stun {
namespace test {
namespace {

using tavrin::test::CountedAllocations;

// The message and the buffer written: the attributes, the header and the short texts live in the message.
constexpr uint64_t kMostBuildAllocations = 2;
// The header read and the message: its attributes are made in the message, its bytes shared with the buffer.
constexpr uint64_t kMostValidateAllocations = 2;

TEST(StunAllocationTest, AConnectivityCheckBuildsWithinItsAllocationBudget) {
    StunCodec codec;
    const std::string username = "Xk3dQ9pLm2Rt7vWz:Yb4eN8sJ";
    const std::string password = "aB3dE5gH7jK9mN1pQ3sT5v";
    const auto build = [&] {
        auto message = codec.messageFactory->CreateStunMessage(parsing::StunMessageClass::kRequest,
                                                               parsing::StunMessageMethod::kBinding);
        message->EmplaceAttribute<parsing::StunUsernameAttribute>(username);
        message->EmplaceAttribute<parsing::StunPriorityAttribute>(1853693695);
        message->EmplaceAttribute<parsing::StunIceControllingAttribute>(0x0102030405060708);
        message->EmplaceAttribute<parsing::StunUseCandidateAttribute>();
        message->SetPassword(password);
        memory::Buffer2 output;
        return codec.writer->AddToBuffer(true, message, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}, &output);
    };
    ASSERT_EQ(build(), 108u);
    const uint64_t before = CountedAllocations::OnThisThread();
    EXPECT_EQ(build(), 108u);
    const uint64_t allocations = CountedAllocations::OnThisThread() - before;
    EXPECT_LE(allocations, kMostBuildAllocations);
}

TEST(StunAllocationTest, TheRfcSampleRequestValidatesWithinItsAllocationBudget) {
    StunCodec codec;
    const memory::Buffer2 received = MakeBuffer2(Rfc5769::Request(), {});
    const auto validate = [&] {
        const memory::Buffer2View<const uint8_t*> view(received);
        std::shared_ptr<parsing::StunHeader> header;
        std::shared_ptr<parsing::StunMessage> message;
        return codec.headerReader->TryRead(view, &header) &&
               codec.messageReader->TryBuildMessageStructure(view, header, &message) && message->VerifyFingerprint() &&
               message->VerifyIntegrity(Rfc5769::kShortTermPassword) && message->GetAttributes().size() == 6;
    };
    ASSERT_TRUE(validate());
    const uint64_t before = CountedAllocations::OnThisThread();
    EXPECT_TRUE(validate());
    const uint64_t allocations = CountedAllocations::OnThisThread() - before;
    EXPECT_LE(allocations, kMostValidateAllocations);
}

}  // namespace
}  // namespace test
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
