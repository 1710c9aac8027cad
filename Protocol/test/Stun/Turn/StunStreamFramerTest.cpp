// TURN over a stream: STUN and ChannelData messages cut from the bytes of one connection however the
// reads split them, and a stream that lies about its framing refused without growing or throwing.
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "Stun/StunStreamFramer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

using memory::Buffer2;
using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::MakeFragmented;
using tavrin::crypto::test::Split;
using tavrin::crypto::test::ToHex;

// clang-format off
const std::vector<std::string> kMessages = {
    // Binding request with SOFTWARE "test"
    "000100082112a442000102030405060708090a0b8022000474657374",
    // ChannelData on 0x4000 with 5 bytes (3 bytes of padding follow on the stream)
    "400000050102030405",
    // ChannelData on 0x4001 with nothing
    "40010000",
    // Binding success response, header only
    "010100002112a4420c0d0e0f1011121314151617",
};
// clang-format on

std::string Stream() {
    return kMessages[0] + kMessages[1] + "000000" + kMessages[2] + kMessages[3];
}

class StunStreamFramerTest : public ::testing::Test {
protected:
    bool Feed(StunStreamFramer* framer, Buffer2&& piece, std::vector<std::string>* messages) {
        return framer->Read(std::move(piece), [&](Buffer2&& message) { messages->push_back(ToHex(BytesOf(message))); });
    }

    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
};

TEST_F(StunStreamFramerTest, CutsMessagesFromReadsSplitAnywhere) {
    const auto bytes = FromHex(Stream());
    for (size_t first = 0; first <= bytes.size(); ++first) {
        for (size_t second = first; second <= bytes.size(); second += 5) {
            SCOPED_TRACE(std::to_string(first) + ", " + std::to_string(second));
            StunStreamFramer framer(bufferFactory);
            std::vector<std::string> messages;
            for (const auto& piece : Split(bytes, {first, second})) {
                EXPECT_TRUE(Feed(&framer, MakeFragmented({piece}), &messages));
            }
            EXPECT_EQ(messages, kMessages);
            EXPECT_FALSE(framer.HasPendingBytes());
        }
    }
    // Byte by byte, and the whole stream in one read of three fragments.
    StunStreamFramer framer(bufferFactory);
    std::vector<std::string> messages;
    for (const auto byte : bytes) {
        EXPECT_TRUE(Feed(&framer, MakeFragmented({{byte}}), &messages));
    }
    EXPECT_EQ(messages, kMessages);
    messages.clear();
    EXPECT_TRUE(Feed(&framer, MakeFragmented(Split(bytes, {3, 40})), &messages));
    EXPECT_EQ(messages, kMessages);
}

TEST_F(StunStreamFramerTest, AMessageWithinOneReadSharesItsStorage) {
    const auto bytes = FromHex(kMessages[3] + kMessages[3]);
    Buffer2 piece = MakeFragmented({bytes});
    const uint8_t* start = piece.GetFragment(0).GetBytes();
    StunStreamFramer framer(bufferFactory);
    std::vector<const uint8_t*> starts;
    EXPECT_TRUE(
        framer.Read(std::move(piece), [&](Buffer2&& message) { starts.push_back(message.GetFragment(0).GetBytes()); }));
    EXPECT_EQ(starts, (std::vector<const uint8_t*>{start, start + 20}));
}

// What cannot start a message ends the framing: messages before it stay handed on, what is held is
// dropped, nothing throws.
TEST_F(StunStreamFramerTest, AStreamThatLiesAboutItsFramingIsRefused) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"first two bits 10", "80010000"},
        {"first two bits 11", "c0"},
        {"STUN length not a multiple of 4", "000100032112a442000102030405060708090a0b000000"},
        {"no magic cookie", "0001000021120000000102030405060708090a0b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = FromHex(kMessages[3] + c.bytes);
        // In one read and cut after the good message, its header split in two reads.
        for (const auto& pieces : {std::vector<std::vector<uint8_t>>{bytes}, Split(bytes, {20, 21})}) {
            StunStreamFramer framer(bufferFactory);
            std::vector<std::string> messages;
            bool ok = true;
            for (const auto& piece : pieces) {
                ok = ok && Feed(&framer, MakeFragmented({piece}), &messages);
            }
            EXPECT_FALSE(ok);
            EXPECT_EQ(messages, std::vector<std::string>{kMessages[3]});
            EXPECT_FALSE(framer.HasPendingBytes());
        }
    }
}

// The largest length a header can announce is held until its bytes come, and no more; a connection
// that ends in the middle drops it.
TEST_F(StunStreamFramerTest, HoldsAtMostTheAnnouncedMessageAndDropsItWhenTheStreamEnds) {
    std::vector<uint8_t> message = FromHex(
        "00010000"
        "2112a442"
        "000102030405060708090a0b");
    message[2] = 0xff;
    message[3] = 0xfc;
    message.resize(StunStreamFramer::kMaximumFrameSize, 0x5a);
    StunStreamFramer framer(bufferFactory);
    std::vector<std::string> messages;
    EXPECT_TRUE(
        Feed(&framer, MakeFragmented({std::vector<uint8_t>(message.begin(), message.begin() + 8000)}), &messages));
    EXPECT_TRUE(framer.HasPendingBytes());
    framer.Reset();
    EXPECT_FALSE(framer.HasPendingBytes());

    // After a reset the next bytes start a message again; the whole large one completes.
    const auto pieces = Split(message, {1, 8000, 60000});
    for (const auto& piece : pieces) {
        EXPECT_TRUE(Feed(&framer, MakeFragmented({piece}), &messages));
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], ToHex(message));
    EXPECT_FALSE(framer.HasPendingBytes());
}

}  // namespace
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
