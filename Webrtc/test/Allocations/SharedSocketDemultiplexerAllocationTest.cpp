// What a datagram from a sender no connection knows costs the shared socket's demultiplexer in heap
// allocations, counted (never timed): a flood of them must not allocate per datagram.
#include "../SharedSocketTestConnection.h"

#include "CommonTest/CountingOperatorNew.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using tavrin::test::CountedAllocations;

TEST(SharedSocketDemultiplexerAllocationTest, DatagramsOfUnknownSendersAreDroppedWithoutAllocating) {
    SharedSocketServices services;
    SharedSocketTestConnection a{services, "AAAAAAAAAAAAAAAA", "passwordOfConnectionA1"};
    SharedSocketTestConnection b{services, "BBBBBBBBBBBBBBBB", "passwordOfConnectionB1"};
    const Bytes kinds[] = {{0x80, 0x60, 0x00, 0x01}, {0x16, 0xFE, 0xFD, 0x00, 0x00}, {0x80, 0xC8, 0x00, 0x06}};
    constexpr size_t kDatagrams = 300;
    std::vector<std::shared_ptr<network::SenderReceiverSocketAddressPair>> pairs;
    std::vector<memory::Buffer2> datagrams;
    for (size_t i = 0; i <= kDatagrams; ++i) {
        pairs.push_back(Pair(static_cast<uint16_t>(7000 + i)));
        datagrams.push_back(MakeBuffer(kinds[i % 3]));
    }
    // The first one writes the throttled lines.
    EXPECT_FALSE(services.demultiplexer->TryHandleRead(services.socket, std::move(datagrams[0]), pairs[0]));

    const uint64_t before = CountedAllocations::OnThisThread();
    for (size_t i = 1; i <= kDatagrams; ++i) {
        EXPECT_FALSE(services.demultiplexer->TryHandleRead(services.socket, std::move(datagrams[i]), pairs[i]));
    }
    EXPECT_EQ(CountedAllocations::OnThisThread() - before, 0u);
    EXPECT_EQ(services.demultiplexer->GetRouteCount(), 0u);
    EXPECT_TRUE(a.reads.empty());
    EXPECT_TRUE(b.reads.empty());
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
