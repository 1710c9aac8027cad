// The abs-send-time element (id 3, 24-bit 6.18 fixed-point seconds) written into outgoing RTP
// payloads and taken out of incoming ones: the value against hand-worked times, replaced in place,
// both block forms, blocks that cannot carry or be read, short payloads, other media passed as
// they are, and containers keeping their assembly line.
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadRewriter.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "Rtp/AbsoluteSendTimeHeaderExtensionRemovingFilter.h"
#include "Rtp/AbsoluteSendTimeStampingFilter.h"
#include "Rtp/Parsing/RtpHeaderExtensionBuilder.h"
#include "Rtp/Parsing/RtpHeaderExtensionReaderFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using pipeline::Payload;
using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::ToHex;
using PayloadForm = AbsoluteSendTimeStampingFilter<const std::shared_ptr<Payload>&>;
using ContainerForm = AbsoluteSendTimeStampingFilter<pipeline::PayloadContainer&&>;

// An RTP payload whose data begins with the block (hex) and goes on with the rest (hex); the
// nominal block size when given, else the block's.
std::shared_ptr<Payload> PayloadOf(const std::string& block, const std::string& rest, int nominalSize = -1,
                                   pipeline::MediaType type = pipeline::MediaType::kRtp) {
    pipeline::rtp::RtpPayloadInfo info;
    auto bytes = FromHex(block);
    // Any negative size means the block's own. A larger one claims bytes the data may not have, as
    // with 12 for a payload of 4, which is how the tests build payloads that are too short.
    info.extensionHeaderSize = static_cast<uint32_t>(nominalSize >= 0 ? nominalSize : static_cast<int>(bytes.size()));
    const auto after = FromHex(rest);
    bytes.insert(bytes.end(), after.begin(), after.end());
    pipeline::PayloadBuilder builder;
    // The type goes to the payload and to its info alike, so the two never disagree about whether
    // this is RTP.
    return builder.WithMediaType(type)
        .WithMediaData(protocol::test::BufferOf(bytes))
        .WithPayloadInfo(pipeline::PayloadInfo(info, type))
        .BuildPayload();
}

class AbsoluteSendTimeFiltersTest : public ::testing::Test {
protected:
    // The payloads the filter passes on.
    template <typename Filter>
    std::vector<std::shared_ptr<Payload>> Run(Filter& filter, const std::shared_ptr<Payload>& payload) {
        std::vector<std::shared_ptr<Payload>> out;
        // For filters that take a shared payload. The caller keeps its reference, so the input can
        // be checked afterwards; an empty result means the filter dropped the payload.
        filter.ApplyFilter(payload, [&out](const std::shared_ptr<Payload>& p) { out.push_back(p); });
        return out;
    }

    // Steady clock at 1.5 s: abs-send-time 0x060000.
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>(1500000);
    // Used by the stamping and the removing filters alike, so both write blocks with the same
    // writer.
    std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory> builders_ =
        std::make_shared<parsing::ExtendedPayloadBuilderFactory>(std::make_shared<memory::BufferFactory>(),
                                                                 parsing::RtpHeaderExtensionWriter());
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Test", boost::none, false);
};

TEST_F(AbsoluteSendTimeFiltersTest, SendTimeIsTheLowSixSecondBitsAndTopEighteenFractionBits) {
    // The seconds fill the top 6 bits and the fraction the low 18: 1.5 s is 1.5 * 2^18 = 393216,
    // or 0x060000. The seconds wrap at 64. The fraction is cut off, not rounded: 3 us is 0.79 of a
    // step and gives 0, 4 us is 1.05 and gives 1, and 63999999 us stays at 0xffffff where rounding
    // would wrap it to 0.
    const std::vector<std::pair<int64_t, uint32_t>> cases = {
        {0, 0x000000},        {250000, 0x010000},   {1500000, 0x060000},
        {63999999, 0xffffff}, {64000000, 0x000000}, {1000000000, 0xa00000},  // 1,000 s: 1,000 mod 64 = 40 seconds
        {3, 0x000000},        {4, 0x000001},                                 // 2^-18 s is 3.81 us
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AbsoluteSendTimeStamper::ToAbsoluteSendTime(std::chrono::microseconds(c.first)), c.second)
            << c.first << " us";
    }
}

