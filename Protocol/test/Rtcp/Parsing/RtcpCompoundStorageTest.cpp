// The storage a read compound shares: packets and their pieces kept after the message, the input and
// the reading thread are gone; compounds whose objects outgrow the block; the arena itself without a
// reader (no scope, nested scopes, storage beyond the block).
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "Protocol/Rtcp/Parsing/RtcpGoodbyePacket.h"
#include "Protocol/Rtcp/Parsing/RtcpReceiverReportPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSourceDescriptionPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownSourceDescriptionItem.h"
#include "Rtcp/Parsing/RtcpCompoundArena.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {
namespace {

using memory::Buffer2;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::MakeFragmented;
using tavrin::crypto::test::Split;
using View = memory::Buffer2View<const uint8_t*>;

// clang-format off
const std::string kRtcpCompoundStorageCompound =
    // RR, RC 1: sender 11223344, block for 55667788 (fraction 01, lost 000002, seq 00000003,
    // jitter 4, LSR 5, DLSR 6)
    "81c90007 11223344 55667788 01000002 00000003 00000004 00000005 00000006"
    // SDES, SC 1: chunk 11223344, CNAME (1) of 4 bytes "abcd", end, padding to the word
    " 81ca0003 11223344 01046162 63640000"
    // BYE, SC 2: 11223344 and 99aabbcc
    " 82cb0002 11223344 99aabbcc";
// clang-format on

// An SDES of 31 chunks, each of 20 empty PRIV (8) items and its end: two octets of the wire per item,
// far more in objects, so that the objects outgrow the compound's first block.
std::string ManyTinyItems() {
    std::string hex = "9fca" + std::string("0000");  // the length, set below
    size_t words = 0;
    for (uint32_t chunk = 0; chunk < 31; ++chunk) {
        char ssrc[9];
        std::snprintf(ssrc, sizeof(ssrc), "%08x", 0x10000000u + chunk);
        hex += ssrc;
        // 20 items of 2 octets, then the null octet and 3 of padding: 11 words.
        for (int item = 0; item < 20; ++item) {
            hex += "0800";
        }
        hex += "00000000";
        words += 1 + 11;
    }
    char length[5];
    std::snprintf(length, sizeof(length), "%04zx", words);
    hex.replace(4, 4, length);
    // The compound starts with a report: an RR without blocks from 11223344.
    return "80c90001 11223344 " + hex;
}

class RtcpCompoundStorageTest : public ::testing::Test {
protected:
    std::shared_ptr<RtcpDecryptedCompoundMessage> Read(const std::vector<uint8_t>& bytes, size_t cut) {
        const Buffer2 buffer = MakeFragmented(Split(bytes, {cut}));
        std::shared_ptr<RtcpDecryptedCompoundMessage> message;
        EXPECT_TRUE(reader.TryBuildMessage(View(buffer), 0, &message));
        return message;
    }

