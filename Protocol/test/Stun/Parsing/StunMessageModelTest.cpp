/*
 * Tests the STUN message model: message types and their decoding, the printed forms, a message's
 * attributes, header and user name, the verification of integrity and fingerprint, and the random
 * number generator. Messages come from a factory without a header, take attributes in order and
 * accept one header. Verification works on messages that were written to bytes and read again; a
 * message made for sending answers false. A shared transaction id keeps the printed and written
 * results fixed.
 */
#include "Protocol/Stun/Parsing/StunAttributeType.h"
#include "Protocol/Stun/Parsing/StunHeader.h"
#include "Protocol/Stun/Parsing/StunMessage.h"
#include "Protocol/Stun/Parsing/StunMessageFactory.h"
#include "Protocol/Stun/Parsing/StunPriorityAttribute.h"
#include "Protocol/Stun/Parsing/StunRandomNumberGenerator.h"
#include "Protocol/Stun/Parsing/StunUsernameAttribute.h"

#include "Common/System/TavrinException.h"
#include "ProtocolTest/Stun/ExpectedWarnings.h"
#include "ProtocolTest/Stun/StunCodec.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {
namespace {

template <typename T>
std::string Printed(const T& value) {
    // Uses the type's own stream operator, so one helper serves enumerations, headers, attributes
    // and messages.
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

const StunTransactionId kTransactionId = {0xb7, 0xe7, 0xa7, 0x01, 0xbc, 0x34, 0xd6, 0x86, 0xfa, 0x87, 0xdf, 0xae};

TEST(StunHeaderTest, MessageTypeIsClassOrMethod) {
    const struct {
        StunMessageClass messageClass;
        StunMessageMethod method;
        uint16_t type;
    } cases[] = {
        {StunMessageClass::kRequest, StunMessageMethod::kBinding, 0x0001},
        {StunMessageClass::kSuccessResponse, StunMessageMethod::kBinding, 0x0101},
        {StunMessageClass::kErrorResponse, StunMessageMethod::kBinding, 0x0111},
        {StunMessageClass::kRequest, StunMessageMethod::kAllocate, 0x0003},
        {StunMessageClass::kErrorResponse, StunMessageMethod::kAllocate, 0x0113},
        {StunMessageClass::kIndication, StunMessageMethod::kSend, 0x0016},
        {StunMessageClass::kIndication, StunMessageMethod::kData, 0x0017},
        {StunMessageClass::kRequest, StunMessageMethod::kCreatePermission, 0x0008},
        {StunMessageClass::kRequest, StunMessageMethod::kRefresh, 0x0004},
        {StunMessageClass::kRequest, StunMessageMethod::kChannelBind, 0x0009},
    };
    for (const auto& c : cases) {
        // The class and method values already sit at their final bits, so the type is their OR:
        // 0x0110 for an error response and 0x0003 for Allocate give 0x0113.
        EXPECT_EQ(StunHeader::GenerateStunMessageType(c.messageClass, c.method), c.type)
            << c.messageClass << " " << c.method;
        EXPECT_EQ(StunHeader::DecodeMessageClass(c.type), c.messageClass);
        EXPECT_EQ(StunHeader::DecodeMessageMethod(c.type), c.method);
    }

    stun::test::ExpectedWarnings warnings;
    // An unknown class is not refused: a value still comes back, together with a warning. That
    // value does not decode to kUnknown again, as the next test shows with 0x1111.
    EXPECT_EQ(StunHeader::GenerateStunMessageType(StunMessageClass::kUnknown, StunMessageMethod::kBinding), 0x1111);
    EXPECT_TRUE(warnings.Contains(
        "Trying to create a stun message type with message class [kUnknown] and message method [kBinding]"));
}

TEST(StunHeaderTest, DecodingKnowsOnlyMethodsBelowSixteen) {
    // The class comes from the bits 0x0110 alone, and the remaining bits belong to the method. So
    // 0x4001 and 0x0021 are requests with an unknown method instead of Binding, and 0x1111 leaves
    // 0x1001, which names no method. 0x0115 has a known class, but its method 5 has no name.
    const struct {
        uint16_t type;
        StunMessageClass messageClass;
        StunMessageMethod method;
    } cases[] = {
        {0x0111, StunMessageClass::kErrorResponse, StunMessageMethod::kBinding},
        {0x0017, StunMessageClass::kIndication, StunMessageMethod::kData},
        {0x0115, StunMessageClass::kErrorResponse, StunMessageMethod::kUnknown},
        {0x4001, StunMessageClass::kRequest, StunMessageMethod::kUnknown},
        {0x0021, StunMessageClass::kRequest, StunMessageMethod::kUnknown},
        {0x0000, StunMessageClass::kRequest, StunMessageMethod::kUnknown},
        {0x1111, StunMessageClass::kErrorResponse, StunMessageMethod::kUnknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StunHeader::DecodeMessageClass(c.type), c.messageClass) << c.type;
        EXPECT_EQ(StunHeader::DecodeMessageMethod(c.type), c.method) << c.type;
    }
}

TEST(StunHeaderTest, PrintsTypeNamesLengthAndTransactionIdButNoCookie) {
    // The cookie differs from the magic one, and the expected text has no trace of it. The type is
    // printed in decimal, 0x0101 being 257.
    const StunHeader header(0x0101, 60, 0x01020304, kTransactionId);
    EXPECT_EQ(Printed(header),
              "StunHeader[MessageType=257, MessageClass=kSuccessResponse, MessageMethod=kBinding, MessageLength=60, "
              "TransactionId=B7 E7 A7 01 BC 34 D6 86 FA 87 DF AE]");
}

TEST(StunAttributeTypeTest, CheckedConversionAcceptsExactlyTheListedTypes) {
    // The listed values have gaps: 0x000E and 0x0021 are refused although the larger 0x002A is
    // accepted, so a comparison with the highest value could not replace the list.
    const struct {
        uint16_t value;
        bool listed;
    } cases[] = {{0x0000, true},  {0x002A, true},  {0xC057, true},  {0xFFFF, true},  {0x8022, true},
                 {0x000E, false}, {0x0017, false}, {0x0021, false}, {0x8024, false}, {0xC001, false}};
    for (const auto& c : cases) {
        StunAttributeType type = StunAttributeType::kPadding;
        EXPECT_EQ(StunAttributeTypeCast::TryCast(c.value, &type), c.listed) << c.value;
        // A refused value must leave the output at its starting value.
        EXPECT_EQ(type, c.listed ? static_cast<StunAttributeType>(c.value) : StunAttributeType::kPadding);
    }
    // Every listed type converts to itself and prints its own name.
    size_t listed = 0;
    // The counter is wider than the type it runs through; a 16-bit one would wrap from 0xFFFF to 0
    // and the loop would not end.
    for (uint32_t value = 0; value <= 0xFFFF; ++value) {
        StunAttributeType type;
        if (StunAttributeTypeCast::TryCast(static_cast<uint16_t>(value), &type)) {
            ++listed;
            EXPECT_EQ(static_cast<uint32_t>(type), value);
            // A listed type without a name in the printer would start with "[Unknown" and be
            // caught here.
            EXPECT_EQ(Printed(type).substr(0, 1), "k") << value;
        }
    }
    // The number has to change together with the list of accepted types.
    EXPECT_EQ(listed, 41u);
}

TEST(StunEnumerationPrintersTest, NameListedValuesAndQualifyOthers) {
    EXPECT_EQ(Printed(StunAttributeType::kXorMappedAddress), "kXorMappedAddress");
    // An unlisted value is printed in decimal behind the qualified type name: 0xC001 is 49153.
    EXPECT_EQ(Printed(static_cast<StunAttributeType>(0xC001)),
              "[Unknown tavrin::protocol::stun::parsing::StunAttributeType=49153]");
    EXPECT_EQ(Printed(StunMessageMethod::kCreatePermission), "kCreatePermission");
    EXPECT_EQ(Printed(static_cast<StunMessageMethod>(5)),
              "[Unknown tavrin::protocol::stun::parsing::StunMessageMethod=5]");
    EXPECT_EQ(Printed(StunMessageClass::kErrorResponse), "kErrorResponse");
    EXPECT_EQ(Printed(static_cast<StunMessageClass>(1)),
              "[Unknown tavrin::protocol::stun::parsing::StunMessageClass=1]");
    EXPECT_EQ(Printed(StunAttributeHeader(0x0006, 9)),
              "StunAttributeHeader[stunAttributeType=kUsername, messageLength=9]");
    // The header keeps a type that is not listed and prints it as four hex digits, unlike the
    // enumeration's own printer.
    EXPECT_EQ(Printed(StunAttributeHeader(0x0017, 4)),
              "StunAttributeHeader[stunAttributeType=0x0017, messageLength=4]");
}

TEST(StunMessageTest, LookUpFindsTheLastOfATypeWhileTheListKeepsEveryOneInOrder) {
    const StunMessageFactory factory;
    const auto message = factory.CreateStunMessage(StunMessageClass::kRequest, StunMessageMethod::kBinding);
    EXPECT_FALSE(message->Contains(StunAttributeType::kUsername));
    std::shared_ptr<IStunAttribute> found;
    EXPECT_FALSE(message->TryGetAttribute(StunAttributeType::kUsername, &found));
    // The preset text shows that a failed lookup does not clear the caller's string.
    std::string text = "untouched";
    EXPECT_FALSE(message->TryGetUsername(&text));
    EXPECT_EQ(text, "untouched");

    const auto first = std::make_shared<StunUsernameAttribute>("first");
    const auto priority = std::make_shared<StunPriorityAttribute>(7);
    const auto second = std::make_shared<StunUsernameAttribute>("second");
    message->AddAttribute(first);
    message->AddAttribute(priority);
    message->AddAttribute(second);
    EXPECT_TRUE(message->Contains(StunAttributeType::kUsername));
    ASSERT_TRUE(message->TryGetAttribute(StunAttributeType::kUsername, &found));
    // Compares pointers: the lookup returns the object that was added, and the later of two user
    // names wins.
    EXPECT_EQ(found, second);
    ASSERT_TRUE(message->TryGetUsername(&text));
    EXPECT_EQ(text, "second");
    // Adding a second user name does not replace the first, so the list and the lookup differ for
    // a repeated type.
    ASSERT_EQ(message->GetAttributes().size(), 3u);
    EXPECT_EQ(message->GetAttributes()[0], first);
    // No header has been set on this message, which is printed as NULL.
    EXPECT_EQ(Printed(*message),
              "StunMessage[NULL, StunUsernameAttribute[Username=first], StunPriorityAttribute[Priority=7], "
              "StunUsernameAttribute[Username=second]]");
}

TEST(StunMessageTest, TakesItsHeaderOnceAndKeepsTheFirst) {
    const StunMessageFactory factory;
    const auto message = factory.CreateStunMessage(StunMessageClass::kIndication, StunMessageMethod::kSend);
    const auto header = std::make_shared<StunHeader>(0x0016, 0, StunHeader::kMagicCookie, kTransactionId);
    message->SetHeader(header);
    EXPECT_EQ(message->GetHeader(), header);
    // The exception is caught by hand so that its text can be checked. It names the refused
    // header, whose type 0x0016 is printed as 22.
    try {
        message->SetHeader(std::make_shared<StunHeader>(0x0016, 8, StunHeader::kMagicCookie, kTransactionId));
        ADD_FAILURE() << "a second header was taken";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what())
                      .find("A StunMessage can only have its header set once. Setting "
                            "StunHeader[MessageType=22"),
                  std::string::npos)
            << exception.what();
    }
    // The refused call must not have replaced the pointer, otherwise the length would now be 8.
    EXPECT_EQ(message->GetHeader(), header);
    EXPECT_EQ(message->GetMessageClass(), StunMessageClass::kIndication);
    EXPECT_EQ(message->GetMessageMethod(), StunMessageMethod::kSend);
}