TEST_F(AbsoluteSendTimeFiltersTest, StampingAddsOrReplacesTheElementInEitherForm) {
    struct Case {
        const char* name;
        std::string block;
        std::string expected;  // the block passed on
    };
    // In the one-byte form 0x32 is id 3 with the length less one, so three bytes follow; the
    // two-byte form writes id 03 and the plain length 03. The word after the profile counts 32-bit
    // words without the header. 0x35 claims six bytes where three are left, so that block is
    // unreadable and is replaced, not extended.
    const std::vector<Case> cases = {
        {"no block: a one-byte block", "", "bede0001 32060000"},
        {"ids 1, 3, 5: 3 replaced in place", "bede0003 10aa32aa bbcc5206 41900000",
         "bede0003 10aa3206 00005206 41900000"},
        {"appended after others", "bede0001 52064190", "bede0002 52064190 32060000"},
        {"two-byte form", "10000002 0303aabb cc000000", "10000002 03030600 00000000"},
        {"unreadable block: only the new element", "bede0001 35aabbcc", "bede0001 32060000"},
        {"a profile without elements: kept, nothing added", "abcd0001 11223344", "abcd0001 11223344"},
    };
    PayloadForm filter(clock_, builders_, logger_);
    tavrin::test::ExpectedDebugAssertions unreadable;  // the block reader reports the bad element
    for (const auto& c : cases) {
        const auto out = Run(filter, PayloadOf(c.block, "8899"));
        ASSERT_EQ(out.size(), 1u) << c.name;
        // The trailing 8899 stands for the media data: it must follow the new block directly,
        // whether the block grew or kept its size.
        EXPECT_EQ(ToHex(BytesOf(out[0]->GetBuffer2())), ToHex(FromHex(c.expected + "8899"))) << c.name;
        // Later readers find the media data by this size, so it has to change with the block: from
        // 0 to 8 when one is added, from 8 to 12 when an element is appended.
        EXPECT_EQ(out[0]->GetPayloadInfo().GetRtpInfo().extensionHeaderSize, FromHex(c.expected).size()) << c.name;
    }
    // The growth in the cases above stays within this figure: the largest is 8 bytes, a header
    // word and one element word where there was no block.
    EXPECT_EQ(filter.GetPotentialSizeAddedToContainer(), 12u);

    const auto srtp = PayloadOf("", "8899", -1, pipeline::MediaType::kSrtp);
    const auto passed = Run(filter, srtp);
    ASSERT_EQ(passed.size(), 1u);
    // The same object comes back, so a payload of another type is neither stamped nor copied.
    EXPECT_EQ(passed[0], srtp);
    // Four bytes of data against a claimed block of 12: the payload is dropped, not passed on
    // unstamped.
    EXPECT_TRUE(Run(filter, PayloadOf("bede", "", 12)).empty()) << "shorter than its block";
}

// The block as reading it, setting the element and writing it again gives it (0x060000, the
// fixture's time), for blocks in every layout the reader takes.
std::string RebuiltBlock(const std::string& block) {
    // The reader and the builder share this map, so an element is read and written under the same
    // id.
    const auto map = parsing::RtpHeaderExtensionMap::CreateDefault();
    parsing::RtpHeaderExtensionBuilder builder(map);
    const auto bytes = FromHex(block);
    const memory::Buffer2 data = protocol::test::BufferOf(bytes);
    parsing::RtpHeaderExtension read;
    // A block that cannot be read leaves the builder empty, and the result is a block with the
    // send time alone, as the filter gives it.
    if (parsing::RtpHeaderExtensionReaderFactory(map).GetHeaderExtensionReader().TryRead(
            memory::Buffer2View<const uint8_t*>(data), bytes.size(), nullptr, &read)) {
        builder.WithHeaderExtension(std::move(read));
    }
    // Sets the value whether or not the block had one. It is fixed to the clock's 1.5 s, so a test
    // that moved the clock could not compare with it.
    builder.WithElement(sdp::HeaderExtensionElementDataType::kAbsoluteSendTime, 0x060000);
    parsing::RtpHeaderExtension built;
    EXPECT_TRUE(builder.TryBuildHeaderExtension(&built)) << block;
    std::vector<uint8_t> written(built.GetBlockLength());
    memory::Buffer2 out = protocol::test::BufferOf(written);
    // The writer reports how much it wrote; anything but the full block length would leave the
    // rest of the buffer unset.
    EXPECT_EQ(parsing::RtpHeaderExtensionWriter().AddToBuffer(built, memory::Buffer2View<uint8_t*>(out), 0),
              written.size())
        << block;
    // Lower-case hex without spaces, two digits per byte, which is why the caller halves its
    // length to get the block size.
    return ToHex(BytesOf(out));
}

