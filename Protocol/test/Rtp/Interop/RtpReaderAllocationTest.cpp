// What reading received RTP costs in heap allocations, counted (never timed): every packet of the
// interoperability corpus that reads, as RTP or as SRTP, read again and again into one message that
// every other packet also goes through, allocates nothing and reads as a fresh message does.
#include "CommonTest/CountingOperatorNew.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/InteropCorpus.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "Rtp/Parsing/RtpMessageReaderFactory.h"
#include "Rtp/Parsing/RtpMessageWriterFactory.h"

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

using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::MakeFragmented;
using tavrin::crypto::test::ToHex;
using tavrin::test::CountedAllocations;

TEST(RtpReaderAllocationTest, PacketsReadIntoAReusedMessageWithoutAllocating) {
    const auto reader = RtpMessageReaderFactory().CreateRtpReader();
    const auto writer = RtpMessageWriterFactory(std::make_shared<memory::BufferFactory>()).CreateRtpWriter();
    auto plain = std::make_shared<protocol::test::FakeDtlsContextRetriever>();
    plain->enabled = false;
    auto srtp = std::make_shared<protocol::test::FakeDtlsContextRetriever>();
    srtp->verified[protocol::crypto::CryptoType::Remote].protectionProfile = protocol::crypto::kSrtpAes128CmSha1_80;
    size_t reads = 0;
    // One message for every packet and framing in turn: nothing of one packet may stay in the next.
    RtpMessage message;
    for (const auto& entry : std::filesystem::directory_iterator(tavrin::test::InteropCorpus("rtp"))) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream stream(entry.path(), std::ios::binary);
        const std::vector<uint8_t> packet((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        for (const auto& retriever : {plain, srtp}) {
            SCOPED_TRACE(retriever->enabled);
            // As SRTP, the packet with a tag behind it.
            std::vector<uint8_t> bytes = packet;
            if (retriever->enabled) {
                bytes.insert(bytes.end(), 10, 0xf0);
            }
            const memory::Buffer2 received = MakeFragmented({bytes});
            tavrin::test::ExpectedDebugAssertions refusals;
            std::shared_ptr<RtpMessage> fresh;
            const bool read = reader->TryBuildMessage(received.CreateShallowCopy(), retriever, 0, &fresh);
            const uint64_t before = CountedAllocations::OnThisThread();
            for (int round = 0; round < 100; ++round) {
                ASSERT_EQ(reader->TryBuildMessage(received.CreateShallowCopy(), retriever, 0, &message), read);
            }
            EXPECT_EQ(CountedAllocations::OnThisThread() - before, 0u);
            if (!read) {
                EXPECT_FALSE(message.originalBuffer.has_value()) << "a refused packet leaves the message empty";
                continue;
            }
            ++reads;
            memory::Buffer2 written;
            ASSERT_TRUE(writer->TryWriteMessage(message, &written));
            EXPECT_EQ(ToHex(BytesOf(written)), ToHex(bytes));
            EXPECT_EQ(message.payload.GetTotalSize(), fresh->payload.GetTotalSize());
            EXPECT_EQ(message.encryptedPayload.GetTotalSize(), fresh->encryptedPayload.GetTotalSize());
            EXPECT_EQ(message.headerExtension.has_value(), fresh->headerExtension.has_value());
        }
    }
    EXPECT_GE(reads, 16u);
}

}  // namespace
}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
