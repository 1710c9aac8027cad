// RFC 4571 framing: packets reassembled from a byte stream cut at every point and fed byte by byte,
// in order, sharing the received storage when a frame lies within one piece.
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "Rtp/Parsing/ConnectionOrientedBufferedMessageReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {
namespace {

using memory::Buffer2;
using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::MakeFragmented;
using tavrin::crypto::test::Split;
using tavrin::crypto::test::ToHex;
using View = memory::Buffer2View<const uint8_t*>;

// clang-format off
const std::string kStream =
    // 12 bytes: an RTP header, sequence number 1
    "000c 80600001 00000010 11223344"
    // an empty frame, skipped
    " 0000"
    // 8 bytes: an empty RR
    " 0008 80c90001 11223344"
    // 16 bytes: RTP, sequence number 2, 4 bytes of payload
    " 0010 80600002 00000020 11223344 deadbeef";
// clang-format on

class ConnectionOrientedBufferedMessageReaderTest : public ::testing::Test {
protected:
    // A reader carries an unfinished frame from one Read to the next, so a test takes a new one
    // for each independent stream and keeps it for all pieces of that stream.
    ConnectionOrientedBufferedMessageReader MakeReader() const {
        return ConnectionOrientedBufferedMessageReader(std::make_shared<ConnectionOrientedFrameHeaderReader>(),
                                                       std::make_shared<ConnectionOrientedFramedPacketReader>(),
                                                       bufferFactory);
    }
    // Returns the packets completed by this one piece: none when it ends inside the first frame,
    // several when it closes more than one.
    std::vector<std::string> Feed(ConnectionOrientedBufferedMessageReader* reader, const Buffer2& piece) {
        std::vector<std::string> packets;
        // The bytes are turned into text inside the callback, so the result does not depend on how
        // long the packet's storage lives.
        reader->Read(View(piece), [&](Buffer2&& packet) { packets.push_back(ToHex(BytesOf(packet))); });
        return packets;
    }

    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
};

TEST_F(ConnectionOrientedBufferedMessageReaderTest, ReassemblesFramesCutAnywhere) {
    auto bytes = FromHex(kStream);
    // Three packets for four frames, because the frame of length 0 yields none.
    std::vector<std::string> expectedPackets = {"806000010000001011223344", "80c9000111223344",
                                                "806000020000002011223344deadbeef"};
    // The stream is 14 + 2 + 10 + 18 = 44 bytes. The first cut visits each position from 0 to 44,
    // so it falls inside length prefixes as well as packets; the second moves in steps of 3 to
    // limit the number of runs. Equal cuts, or cuts at either end, ask for a piece with nothing in
    // it.
    for (size_t first = 0; first <= bytes.size(); ++first) {
        for (size_t second = first; second <= bytes.size(); second += 3) {
            SCOPED_TRACE(std::to_string(first) + ", " + std::to_string(second));
            auto reader = MakeReader();
            std::vector<std::string> packets;
            for (const auto& piece : Split(bytes, {first, second})) {
                // Appending in arrival order makes the comparison below check the order of the
                // packets too.
                for (auto& packet : Feed(&reader, MakeFragmented({piece}))) {
                    packets.push_back(packet);
                }
            }
            EXPECT_EQ(packets, expectedPackets);
        }
    }
    // Byte by byte, and each piece itself in two fragments.
    auto reader = MakeReader();
    std::vector<std::string> packets;
    for (size_t index = 0; index < bytes.size(); ++index) {
        // Even the two bytes of a length prefix arrive in separate reads here, so the reader has
        // to remember half a length.
        for (auto& packet : Feed(&reader, MakeFragmented({{bytes[index]}}))) {
            packets.push_back(packet);
        }
    }
    EXPECT_EQ(packets, expectedPackets);
    packets.clear();
    // The same reader goes on after the byte-wise run, which ended on a frame boundary and so must
    // have left nothing behind. The cut at 7 falls after the 2 length bytes and 5 bytes of the
    // first packet, which therefore spans two fragments of one view.
    for (auto& packet : Feed(&reader, MakeFragmented(Split(bytes, {7})))) {
        packets.push_back(packet);
    }
    EXPECT_EQ(packets, expectedPackets);
}

TEST_F(ConnectionOrientedBufferedMessageReaderTest, SharesTheStorageOfAWholeFrameAndCopiesOnlyAnUnfinishedOne) {
    // One whole frame of 4 bytes, then a frame that announces 3 bytes and has 2 of them so far.
    const auto bytes = FromHex("0004 01020304 0003 0506");
    const Buffer2 piece = MakeFragmented({bytes});
    auto reader = MakeReader();
    std::vector<Buffer2> packets;
    reader.Read(View(piece), [&](Buffer2&& packet) { packets.push_back(std::move(packet)); });
    ASSERT_EQ(packets.size(), 1u);
    // Equal addresses prove that nothing was copied: the packet starts 2 bytes into the piece,
    // just behind its length prefix.
    EXPECT_EQ(packets[0].GetFragment(0).GetBytes(), piece.GetFragment(0).GetBytes() + 2);
    // The first byte, 07, completes the pending frame; a whole frame follows.
    const Buffer2 rest = MakeFragmented({FromHex("07 0002 0809")});
    reader.Read(View(rest), [&](Buffer2&& packet) { packets.push_back(std::move(packet)); });
    ASSERT_EQ(packets.size(), 3u);
    // Its bytes came from two separate pieces, so they had to be joined in storage of their own.
    EXPECT_EQ(ToHex(BytesOf(packets[1])), "050607");
    EXPECT_EQ(ToHex(BytesOf(packets[2])), "0809");
    // Shared again, although a pending frame was finished in the same read: 1 byte of that frame
    // plus 2 of length prefix put the packet at offset 3.
    EXPECT_EQ(packets[2].GetFragment(0).GetBytes(), rest.GetFragment(0).GetBytes() + 3);
}

}  // namespace
}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