// Checks the filter against the slow way of reading, setting and writing again, so a shortcut that
// patches the bytes must give the same result as the full rebuild for each layout.
TEST_F(AbsoluteSendTimeFiltersTest, StampingGivesTheRebuiltBlockAndLeavesTheInputAsItWas) {
    // A zero byte is padding and may stand between elements. In the one-byte form id 15, here
    // 0xf0, ends the list, so a 0x32 behind it is not an element. 0x5f asks for 16 bytes where 3
    // are left, and the two-byte length 09 for 9 where 6 are left. Padding that fills a whole word
    // is not written again: 12 bytes become 8.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"element among others", "bede0003 10aa32aa bbcc5206 41900000"},
        {"padding between elements", "bede0003 10aa0000 32aabbcc 52064190"},
        {"three bytes of trailing padding", "bede0002 32aabbcc 10000000"},
        {"a word of trailing padding: the block shrinks", "bede0002 32aabbcc 00000000"},
        {"two of them: the first is set", "bede0002 32aabbcc 32ddeeff"},
        {"the element after an end of the list: one is added", "bede0002 f0000000 32aabbcc"},
        {"the element before an end of the list", "bede0002 32aabbcc f0112233"},
        {"the element with two bytes: replaced", "bede0001 31aabb00"},
        {"malformed after the element", "bede0002 32aabbcc 5f000000"},
        {"two-byte form", "10000003 0303aabb cc000205 06000000"},
        {"two-byte form, a header past the end", "10000002 0303aabb cc000003"},
        {"two-byte form, a length past the end", "10000002 0309aabb cc000000"},
        {"two-byte form, the element after padding", "10000002 00000303 aabbcc00"},
        {"an empty two-byte block", "10000000"},
    };
    PayloadForm filter(clock_, builders_, logger_);
    tavrin::test::ExpectedDebugAssertions malformed;  // the block reader reports the bad elements
    for (const auto& [name, block] : cases) {
        const auto input = PayloadOf(block, "8899");
        // Taken before the filter runs, since the buffer itself would show a write made in place.
        const std::string before = ToHex(BytesOf(input->GetBuffer2()));
        const auto out = Run(filter, input);
        ASSERT_EQ(out.size(), 1u) << name;
        // The expected block is worked out from the same hex, not from the filter's output, so the
        // two paths stay independent.
        const std::string expected = RebuiltBlock(block);
        EXPECT_EQ(ToHex(BytesOf(out[0]->GetBuffer2())), expected + "8899") << name;
        EXPECT_EQ(out[0]->GetPayloadInfo().GetRtpInfo().extensionHeaderSize, expected.size() / 2) << name;
        // This payload was not handed over and is still held here, so the filter must stamp a
        // copy.
        EXPECT_EQ(ToHex(BytesOf(input->GetBuffer2())), before) << name << ": the input's bytes changed";
    }
    // A nominal block size beyond the length word: the bytes between are dropped.
    const auto out = Run(filter, PayloadOf("bede0001 32aabbcc 11223344", "8899"));
    ASSERT_EQ(out.size(), 1u);
    // The length word covers 8 of the 12 nominal bytes. The media data is still taken from offset
    // 12, so 8899 follows the new block and 11223344 is gone.
    EXPECT_EQ(ToHex(BytesOf(out[0]->GetBuffer2())), "bede0001320600008899");
}