    RtcpMessageReaderFactory factory{std::make_shared<memory::BufferFactory>()};
    const RtcpDecryptedCompoundMessageReader& reader = *factory.GetDecryptedCompoundMessageReader();
};

TEST_F(RtcpCompoundStorageTest, PiecesKeptOutliveTheMessageTheInputAndTheReadingThread) {
    const auto bytes = FromHex(kRtcpCompoundStorageCompound);
    for (const size_t cut : {size_t{0}, size_t{30}, bytes.size()}) {
        SCOPED_TRACE(cut);
        std::shared_ptr<RtcpReportPacketReportBlock> block;
        std::shared_ptr<IRtcpSourceDescriptionItem> item;
        std::shared_ptr<IRtcpPacket> goodbye;
        std::thread reading([&] {
            auto message = Read(bytes, cut);
            ASSERT_NE(message, nullptr);
            ASSERT_EQ(message->GetPackets().size(), 3u);
            block = std::static_pointer_cast<RtcpReceiverReportPacket>(message->GetPackets()[0])->GetReportBlocks()[0];
            item = std::static_pointer_cast<RtcpSourceDescriptionPacket>(message->GetPackets()[1])
                       ->GetSourceDescriptionChunks()[0]
                       ->GetSourceDescriptionItems()[0];
            goodbye = message->GetPackets()[2];
        });
        reading.join();
        // The message, the input buffer and the reading thread are gone; each piece still holds the
        // storage it lives in, and the last one dropped frees it.
        EXPECT_EQ(block->mediaSsrc, 0x55667788u);
        EXPECT_EQ(block->delaySinceLastSr, 6u);
        EXPECT_EQ(item->GetContentLength(), 4u);
        EXPECT_EQ(static_cast<const RtcpUnknownSourceDescriptionItem&>(*item).GetContent().GetTotalSize(), 4u);
        EXPECT_EQ(goodbye->GetMediaSsrcs(), (std::vector<rtp::parsing::RtpSsrc>{rtp::parsing::RtpSsrc(0x11223344),
                                                                                rtp::parsing::RtpSsrc(0x99aabbcc)}));
        std::thread dropping([&] { block.reset(); });
        item.reset();
        dropping.join();
        EXPECT_EQ(goodbye->GetMediaSsrcs().at(1), 0x99aabbccu);
        goodbye.reset();
    }
}

TEST_F(RtcpCompoundStorageTest, ADescriptionMakesItsChunksOnceWhenFirstAskedOnAnyThreadAfterTheInputIsGone) {
    const auto bytes = FromHex(kRtcpCompoundStorageCompound);
    // In one fragment, cut inside the description's item, and cut after the whole compound.
    for (const size_t cut : {size_t{0}, size_t{42}, bytes.size()}) {
        SCOPED_TRACE(cut);
        std::shared_ptr<IRtcpPacket> packet = Read(bytes, cut)->GetPackets().at(1);
        const auto& sdes = static_cast<const RtcpSourceDescriptionPacket&>(*packet);
        std::vector<std::tuple<uint32_t, RtcpSourceDescriptionMessageType, uint8_t>> visited;
        sdes.ForEachItem([&](rtp::parsing::RtpSsrc ssrc, RtcpSourceDescriptionMessageType type, uint8_t length) {
            visited.emplace_back(ssrc.GetValue(), type, length);
        });
        EXPECT_EQ(visited, (std::vector<std::tuple<uint32_t, RtcpSourceDescriptionMessageType, uint8_t>>{
                               {0x11223344u, RtcpSourceDescriptionMessageType::kCname, 4}}));
        constexpr size_t kAsking = 4;
        const std::pmr::vector<std::shared_ptr<RtcpSourceDescriptionChunk>>* seen[kAsking] = {};
        std::vector<std::thread> asking;
        for (size_t index = 0; index < kAsking; ++index) {
            asking.emplace_back([&, index] { seen[index] = &sdes.GetSourceDescriptionChunks(); });
        }
        for (auto& thread : asking) {
            thread.join();
        }
        for (const auto* chunks : seen) {
            EXPECT_EQ(chunks, seen[0]);
        }
        const auto& chunks = sdes.GetSourceDescriptionChunks();
        ASSERT_EQ(chunks.size(), 1u);
        EXPECT_EQ(chunks[0]->GetSsrc().GetValue(), 0x11223344u);
        ASSERT_EQ(chunks[0]->GetSourceDescriptionItems().size(), 1u);
        const auto& item =
            static_cast<const RtcpUnknownSourceDescriptionItem&>(*chunks[0]->GetSourceDescriptionItems()[0]);
        EXPECT_EQ(item.GetSourceDescriptionMessageType(), RtcpSourceDescriptionMessageType::kCname);
        uint8_t content[4] = {};
        ASSERT_EQ(item.GetContent().GetTotalSize(), sizeof(content));
        memory::Buffer2ViewAccessor::ReadBytes(View(item.GetContent()), content, 0, sizeof(content));
        EXPECT_EQ(std::string(content, content + sizeof(content)), "abcd");
        EXPECT_TRUE(sdes.VerifyValid(nullptr));
        EXPECT_EQ(sdes.GetSize(), 16u);
        // A chunk kept outlives the packet.
        const auto kept = chunks[0];
        packet.reset();
        EXPECT_EQ(kept->GetSourceDescriptionItems()[0]->GetContentLength(), 4u);
    }
}

TEST_F(RtcpCompoundStorageTest, ACompoundWhoseObjectsOutgrowItsBlockReadsWhole) {
    const auto bytes = FromHex(ManyTinyItems());
    for (const size_t cut : {size_t{0}, bytes.size() / 2}) {
        SCOPED_TRACE(cut);
        const auto message = Read(bytes, cut);
        ASSERT_NE(message, nullptr);
        ASSERT_EQ(message->GetPackets().size(), 2u);
        const auto& sdes = static_cast<const RtcpSourceDescriptionPacket&>(*message->GetPackets()[1]);
        ASSERT_EQ(sdes.GetSourceDescriptionChunks().size(), 31u);
        ASSERT_EQ(sdes.GetMediaSsrcs().size(), 31u);
        EXPECT_EQ(sdes.GetMediaSsrcs()[30], 0x1000001eu);
        // Each chunk's 20 items visited in order with its SSRC.
        size_t visited = 0;
        sdes.ForEachItem([&](rtp::parsing::RtpSsrc ssrc, RtcpSourceDescriptionMessageType type, uint8_t length) {
            EXPECT_EQ(ssrc.GetValue(), 0x10000000u + visited / 20);
            EXPECT_EQ(type, RtcpSourceDescriptionMessageType::kPriv);
            EXPECT_EQ(length, 0u);
            ++visited;
        });
        EXPECT_EQ(visited, 31u * 20u);
        for (const auto& chunk : sdes.GetSourceDescriptionChunks()) {
            ASSERT_EQ(chunk->GetSourceDescriptionItems().size(), 20u);
            EXPECT_EQ(chunk->GetSourceDescriptionItems().back()->GetSourceDescriptionMessageType(),
                      RtcpSourceDescriptionMessageType::kPriv);
        }
        EXPECT_EQ(message->GetTotalLength(), bytes.size());
    }
}

struct Counted {
    explicit Counted(int* alive) : alive(alive) { ++*alive; }
    ~Counted() { --*alive; }
    int* const alive;
    // Big enough that a few of them fill a small block.
    char payload[200] = {};
};

TEST(RtcpCompoundArenaTest, ObjectsComeFromTheOpenArenaAndLiveOnAfterIt) {
    int alive = 0;
    std::vector<std::shared_ptr<Counted>> kept;
    std::shared_ptr<std::pmr::vector<int>> list;
    EXPECT_EQ(RtcpCompoundArena::Current(), nullptr);
    EXPECT_EQ(RtcpCompoundArena::CurrentResource(), std::pmr::get_default_resource());
    {
        // Room for two of the objects: the rest, and the list, come from further blocks.
        const RtcpCompoundArena::Scope outer(512);
        const RtcpCompoundArena* const arena = RtcpCompoundArena::Current();
        ASSERT_NE(arena, nullptr);
        for (int index = 0; index < 40; ++index) {
            kept.push_back(RtcpCompoundArena::MakeShared<Counted>(&alive));
        }
        list = RtcpCompoundArena::MakeShared<std::pmr::vector<int>>(RtcpCompoundArena::CurrentResource());
        for (int index = 0; index < 1000; ++index) {
            list->push_back(index);
        }
        {
            const RtcpCompoundArena::Scope inner(64);
            EXPECT_NE(RtcpCompoundArena::Current(), arena);
            kept.push_back(RtcpCompoundArena::MakeShared<Counted>(&alive));
        }
        EXPECT_EQ(RtcpCompoundArena::Current(), arena);
        EXPECT_GE(arena->GetUsedSize(), 40 * sizeof(Counted) + 1000 * sizeof(int));
    }
    EXPECT_EQ(RtcpCompoundArena::Current(), nullptr);
    EXPECT_EQ(alive, 41);
    for (size_t index = 0; index < kept.size(); ++index) {
        EXPECT_EQ(kept[index]->alive, &alive);
    }
    EXPECT_EQ(list->at(999), 999);
    kept.erase(kept.begin(), kept.begin() + 20);
    EXPECT_EQ(alive, 21);
    kept.clear();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(list->size(), 1000u);
    list.reset();
    // Without an open arena, from the heap.
    const auto alone = RtcpCompoundArena::MakeShared<Counted>(&alive);
    EXPECT_EQ(alive, 1);
}

TEST(RtcpCompoundArenaTest, PiecesOfAnySizeAndAlignmentKeepApartAndAligned) {
    // Sizes off every boundary and alignments below, at and above the fundamental one, in a block
    // too small for them all: each piece is aligned as asked, and a piece filled after the others
    // changes none of them.
    const RtcpCompoundArena::Scope arena(64);
    std::pmr::memory_resource* const resource = RtcpCompoundArena::CurrentResource();
    struct Piece {
        uint8_t* bytes;
        size_t size;
    };
    std::vector<Piece> pieces;
    const size_t sizes[] = {1, 3, 8, 15, 16, 17, 100, 4095, 5000};
    const size_t alignments[] = {1, 2, 8, 16, 32, 64};
    for (const size_t size : sizes) {
        for (const size_t alignment : alignments) {
            auto* const bytes = static_cast<uint8_t*>(resource->allocate(size, alignment));
            EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % alignment, 0u) << size << " " << alignment;
            std::fill(bytes, bytes + size, static_cast<uint8_t>(pieces.size()));
            pieces.push_back({bytes, size});
        }
    }
    for (size_t index = 0; index < pieces.size(); ++index) {
        const Piece& piece = pieces[index];
        EXPECT_EQ(std::count(piece.bytes, piece.bytes + piece.size, static_cast<uint8_t>(index)),
                  static_cast<std::ptrdiff_t>(piece.size))
            << index;
    }
}