TEST(StunMessageTest, UserNamePairSplitsTwoIceFragments) {
    // The split goes by length and does not search for the colon: the first fragment is the first
    // 16 characters, and a colon right after them is skipped. So "evtj:h6v" fails despite its
    // colon, while 16 characters alone give an empty second fragment.
    const struct {
        std::string username;
        bool split;
        std::string first;
        std::string second;
    } cases[] = {
        {"abcdefghijklmnop:qrstuvwx", true, "abcdefghijklmnop", "qrstuvwx"},
        {"abcdefghijklmnopqrst", true, "abcdefghijklmnop", "qrst"},
        {"abcdefghijklmnop:", true, "abcdefghijklmnop", ""},
        {"abcdefghijklmnop", true, "abcdefghijklmnop", ""},
        {"abcdefghijklmno", false, "-", "-"},
        {"evtj:h6v", false, "-", "-"},
    };
    const StunMessageFactory factory;
    for (const auto& c : cases) {
        const auto message = factory.CreateStunMessage(StunMessageClass::kRequest, StunMessageMethod::kBinding);
        message->AddAttribute(std::make_shared<StunUsernameAttribute>(c.username));
        // The dashes must still be there after a failed split, so neither output may be written
        // before the length is known to suffice.
        std::string first = "-";
        std::string second = "-";
        EXPECT_EQ(message->TryGetUsernamePair(&first, &second), c.split) << c.username;
        EXPECT_EQ(first, c.first) << c.username;
        EXPECT_EQ(second, c.second) << c.username;
    }
    std::string first = "-";
    std::string second = "-";
    // Without a USERNAME attribute there is nothing to split.
    EXPECT_FALSE(factory.CreateStunMessage(StunMessageClass::kRequest, StunMessageMethod::kBinding)
                     ->TryGetUsernamePair(&first, &second));
}

