// Attributes made in place in a message: the order and look-ups whatever storage each one got, pointers
// handed out that outlive the message, and the inline texts of USERNAME and the password at every length
// around their inline capacity.
#include "Protocol/Stun/Parsing/StunAttributeList.h"
#include "Protocol/Stun/Parsing/StunInlineText.h"
#include "Protocol/Stun/Parsing/StunMessage.h"
#include "Protocol/Stun/Parsing/StunMessageFactory.h"
#include "Protocol/Stun/Parsing/StunPriorityAttribute.h"
#include "Protocol/Stun/Parsing/StunUsernameAttribute.h"
#include "Protocol/Stun/Parsing/TurnDataAttribute.h"

#include "ProtocolTest/Stun/StunCodec.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {
namespace {

const StunTransactionId kStunAttributeStorageTransactionId = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

std::string StunAttributeStoragePrinted(const IStunAttribute& attribute) {
    std::ostringstream stream;
    stream << attribute;
    return stream.str();
}

// A text of length bytes with a zero byte and every other byte value in it.
std::string TextOf(size_t length) {
    std::string text(length, '\0');
    for (size_t i = 0; i < length; ++i) {
        text[i] = static_cast<char>(i * 7 + 1);
    }
    if (length > 2) {
        text[length / 2] = '\0';
    }
    return text;
}

std::shared_ptr<StunMessage> Binding(const StunMessageFactory& factory) {
    return factory.CreateStunMessage(StunMessageClass::kRequest, StunMessageMethod::kBinding);
}

// Made in place, DATA attributes of 200 bytes each fill the storage after a few; past it and past the
// inline entries every one still keeps its place, and those added by pointer stay the very objects given.
TEST(StunAttributeStorageTest, KeepsEveryAttributeInOrderWhereverItIsStored) {
    const StunMessageFactory factory;
    const stun::test::Bytes payload(64, 0xAB);
    for (const size_t count : {1, 2, 3, 8, 9, 17, 40}) {
        SCOPED_TRACE(count);
        const auto message = Binding(factory);
        std::vector<std::string> expected;
        std::vector<std::shared_ptr<IStunAttribute>> shared;
        for (size_t i = 0; i < count; ++i) {
            if (i % 3 == 2) {
                shared.push_back(std::make_shared<StunPriorityAttribute>(static_cast<uint32_t>(i)));
                message->AddAttribute(shared.back());
                expected.push_back(StunAttributeStoragePrinted(*shared.back()));
            } else if (i % 3 == 1) {
                const auto& username = message->EmplaceAttribute<StunUsernameAttribute>(TextOf(i * 5));
                expected.push_back(StunAttributeStoragePrinted(username));
            } else {
                const auto& data = message->EmplaceAttribute<TurnDataAttribute>(
                    TurnDataAttributeContent(stun::test::MakeBuffer2(payload)));
                expected.push_back(StunAttributeStoragePrinted(data));
            }
        }
        const auto attributes = message->GetAttributes();
        ASSERT_EQ(attributes.size(), count);
        ASSERT_EQ(message->GetAttributeList().GetSize(), count);
        size_t sharedIndex = 0;
        size_t index = 0;
        for (const auto& attribute : attributes) {
            ASSERT_NE(attribute, nullptr);
            EXPECT_EQ(StunAttributeStoragePrinted(*attribute), expected[index]) << index;
            EXPECT_EQ(attribute.get(), message->GetAttributeList().Get(index));
            if (index % 3 == 2) {
                EXPECT_EQ(attribute, shared[sharedIndex++]);
            }
            ++index;
        }
        EXPECT_EQ(index, count);
        // The last of a type wins, wherever it is stored.
        std::shared_ptr<IStunAttribute> found;
        ASSERT_TRUE(message->TryGetAttribute(StunAttributeType::kData, &found));
        EXPECT_EQ(StunAttributeStoragePrinted(*found), expected[(count - 1) / 3 * 3]);
        EXPECT_EQ(message->Contains(StunAttributeType::kUsername), count > 1);
        EXPECT_EQ(message->Contains(StunAttributeType::kPriority), count > 2);
    }
}

// What a message hands out keeps what it points to alive: the attributes it made in place, those of a
// message read and the header the writer gave it, once every other holder of the message is gone.
TEST(StunAttributeStorageTest, AttributesAndHeaderHandedOutOutliveTheMessage) {
    stun::test::StunCodec codec;
    const std::string longName = TextOf(StunInlineText::kInlineCapacity + 30);
    auto message = Binding(*codec.messageFactory);
    message->EmplaceAttribute<StunUsernameAttribute>(longName);
    message->EmplaceAttribute<StunPriorityAttribute>(77);
    message->SetPassword(TextOf(StunInlineText::kInlineCapacity + 1));
    const stun::test::Bytes written = codec.Write(message, kStunAttributeStorageTransactionId);
    ASSERT_FALSE(written.empty());

    std::shared_ptr<IStunAttribute> username;
    ASSERT_TRUE(message->TryGetAttribute(StunAttributeType::kUsername, &username));
    const std::shared_ptr<IStunAttribute> fingerprint = message->GetAttributes().back();
    const std::shared_ptr<StunHeader> header = message->GetHeader();
    ASSERT_NE(header, nullptr);
    message.reset();
    EXPECT_EQ(std::dynamic_pointer_cast<StunUsernameAttribute>(username)->GetUsername(), longName);
    EXPECT_EQ(fingerprint->GetAttributeType(), StunAttributeType::kFingerprint);
    EXPECT_EQ(header->transactionId, kStunAttributeStorageTransactionId);
    EXPECT_EQ(header->messageLength + StunHeader::kSize, written.size());

    auto read = codec.Read(written);
    ASSERT_NE(read, nullptr);
    std::shared_ptr<IStunAttribute> priority;
    ASSERT_TRUE(read->TryGetAttribute(StunAttributeType::kPriority, &priority));
    const auto all = read->GetAttributes();
    std::vector<std::shared_ptr<IStunAttribute>> kept(all.begin(), all.end());
    read.reset();
    EXPECT_EQ(std::dynamic_pointer_cast<StunPriorityAttribute>(priority)->GetPriority(), 77u);
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(std::dynamic_pointer_cast<StunUsernameAttribute>(kept[0])->GetUsername(), longName);
    EXPECT_EQ(kept[2]->GetAttributeType(), StunAttributeType::kMessageIntegrity);
}

TEST(StunInlineTextTest, HoldsEveryLengthAroundItsCapacityAndCopiesByValue) {
    constexpr size_t kCapacity = StunInlineText::kInlineCapacity;
    const std::vector<size_t> lengths = {0, 1, 15, kCapacity - 1, kCapacity, kCapacity + 1, 513, 2000};
    for (const size_t length : lengths) {
        SCOPED_TRACE(length);
        const std::string text = TextOf(length);
        const StunInlineText held(text);
        EXPECT_EQ(held.View(), text);
        EXPECT_EQ(held.GetSize(), length);
        EXPECT_EQ(held.ToString(), text);
        const StunInlineText copy(held);
        EXPECT_EQ(copy.View(), text);
        EXPECT_NE(copy.View().data(), held.View().data());
        // Assignment over a text of every other length, short or long, and over itself.
        for (const size_t other : lengths) {
            StunInlineText target(TextOf(other) + "x");
            target = held;
            EXPECT_EQ(target.View(), text) << other;
            target = *&target;
            EXPECT_EQ(target.View(), text) << other;
        }
    }
}

TEST(StunInlineTextTest, JoinsTwoPartsWithTheSeparator) {
    const struct {
        std::string first;
        std::string second;
    } cases[] = {
        {"", ""},
        {"Xk3dQ9pLm2Rt7vWz", "Yb4eN8sJ"},
        {TextOf(StunInlineText::kInlineCapacity - 1), ""},
        {TextOf(StunInlineText::kInlineCapacity), "b"},
        {"a", TextOf(300)},
    };
    for (const auto& c : cases) {
        const std::string joined = c.first + ":" + c.second;
        EXPECT_EQ(StunInlineText(c.first, ':', c.second).View(), joined);
        EXPECT_EQ(StunUsernameAttribute(c.first, c.second).GetUsername(), joined);
        EXPECT_EQ(StunUsernameAttribute(c.first, c.second).GetSize(), joined.size());
    }
}

// USERNAME read through the stack up to its longest, through a string beyond, held inline or not: the
// same text back at every length, and a password of every length keys the same integrity.
TEST(StunInlineTextTest, UsernamesAndPasswordsOfEveryLengthRoundTrip) {
    stun::test::StunCodec codec;
    constexpr size_t kCapacity = StunInlineText::kInlineCapacity;
    for (const size_t length :
         {size_t{0}, size_t{9}, kCapacity, kCapacity + 1, size_t{513}, size_t{514}, size_t{900}}) {
        SCOPED_TRACE(length);
        const std::string name = TextOf(length);
        const std::string password = TextOf(length + 1);
        const auto message = Binding(*codec.messageFactory);
        message->EmplaceAttribute<StunUsernameAttribute>(name);
        message->SetPassword(password);
        ASSERT_TRUE(message->GetPassword());
        EXPECT_EQ(*message->GetPassword(), password);
        const auto read = codec.Read(codec.Write(message, kStunAttributeStorageTransactionId));
        ASSERT_NE(read, nullptr);
        std::string readName;
        ASSERT_TRUE(read->TryGetUsername(&readName));
        EXPECT_EQ(readName, name);
        EXPECT_TRUE(read->VerifyFingerprint());
        EXPECT_TRUE(read->VerifyIntegrity(password));
        EXPECT_FALSE(read->VerifyIntegrity(password + "x"));
    }
}

}  // namespace
}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