// An object that holds others, of any arena, and counts itself.
struct Holder {
    explicit Holder(int* alive) : counted(alive) {}
    Counted counted;
    std::vector<std::shared_ptr<void>> held;
};

TEST(RtcpCompoundArenaTest, ObjectsOfTwoArenasHoldingEachOtherGoTogetherAndAKeptOneOutlivesThem) {
    // Each cascade gives its arena's holds back at its end; one of an arena inside a cascade of the
    // other, and one of the same arena again inside that, are counted by their own arena. A wrong
    // count frees an arena too early (a use after free) or never (a leak), both reported here.
    for (const bool dropOnAnotherThread : {false, true}) {
        SCOPED_TRACE(dropOnAnotherThread);
        int alive = 0;
        std::shared_ptr<Holder> top;
        std::shared_ptr<Counted> kept;
        {
            const RtcpCompoundArena::Scope first(512);
            top = RtcpCompoundArena::MakeShared<Holder>(&alive);
            const auto inFirst = RtcpCompoundArena::MakeShared<Holder>(&alive);
            kept = RtcpCompoundArena::MakeShared<Counted>(&alive);
            inFirst->held.push_back(kept);
            for (int index = 0; index < 3; ++index) {
                inFirst->held.push_back(RtcpCompoundArena::MakeShared<Counted>(&alive));
            }
            {
                const RtcpCompoundArena::Scope second(512);
                const auto inSecond = RtcpCompoundArena::MakeShared<Holder>(&alive);
                for (int index = 0; index < 3; ++index) {
                    inSecond->held.push_back(RtcpCompoundArena::MakeShared<Counted>(&alive));
                }
                // Back to the first arena from within the second.
                inSecond->held.push_back(inFirst);
                top->held.push_back(inSecond);
            }
            top->held.push_back(RtcpCompoundArena::MakeShared<Counted>(&alive));
        }
        EXPECT_EQ(alive, 11);
        if (dropOnAnotherThread) {
            std::thread dropping([&] { top.reset(); });
            dropping.join();
        } else {
            top.reset();
        }
        // All but the kept one are gone; it still reads its arena's storage.
        EXPECT_EQ(alive, 1);
        EXPECT_EQ(kept->alive, &alive);
        kept.reset();
        EXPECT_EQ(alive, 0);
    }
}

}  // namespace
}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
