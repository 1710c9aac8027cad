// Real compounds spoiled as a hostile peer would spoil them (flipped bits, cut short, lengths of
// 0xffff, bytes of no packet at all), plain and as SRTCP: none trips a debug assertion (which fails
// the test), every refused one is counted once, and every one taken is written back to its bytes.
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/InputDropCounter.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/InteropCorpus.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {
namespace {

using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::MakeFragmented;
using tavrin::crypto::test::Split;
using tavrin::crypto::test::ToHex;

std::vector<std::vector<uint8_t>> CorpusCompounds() {
    std::vector<std::vector<uint8_t>> compounds;
    for (const auto& entry : std::filesystem::directory_iterator(tavrin::test::InteropCorpus("rtcp"))) {
        std::ifstream stream(entry.path(), std::ios::binary);
        compounds.emplace_back(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }
    return compounds;
}

// One spoiled copy of a compound; the kind is chosen by the generator.
std::vector<uint8_t> Spoil(std::vector<uint8_t> bytes, std::mt19937* random) {
    switch ((*random)() % 4) {
        case 0:
            for (int flips = 1 + (*random)() % 3; flips > 0 && !bytes.empty(); --flips) {
                bytes[(*random)() % bytes.size()] ^= static_cast<uint8_t>(1u << (*random)() % 8);
            }
            break;
        case 1:
            bytes.resize(bytes.empty() ? 0 : (*random)() % bytes.size());
            break;
        case 2:
            // A length field of 0xffff on a word boundary, the first packet's or a later one's.
            if (bytes.size() >= 4) {
                const size_t word = 4 * ((*random)() % (bytes.size() / 4));
                bytes[word + 2] = 0xff;
                bytes[word + 3] = 0xff;
            }
            break;
        default:
            bytes.resize((*random)() % 64);
            for (auto& byte : bytes) {
                byte = static_cast<uint8_t>((*random)());
            }
            break;
    }
    return bytes;
}

TEST(RtcpHostileInputTest, SpoiledCompoundsAreCountedOnceOrWrittenBackWhole) {
    const auto compounds = CorpusCompounds();
    ASSERT_FALSE(compounds.empty());
    const RtcpMessageReaderFactory factory(std::make_shared<memory::BufferFactory>());
    const auto& reader = *factory.GetDecryptedCompoundMessageReader();
    const auto& writer = *factory.GetDecryptedCompoundMessageWriter();
    const auto& encryptedReader = *factory.GetEncryptedMessageReader();
    const protocol::crypto::SrtpProtectionProfile& profile = *protocol::crypto::kSrtpAes128CmSha1_80;
    std::mt19937 random(2026);
    size_t taken = 0;
    size_t refused = 0;
    for (int round = 0; round < 3000; ++round) {
        const auto bytes = Spoil(compounds[random() % compounds.size()], &random);
        SCOPED_TRACE(ToHex(bytes));
        const memory::Buffer2 buffer = MakeFragmented(Split(bytes, {bytes.size() / 2}));
        const memory::Buffer2View<const uint8_t*> view(buffer);
        const uint64_t before = system::InputDropCounter::CountOf("rtcp-malformed-compound");
        std::shared_ptr<RtcpDecryptedCompoundMessage> message;
        if (reader.TryBuildMessage(view, 0, &message)) {
            ++taken;
            EXPECT_EQ(system::InputDropCounter::CountOf("rtcp-malformed-compound"), before);
            memory::Buffer2 written;
            ASSERT_TRUE(writer.TryWritePayloadToBuffer(message, &written));
            EXPECT_EQ(ToHex(BytesOf(written)), ToHex(bytes));
        } else {
            ++refused;
            EXPECT_EQ(system::InputDropCounter::CountOf("rtcp-malformed-compound"), before + 1);
        }
        const uint64_t encryptedBefore = system::InputDropCounter::CountOf("rtcp-malformed-encrypted");
        std::shared_ptr<IRtcpMessage> encrypted;
        const bool framed = encryptedReader.TryBuildMessage(view, profile, 0, &encrypted);
        EXPECT_EQ(system::InputDropCounter::CountOf("rtcp-malformed-encrypted"), encryptedBefore + (framed ? 0 : 1));
    }
    // The spoiling leaves some compounds whole enough to read and refuses the others.
    EXPECT_GT(taken, 100u);
    EXPECT_GT(refused, 1000u);
}

}  // namespace
}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