// The element replaced where it stands whatever fragments hold the data, as long as the block lies
// in the first one: the bytes behind it in that fragment and in the others follow the new block
// unchanged, and the input keeps its own bytes. Only a new block and four fragments behind it are
// more than a buffer holds: they are flattened into one, with the debug assertion that reports it.
TEST_F(AbsoluteSendTimeFiltersTest, StampingAnExistingElementKeepsTheDataBehindTheBlockInAnyFragments) {
    // The element begins in the middle of a word and the block keeps its 12 bytes, so a wrong
    // offset would damage the element before it or the padding behind.
    const std::string block = "bede0002 10aa32aa bbcc0000";
    const std::string rest = "8899 aabb ccdd eeff";
    const std::string expected = "bede000210aa3206 00000000" + rest;
    const size_t blockSize = FromHex(block).size();
    struct Case {
        const char* name;
        // Byte offsets into block and rest together at which a new fragment begins; an empty list
        // leaves one fragment.
        std::vector<size_t> splits;
        size_t flattened;
    };
    // The new block takes one fragment. With splits at 12, 14 and 17 the rest takes three more,
    // four in all, which still fits. With 13, 16 and 18 one byte of the rest is left over from the
    // first fragment, so the parts are block, 1, 3, 2 and 2 bytes: five, which forces the
    // flattening.
    const std::vector<Case> cases = {
        {"one fragment", {}, 0},
        {"the block alone in the first fragment", {blockSize}, 0},
        {"the rest in three fragments", {blockSize, blockSize + 2, blockSize + 5}, 0},
        {"part of the rest in the first fragment", {blockSize + 3}, 0},
        {"part of the rest in the first, then three fragments", {blockSize + 1, blockSize + 4, blockSize + 6}, 1},
    };
    PayloadForm filter(clock_, builders_, logger_);
    for (const auto& [name, splits, flattened] : cases) {
        // Made anew for each case, so that the count starts at zero and belongs to this case
        // alone.
        const tavrin::test::ExpectedDebugAssertions assertions;
        auto bytes = FromHex(block);
        const auto after = FromHex(rest);
        bytes.insert(bytes.end(), after.begin(), after.end());
        pipeline::rtp::RtpPayloadInfo info;
        info.extensionHeaderSize = static_cast<uint32_t>(blockSize);
        pipeline::PayloadBuilder builder;
        const auto input =
            builder.WithMediaType(pipeline::MediaType::kRtp)
                .WithMediaData(tavrin::crypto::test::MakeFragmented(tavrin::crypto::test::Split(bytes, splits)))
                .WithSequenceNumber(70000)
                .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kRtp))
                .BuildPayload();
        const auto out = Run(filter, input);
        ASSERT_EQ(out.size(), 1u) << name;
        EXPECT_EQ(ToHex(BytesOf(out[0]->GetBuffer2())), ToHex(FromHex(expected))) << name;
        EXPECT_EQ(out[0]->GetPayloadInfo().GetRtpInfo().extensionHeaderSize, blockSize) << name;
        // 70000 does not fit in 16 bits, so this also shows that the rewritten payload keeps the
        // full number, not just the part an RTP header carries.
        EXPECT_EQ(out[0]->GetSequenceNumber(), 70000u) << name;
        EXPECT_EQ(ToHex(BytesOf(input->GetBuffer2())), ToHex(bytes)) << name << ": the input's bytes changed";
        // Zero matters as much as one: the result's bytes are the same either way, so an unneeded
        // flattening would show only here.
        EXPECT_EQ(assertions.CountContaining("more than [4] fragments"), flattened) << name;
    }
}

// A payload handed over, whose bytes no other buffer shares, is stamped where it lies; any other
// holder of the payload or of its bytes keeps seeing the old value.
TEST_F(AbsoluteSendTimeFiltersTest, StampingWritesInPlaceOnlyWhatNoOneElseSees) {
    struct Case {
        const char* name;
        // Whether the payload is marked through HandOver. The move into the filter alone does not
        // permit writing in place, as the second case shows.
        bool handedOver;
        bool payloadHeldElsewhere;
        bool bytesHeldElsewhere;
        bool inPlace;
    };
    // Each of the last three cases breaks one condition and keeps the others, so each condition is
    // shown to prevent the write on its own.
    const Case cases[] = {
        {"handed over, held here alone", true, false, false, true},
        {"not handed over", false, false, false, false},
        {"handed over, the payload held elsewhere too", true, true, false, false},
        {"handed over, its bytes shared by another buffer", true, false, true, false},
    };
    ContainerForm filter(clock_, builders_, logger_);
    for (const Case& c : cases) {
        std::shared_ptr<Payload> payload = PayloadOf("bede0001 32aabbcc", "8899");
        if (c.handedOver) {
            pipeline::PayloadRewriter::HandOver(payload);
        }
        // A second shared pointer to the same payload object; in the other cases it is null and
        // adds no owner.
        const std::shared_ptr<Payload> otherHolder = c.payloadHeldElsewhere ? payload : nullptr;
        // A shallow copy shares the bytes but not the payload, so counting the payload's owners
        // would not reveal it.
        const memory::Buffer2 otherBuffer =
            c.bytesHeldElsewhere ? payload->GetBuffer2().CreateShallowCopy() : memory::Buffer2();
        // A raw pointer on purpose: a shared one would be another holder and change the outcome.
        // Both pointers are kept for comparing addresses and are not read through.
        const Payload* const before = payload.get();
        const uint8_t* const bytes = payload->GetBuffer2().GetFragment(0).GetBytes();
        std::vector<pipeline::PayloadContainer> out;
        // The move gives up this scope's reference, leaving the container as the sole owner unless
        // the case made another.
        filter.ApplyFilter(pipeline::PayloadContainer(std::move(payload)),
                           [&out](pipeline::PayloadContainer&& passed) { out.push_back(std::move(passed)); });
        ASSERT_EQ(out.size(), 1u) << c.name;
        // The value passed on is the same whether or not it was written in place; the address
        // checks below tell the two apart.
        EXPECT_EQ(ToHex(BytesOf(out[0].payload->GetBuffer2())), "bede0001320600008899") << c.name;
        // The object and its bytes go together: both are kept when stamped in place, both are new
        // otherwise.
        EXPECT_EQ(out[0].payload.get() == before, c.inPlace) << c.name;
        EXPECT_EQ(out[0].payload->GetBuffer2().GetFragment(0).GetBytes() == bytes, c.inPlace) << c.name;
        if (otherHolder != nullptr) {
            // The other holder must still read aabbcc, the value from before the stamping.
            EXPECT_EQ(ToHex(BytesOf(otherHolder->GetBuffer2())), "bede000132aabbcc8899") << c.name;
        }
        if (c.bytesHeldElsewhere) {
            EXPECT_EQ(ToHex(BytesOf(otherBuffer)), "bede000132aabbcc8899") << c.name;
        }
    }
}

