// What reading received RTP costs in heap allocations, counted (never timed): every packet of the
// interoperability corpus that reads, read again and again into one message, allocates nothing.
#include "CommonTest/CountingOperatorNew.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/InteropCorpus.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "Rtp/Parsing/RtpMessageReaderFactory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {
namespace {

using tavrin::crypto::test::MakeFragmented;
using tavrin::test::CountedAllocations;

TEST(RtpReaderAllocationTest, PacketsReadIntoAReusedMessageWithoutAllocating) {
    const auto reader = RtpMessageReaderFactory().CreateRtpReader();
    auto plain = std::make_shared<protocol::test::FakeDtlsContextRetriever>();
    plain->enabled = false;
    size_t packets = 0;
    RtpMessage message;
    for (const auto& entry : std::filesystem::directory_iterator(tavrin::test::InteropCorpus("rtp"))) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream stream(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        const memory::Buffer2 received = MakeFragmented({bytes});
        tavrin::test::ExpectedDebugAssertions refusals;
        if (!reader->TryBuildMessage(received.CreateShallowCopy(), plain, 0, &message)) {
            continue;
        }
        ++packets;
        const uint64_t before = CountedAllocations::OnThisThread();
        for (int round = 0; round < 100; ++round) {
            ASSERT_TRUE(reader->TryBuildMessage(received.CreateShallowCopy(), plain, 0, &message));
        }
        EXPECT_EQ(CountedAllocations::OnThisThread() - before, 0u);
        EXPECT_EQ(message.originalBuffer->GetTotalSize(), bytes.size());
    }
    EXPECT_GE(packets, 8u);
}

}  // namespace
}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
