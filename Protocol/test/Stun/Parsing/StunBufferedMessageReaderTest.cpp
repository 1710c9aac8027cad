/*
 * Pushes byte chunks into a buffered STUN reader and checks which messages come out. Under stream
 * framing the bytes collect until the length in the header is reached, and what follows stays for
 * the next message. Under datagram framing a push has to be exactly one message or it is refused.
 * Control runs from a push, whose result says whether something can be built, to a build that
 * hands over the messages; building before a push is refused. The PRIORITY value tells one message
 * from another, while captured warnings and drop counters show why input was rejected.
 */
#include "Common/System/InputDropCounter.h"
#include "Protocol/Stun/Parsing/StunBufferedMessageReader.h"
#include "Protocol/Stun/Parsing/StunBufferedMessageReaderFactory.h"
#include "Protocol/Stun/Parsing/StunMessageReaderFactory.h"
#include "Protocol/Stun/Parsing/StunPriorityAttribute.h"

#include "ProtocolTest/Stun/ExpectedWarnings.h"
#include "ProtocolTest/Stun/StunCodec.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {
namespace {

using stun::test::Bytes;
using stun::test::FromHex;

// A Binding request with a PRIORITY of the given value (28 bytes), or the header of one whose attributes
// are still to come.
Bytes Request(uint8_t priority) {
    // The two appended hex digits form the last byte of the PRIORITY value, so Request(20) ends in
    // 00000014. The length field is 8: four bytes of attribute header and four of value, after a
    // message header of 20.
    return FromHex("0001 0008 2112a442 0102030405060708090a0b0c 0024 0004 000000" +
                   std::string(1, "0123456789abcdef"[priority >> 4]) +
                   std::string(1, "0123456789abcdef"[priority & 15]));
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The end is clamped to the size but the start is not, so from must not exceed the size or the
// clamped end. Slice(whole, 0, 27) drops the last byte of a 28-byte request.
Bytes Slice(const Bytes& bytes, size_t from, size_t to) {
    return Bytes(bytes.begin() + from, bytes.begin() + std::min(to, bytes.size()));
}

class StunBufferedMessageReaderTest : public ::testing::Test {
protected:
    // A new reader starts without cached bytes, while the codec parts it is built from are shared
    // by the readers of one test.
    std::shared_ptr<StunBufferedMessageReader> Make(StunTransportFraming framing) {
        const auto messageReaders = std::make_shared<StunMessageReaderFactory>(
            codec_.headerReader, codec_.messageFactory, codec_.attributeReaderFactory);
        return StunBufferedMessageReaderFactory(codec_.headerReader, messageReaders, codec_.bufferFactory, framing)
            .Create(nullptr);
    }

    // True means that a build may follow. False means either that more bytes are needed or that
    // the input was refused; only the warnings and counters tell these apart.
    bool Push(const std::shared_ptr<StunBufferedMessageReader>& reader, const Bytes& chunk) {
        return reader->PushDataAndCheckForCompleteStunMessage(stun::test::MakeBuffer2(chunk));
    }

    // The PRIORITY values of the messages built, in order.
    std::vector<uint32_t> Build(const std::shared_ptr<StunBufferedMessageReader>& reader, bool* ok = nullptr) {
        // Messages built before a failure are still returned, so the success flag travels
        // separately through ok and the list is not empty on every failure.
        std::vector<std::shared_ptr<StunMessage>> messages;
        const bool built = reader->TryBuildMessages(&messages, nullptr);
        if (ok != nullptr) {
            *ok = built;
        }
        std::vector<uint32_t> priorities;
        for (const auto& message : messages) {
            std::shared_ptr<IStunAttribute> priority;
            const bool found = message->TryGetAttribute(StunAttributeType::kPriority, &priority);
            // A message without PRIORITY is reported as 0, so that it still shows up in the list.
            // Tests that tell messages apart therefore use values above zero.
            priorities.push_back(found ? std::dynamic_pointer_cast<StunPriorityAttribute>(priority)->GetPriority() : 0);
        }
        return priorities;
    }

    stun::test::StunCodec codec_;
};

TEST_F(StunBufferedMessageReaderTest, StreamCollectsAMessageOverChunks) {
    const auto reader = Make(StunTransportFraming::kStream);
    const Bytes message = Request(1);
    // Seven bytes do not fill a header. The second chunk completes its 20 bytes, which makes the
    // length of 8 known, and 20 + 8 = 28 is reached by the third.
    EXPECT_FALSE(Push(reader, Slice(message, 0, 7)));
    EXPECT_FALSE(Push(reader, Slice(message, 7, 20)));
    EXPECT_TRUE(Push(reader, Slice(message, 20, 28)));
    bool ok = false;
    EXPECT_EQ(Build(reader, &ok), (std::vector<uint32_t>{1}));
    EXPECT_TRUE(ok);
}

TEST_F(StunBufferedMessageReaderTest, StreamSplitsChunksOfSeveralMessagesAndKeepsTheTail) {
    const auto reader = Make(StunTransportFraming::kStream);
    const Bytes third = Request(3);
    // The chunk holds 28 + 28 + 10 bytes. Building takes the two whole requests and must leave the
    // ten bytes of the third in the cache.
    EXPECT_TRUE(Push(reader, Join({Request(1), Request(2), Slice(third, 0, 10)})));
    EXPECT_EQ(Build(reader), (std::vector<uint32_t>{1, 2}));
    // The cache now holds 22 of 28 bytes. The next chunk adds the missing six and a whole fourth
    // request, so one build gives both.
    EXPECT_FALSE(Push(reader, Slice(third, 10, 22)));
    EXPECT_TRUE(Push(reader, Join({Slice(third, 22, 28), Request(4)})));
    EXPECT_EQ(Build(reader), (std::vector<uint32_t>{3, 4}));
}

TEST_F(StunBufferedMessageReaderTest, StreamWaitsForTheLengthTheHeaderAnnounces) {
    const auto reader = Make(StunTransportFraming::kStream);
    // A header announcing 40 bytes, then 10 of them; then the other 30.
    const Bytes message = FromHex("0001 0028 2112a442 0102030405060708090a0b0c" + std::string(80, '0'));
    // The length 0x0028 asks for 20 + 40 = 60 bytes in total, and 30 are here.
    EXPECT_FALSE(Push(reader, Slice(message, 0, 30)));
    EXPECT_TRUE(Push(reader, Slice(message, 30, 60)));
    // Forty zero bytes are ten empty attributes of type 0.
    bool ok = false;
    // The single 0 stands for one message without a PRIORITY attribute, not for a PRIORITY of
    // zero.
    EXPECT_EQ(Build(reader, &ok), (std::vector<uint32_t>{0}));
    EXPECT_TRUE(ok);
    // The build consumed the 60 bytes, so an empty chunk finds nothing complete in the cache.
    EXPECT_FALSE(Push(reader, {}));
}

TEST_F(StunBufferedMessageReaderTest, AnEmptyHeaderOnlyMessageIsCompleteAtOnce) {
    for (auto framing : {StunTransportFraming::kStream, StunTransportFraming::kDatagram}) {
        const auto reader = Make(framing);
        EXPECT_TRUE(Push(reader, FromHex("0001 0000 2112a442 0102030405060708090a0b0c")));
        std::vector<std::shared_ptr<StunMessage>> messages;
        memory::Buffer2 raw;
        // The second argument receives the raw bytes of what was built, here the 20 bytes of the
        // header.
        EXPECT_TRUE(reader->TryBuildMessages(&messages, &raw));
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_EQ(raw.GetTotalSize(), 20u);
    }
}

TEST_F(StunBufferedMessageReaderTest, DropsEverythingAtAnUnreadableHeaderOrMessage) {
    const auto reader = Make(StunTransportFraming::kStream);
    {
        stun::test::ExpectedWarnings warnings;
        // Twenty bytes are enough for a header, but these hold neither the magic cookie nor a
        // length that is a multiple of four.
        EXPECT_FALSE(Push(reader, Bytes(20, 0x41)));
        EXPECT_TRUE(warnings.Contains("Unable to read header from buffer [41 41 41"));
    }
    // The cache was dropped: a following message stands alone.
    EXPECT_TRUE(Push(reader, Request(5)));
    EXPECT_EQ(Build(reader), (std::vector<uint32_t>{5}));

    // A readable message, then one whose body does not parse: the first is kept, false is returned.
    stun::test::ExpectedWarnings warnings;
    // The push succeeds because the second message has the 24 bytes its header announces. Its
    // PRIORITY attribute has a length of zero, which shows up only when the message is built.
    EXPECT_TRUE(Push(reader, Join({Request(6), FromHex("0001 0004 2112a442 0102030405060708090a0b0c 0024 0000")})));
    // Starts as true so that the failure has to be written by the build.
    bool ok = true;
    EXPECT_EQ(Build(reader, &ok), (std::vector<uint32_t>{6}));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(warnings.Contains("Unable to build stun message from cached stun buffer [00 01 00 04"));
    EXPECT_TRUE(warnings.Contains("] with header [StunHeader[MessageType=1"));
}

TEST_F(StunBufferedMessageReaderTest, BuildingBeforeAnyPushIsRefused) {
    const auto reader = Make(StunTransportFraming::kStream);
    stun::test::ExpectedWarnings warnings;
    std::vector<std::shared_ptr<StunMessage>> messages;
    // The output buffer is filled beforehand to show that a refused build leaves it as it was.
    memory::Buffer2 raw = stun::test::MakeBuffer2(FromHex("ee"));
    EXPECT_FALSE(reader->TryBuildMessages(&messages, &raw));
    EXPECT_TRUE(warnings.Contains("cachedBuffer_ needs to be initialized"));
    EXPECT_EQ(stun::test::ToBytes(raw), FromHex("ee"));
}

// Over UDP each datagram stands alone (RFC 5389, section 7.2.1): a datagram whose length field promises
// more than it carries must not swallow the datagrams that follow.
TEST_F(StunBufferedMessageReaderTest, DatagramsAreNeverJoined) {
    const auto reader = Make(StunTransportFraming::kDatagram);
    // A spoofed header announcing 28 bytes of attributes, alone in its datagram.
    const Bytes spoofed = FromHex("0001 001c 2112a442 0102030405060708090a0b0c");
    EXPECT_FALSE(Push(reader, spoofed));
    EXPECT_TRUE(Push(reader, Request(7)));
    EXPECT_EQ(Build(reader), (std::vector<uint32_t>{7}));

    // Half a message, then the other half: neither is a message.
    const Bytes message = Request(8);
    EXPECT_FALSE(Push(reader, Slice(message, 0, 14)));
    EXPECT_FALSE(Push(reader, Slice(message, 14, 28)));

    // A whole message with an incomplete one behind it: the datagram is refused whole.
    EXPECT_FALSE(Push(reader, Join({Request(9), Slice(Request(10), 0, 24)})));
    EXPECT_TRUE(Push(reader, Request(11)));
    EXPECT_EQ(Build(reader), (std::vector<uint32_t>{11}));

    // The same chunks joined by a stream reader.
    const auto stream = Make(StunTransportFraming::kStream);
    // The header asks for 20 + 28 = 48 bytes, and the request that follows has exactly 28. The
    // stream reader therefore takes the whole request as attributes of the first message, reports
    // it complete, and fails when it is built.
    EXPECT_FALSE(Push(stream, spoofed));
    EXPECT_TRUE(Push(stream, Request(7)));
    stun::test::ExpectedWarnings warnings;
    bool ok = false;
    EXPECT_EQ(Build(stream, &ok), (std::vector<uint32_t>{}));
    EXPECT_FALSE(ok);
}

// RFC 5389, sections 6 and 7.3: a datagram is one whole message. Each refusal is counted under its
// reason and logged; nothing of a refused datagram is kept for the next.
TEST_F(StunBufferedMessageReaderTest, ADatagramIsExactlyOneMessage) {
    const Bytes whole = Request(20);
    // Binding error responses: 401 with an empty reason phrase, and none at all.
    const Bytes withCode = FromHex("0111 0008 2112a442 0102030405060708090a0b0c 0009 0004 00000401");
    const Bytes withoutCode = FromHex("0111 0000 2112a442 0102030405060708090a0b0c");
    // The whole request has 28 bytes, which is what the cuts and the numbers in the expected texts
    // refer to. An empty reason marks a datagram that must be taken; otherwise the reason is the
    // counter's key and the text a part of the warning.
    const struct {
        const char* name;
        Bytes datagram;
        const char* reason;  // empty when taken
        const char* text;
    } cases[] = {
        {"exactly one message", whole, "", ""},
        {"one byte short", Slice(whole, 0, 27), "stun-truncated", "is shorter than its message of [28] byte(s)"},
        {"one word short", Slice(whole, 0, 24), "stun-truncated", "is shorter than its message of [28] byte(s)"},
        {"header alone", Slice(whole, 0, 20), "stun-truncated", "is shorter than its message of [28] byte(s)"},
        {"a byte short of a header", Slice(whole, 0, 19), "stun-truncated", "is shorter than a header"},
        {"nothing", {}, "stun-truncated", "is shorter than a header"},
        {"one byte behind", Join({whole, Bytes(1, 0)}), "stun-trailing-bytes", "carries [1] byte(s) beyond"},
        {"one word behind", Join({whole, Bytes(4, 0)}), "stun-trailing-bytes", "carries [4] byte(s) beyond"},
        {"two messages", Join({whole, Request(21)}), "stun-trailing-bytes", "carries [28] byte(s) beyond"},
        {"length not in words", FromHex("0001 0002 2112a442 0102030405060708090a0b0c 0000"), "stun-unreadable-header",
         "Unable to read header from buffer [00 01 00 02"},
        {"wrong magic cookie", FromHex("0001 0000 2112a443 0102030405060708090a0b0c"), "stun-unreadable-header",
         "Unable to read header from buffer"},
        {"error response with ERROR-CODE", withCode, "", ""},
        {"error response without ERROR-CODE", withoutCode, "stun-error-without-code", "carries no ERROR-CODE"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const auto reader = Make(StunTransportFraming::kDatagram);
        stun::test::ExpectedWarnings warnings;
        const bool refused = std::string(entry.reason).size() > 0;
        // The counters are static and keep the counts of earlier rows, several of which share a
        // reason, so the test compares differences and not totals.
        const uint64_t before = refused ? system::InputDropCounter::CountOf(entry.reason) : 0;
        const uint64_t allBefore = system::InputDropCounter::CountAll();
        bool built = false;
        // A refusal may come from the push or from the build. On both paths built stays false, and
        // a failed build must leave the list empty.
        if (Push(reader, entry.datagram)) {
            std::vector<std::shared_ptr<StunMessage>> messages;
            built = reader->TryBuildMessages(&messages, nullptr);
            EXPECT_EQ(messages.size(), built ? 1u : 0u);
        }
        EXPECT_EQ(built, !refused);
        if (refused) {
            EXPECT_EQ(system::InputDropCounter::CountOf(entry.reason) - before, 1u);
            // The total catches a refusal that is also counted under a second reason, which the
            // check above would miss.
            EXPECT_EQ(system::InputDropCounter::CountAll() - allBefore, 1u) << "counted once";
            EXPECT_TRUE(warnings.Contains(entry.text));
        } else {
            EXPECT_EQ(system::InputDropCounter::CountAll(), allBefore);
        }
        // Nothing was held: the next datagram reads on its own.
        EXPECT_TRUE(Push(reader, Request(22)));
        EXPECT_EQ(Build(reader), (std::vector<uint32_t>{22}));
    }
}

TEST_F(StunBufferedMessageReaderTest, ManySmallChunksAreJoinedByCopyingBeyondFourFragments) {
    const auto reader = Make(StunTransportFraming::kStream);
    const Bytes message = Join({Request(12), Request(13)});
    for (size_t i = 0; i + 1 < message.size(); ++i) {
        // With the 28th byte, at i = 27, the first request is complete. The result stays true
        // while the second one arrives, because nothing is built in between.
        EXPECT_EQ(Push(reader, Slice(message, i, i + 1)), i + 1 >= 28) << i;
    }
    EXPECT_TRUE(Push(reader, Slice(message, message.size() - 1, message.size())));
    EXPECT_EQ(Build(reader), (std::vector<uint32_t>{12, 13}));
}

}  // namespace
}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