TEST(StunMessageTest, MessagesMadeForSendingNeitherVerifyNorCrash) {
    tavrin::protocol::stun::test::StunCodec codec;
    const auto message =
        codec.messageFactory->CreateStunMessage(StunMessageClass::kRequest, StunMessageMethod::kBinding);
    message->SetPassword("password");
    // Writing adds the attributes to the message object itself, which the check for
    // MESSAGE-INTEGRITY below relies on.
    ASSERT_FALSE(codec.Write(message, kTransactionId).empty());
    // The written message carries both attributes but no bytes or HMAC calculator of its own.
    EXPECT_TRUE(message->Contains(StunAttributeType::kMessageIntegrity));
    // The password is the right one, so false here does not mean a mismatch; there are no received
    // bytes to compute over.
    EXPECT_FALSE(message->VerifyIntegrity("password"));
    EXPECT_FALSE(message->VerifyFingerprint());
}

// Received messages verify with the verifying thread's HMAC calculator: threads that verify at once, under
// passwords that alternate, never see each other's computation.
TEST(StunMessageTest, VerificationsOnSeveralThreadsAtOnceAgree) {
    tavrin::protocol::stun::test::StunCodec codec;
    std::vector<std::pair<stun::test::Bytes, std::string>> sent;
    // Three messages differ only in their password and in what is computed from it.
    for (const std::string password : {"first-password", "second-password", "third"}) {
        const auto message =
            codec.messageFactory->CreateStunMessage(StunMessageClass::kRequest, StunMessageMethod::kBinding);
        message->AddAttribute(std::make_shared<StunUsernameAttribute>("abcdefghijklmnop:qrst"));
        message->SetPassword(password);
        sent.emplace_back(codec.Write(message, kTransactionId), password);
    }
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        // The index is captured by value because the loop changes it while the threads run. The
        // rest is captured by reference: the list of messages is only read, and the failure
        // counter is atomic.
        threads.emplace_back([&, thread] {
            for (int round = 0; round < 200; ++round) {
                // The password changes from round to round, and neighbouring threads work on
                // different messages in the same round: in round 0, threads 0 to 3 take messages
                // 0, 1, 2 and 0.
                const auto& [bytes, password] = sent[(thread + round) % sent.size()];
                const memory::Buffer2 received = stun::test::MakeBuffer2(bytes);
                const memory::Buffer2View<const uint8_t*> view(received);
                std::shared_ptr<StunHeader> header;
                std::shared_ptr<StunMessage> message;
                // The order matters: the header has to be read before the structure is built from
                // it, and the first failure ends the chain. The wrong password is tried between
                // two checks that must succeed, so a failed verification may not spoil the next
                // computation.
                if (!codec.headerReader->TryRead(view, &header) ||
                    !codec.messageReader->TryBuildMessageStructure(view, header, &message) ||
                    !message->VerifyIntegrity(password) || message->VerifyIntegrity(password + "!") ||
                    !message->VerifyFingerprint()) {
                    ++failures;
                }
            }
        });
    }
    // The threads refer to local variables and must end before these go out of scope and before
    // the failures are read.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
}