TEST_F(AbsoluteSendTimeFiltersTest, StampingContainersKeepTheirAssemblyLine) {
    ContainerForm filter(clock_, builders_, logger_);
    // Its data differs from the payload's, so a swap of the two would be noticed.
    const auto assemblyLine = PayloadOf("", "77");
    std::vector<pipeline::PayloadContainer> out;
    filter.ApplyFilter(pipeline::PayloadContainer(PayloadOf("", "8899"), assemblyLine),
                       [&out](pipeline::PayloadContainer&& c) { out.push_back(std::move(c)); });
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(ToHex(BytesOf(out[0].payload->GetBuffer2())), "bede0001320600008899");
    // The same object, not an equal copy: the filter stamps the payload and hands this one through
    // untouched.
    EXPECT_EQ(out[0].assemblyLinePayload, assemblyLine);
}

TEST_F(AbsoluteSendTimeFiltersTest, RemovingTakesOutTheFirstSendTimeElement) {
    struct Case {
        const char* name;
        std::string block;
        std::string expected;
    };
    // The elements left are packed again and padded to whole words. In the first case 2 + 4 bytes
    // remain and fill two words, where 10 bytes had needed three. When nothing remains the header
    // word goes too, so the block size falls to 0, not 4.
    const std::vector<Case> cases = {
        {"between others", "bede0003 10aa32aa bbcc5206 41900000", "bede0002 10aa5206 41900000"},
        {"only the first of two", "bede0002 32aabbcc 32ddeeff", "bede0001 32ddeeff"},
        {"none: rebuilt the same", "bede0001 52064190", "bede0001 52064190"},
        {"the only one: the block goes", "bede0001 32aabbcc", ""},
        {"two-byte form", "10000003 0303aabb cc050306 41900000", "10000002 05030641 90000000"},
    };
    AbsoluteSendTimeHeaderExtensionRemovingFilter filter(builders_, logger_);
    tavrin::test::ExpectedDebugAssertions unreadable;  // the block reader reports the bad element
    for (const auto& c : cases) {
        const auto out = Run(filter, PayloadOf(c.block, "8899"));
        ASSERT_EQ(out.size(), 1u) << c.name;
        EXPECT_EQ(ToHex(BytesOf(out[0]->GetBuffer2())), ToHex(FromHex(c.expected + "8899"))) << c.name;
        // For the block that goes entirely this must be 0, or a later reader would take the media
        // data for an extension.
        EXPECT_EQ(out[0]->GetPayloadInfo().GetRtpInfo().extensionHeaderSize, FromHex(c.expected).size()) << c.name;
    }
    // Nothing is rebuilt for these. An unreadable block stays as it is, unlike in stamping, which
    // replaces it; and the SRTP payload keeps its element although it could be read.
    for (const auto& same : {PayloadOf("", "8899"), PayloadOf("bede0001 35aabbcc", "8899"),
                             PayloadOf("bede0001 32aabbcc", "", -1, pipeline::MediaType::kSrtp)}) {
        const auto out = Run(filter, same);
        ASSERT_EQ(out.size(), 1u);
        // Compares the pointers, so an equal copy would fail too.
        EXPECT_EQ(out[0], same) << "no block, an unreadable one, or not RTP";
    }
    EXPECT_TRUE(Run(filter, PayloadOf("bede0001 32aa", "", 12)).empty()) << "10 bytes, block of 12";
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
