// What reading and walking a real compound costs in heap allocations, counted (never timed): a
// regression that makes the readers allocate more per packet fails here.
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"
#include "CommonTest/CountingOperatorNew.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/InteropCorpus.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {
namespace {

using tavrin::test::CountedAllocations;

// pion's RR (one block), SDES (one CNAME), BYE, PLI, RRR (RTPFB format 5, kept as read) and APP.
constexpr const char* kCompound = "pion_compound_rr_sdes_bye_pli_rrr_app.bin";
// The message, its packets and their pieces and lists share one block of storage, and the block the
// compound before gave back on this thread serves again: nothing from the heap.
constexpr uint64_t kMostAllocations = 0;

TEST(RtcpCompoundAllocationTest, ACompoundReadsAndWalksWithinItsAllocationBudget) {
    std::ifstream file(tavrin::test::InteropCorpus("rtcp") / kCompound, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty());
    const memory::Buffer2 buffer = tavrin::crypto::test::MakeFragmented({bytes});
    const RtcpMessageReaderFactory factory(std::make_shared<memory::BufferFactory>());
    const auto& reader = *factory.GetDecryptedCompoundMessageReader();
    std::shared_ptr<RtcpDecryptedCompoundMessage> message;
    // The first read sets up what is made once (the throttles of the log lines, say).
    ASSERT_TRUE(reader.TryBuildMessage(memory::Buffer2View<const uint8_t*>(buffer), 0, &message));
    message.reset();
    const uint64_t before = CountedAllocations::OnThisThread();
    ASSERT_TRUE(reader.TryBuildMessage(memory::Buffer2View<const uint8_t*>(buffer), 0, &message));
    uint64_t sum = 0;
    for (const auto& packet : message->GetPackets()) {
        sum += packet->GetSize() + static_cast<uint64_t>(packet->GetPayloadType());
        for (const auto& source : packet->GetMediaSsrcs()) {
            sum += source.GetValue();
        }
    }
    const uint64_t allocations = CountedAllocations::OnThisThread() - before;
    EXPECT_EQ(message->GetPackets().size(), 6u);
    EXPECT_NE(sum, 0u);
    EXPECT_LE(allocations, kMostAllocations);
    RecordProperty("allocations", static_cast<int>(allocations));
    std::cout << "allocations per compound: " << allocations << std::endl;
}

}  // namespace
}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