// Transaction ids and tie-breakers must be unpredictable: they come from the cryptographic generator, so
// two generators made at the same moment do not repeat each other.
TEST(StunRandomNumberGeneratorTest, GeneratorsMadeTogetherGiveDifferentBytes) {
    StunRandomNumberGenerator first;
    StunRandomNumberGenerator second;
    std::array<uint8_t, 12> a{};
    std::array<uint8_t, 12> b{};
    first.GenerateRandomNumber(12, a.data());
    second.GenerateRandomNumber(12, b.data());
    EXPECT_NE(a, b);

    // Both first values are in the set, so later draws of one generator are also compared with the
    // other's. With 96 random bits, a repeat among about a thousand values is practically
    // impossible.
    std::set<std::array<uint8_t, 12>> seen{a, b};
    for (int i = 0; i < 1000; ++i) {
        first.GenerateRandomNumber(12, a.data());
        EXPECT_TRUE(seen.insert(a).second);
    }

    std::array<uint8_t, 4> untouched = {1, 2, 3, 4};
    // A length of zero is allowed and must not write to the output.
    first.GenerateRandomNumber(0, untouched.data());
    EXPECT_EQ(untouched, (std::array<uint8_t, 4>{1, 2, 3, 4}));
}

TEST(StunRandomNumberGeneratorTest, UseFromASecondThreadIsReportedAndStillServed) {
    StunRandomNumberGenerator generator;
    std::array<uint8_t, 8> bytes{};
    // The first use happens on the test's own thread, before the warnings are captured, so the
    // later warning belongs to the second thread.
    generator.GenerateRandomNumber(8, bytes.data());
    stun::test::ExpectedWarnings warnings;
    std::array<uint8_t, 8> other{};
    // Joining at once keeps the two uses apart in time; the test is about the change of thread,
    // not about simultaneous calls.
    std::thread([&] { generator.GenerateRandomNumber(8, other.data()); }).join();
    EXPECT_TRUE(warnings.Contains("We should be doing everything on the same thread ["));
    EXPECT_TRUE(warnings.Contains("GenerateRandomNumber"));
    // The warning does not stop the call: the bytes must have been filled, and eight random zeros
    // are practically impossible.
    EXPECT_NE(other, (std::array<uint8_t, 8>{}));
}

}  // namespace
}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
