// The ori-seq element written into encoded media packets, byte for byte (RFC 8285 one-byte and
// two-byte forms): added, replaced in place, other elements and the form kept, an unreadable block
// replaced, a packet that cannot be rebuilt dropped; both payload forms alike.
#include "Rtp/PayloadSequenceNumberToHeaderExtensionFilter.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "Rtp/Parsing/RtpMessageReaderFactory.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using pipeline::MediaType;
using pipeline::Payload;
using pipeline::PayloadContainer;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::ToHex;

// An RTP payload of the type whose data begin with the block (hex, its size the extension size
// unless given) and go on with the rest.
std::shared_ptr<Payload> PayloadOf(uint8_t type, uint64_t sequenceNumber, const std::string& block,
                                   const std::string& rest, MediaType mediaType = MediaType::kRtp,
                                   int extensionSize = -1) {
    // The payload info carries the RTP payload type and the size of the extension block, which is
    // how a reader of the data tells where the block ends and the media begin.
    pipeline::rtp::RtpPayloadInfo info;
    info.type = type;
    auto bytes = FromHex(block);
    // Any negative size stands for "use the block's own length". An explicit size may disagree
    // with the bytes: 12 given with the two bytes "bede" makes a payload that claims more
    // extension than it has data.
    info.extensionHeaderSize = static_cast<uint32_t>(extensionSize < 0 ? bytes.size() : extensionSize);
    const auto after = FromHex(rest);
    bytes.insert(bytes.end(), after.begin(), after.end());
    pipeline::PayloadBuilder builder;
    // The sequence number and the marker are set here so that the tests can check that both
    // survive a rebuild of the payload.
    return builder.WithMediaType(mediaType)
        .WithSequenceNumber(sequenceNumber)
        .WithMarker(pipeline::MediaMarker::kLastPacketInFrame)
        .WithMediaData(protocol::test::BufferOf(bytes))
        .WithPayloadInfo(pipeline::PayloadInfo(info, mediaType))
        .BuildPayload();
}

// Runs two instantiations of the filter template side by side, one taking a shared payload and one
// taking a container, with the same types, factory, reader and map. Tests go through Pass, which
// feeds one input to both and fails if they differ, so a single expectation covers the two forms.
class PayloadSequenceNumberToHeaderExtensionFilterTest : public testing::Test {
protected:
    // What each form passes on: the payload (null when nothing was passed), the same for both.
    std::shared_ptr<Payload> Pass(const std::shared_ptr<Payload>& payload) {
        // The sinks collect into vectors instead of keeping one value, so that a payload handed on
        // twice shows up in the size check below.
        std::vector<std::shared_ptr<Payload>> shared;
        sharedForm_.ApplyFilter(payload, pipeline::MediaSinkHandler2<const std::shared_ptr<Payload>&>(
                                             [&](const std::shared_ptr<Payload>& out) { shared.push_back(out); }));
        // A separate payload takes the container's second place. It is recognised by pointer
        // afterwards, so it has to come through as the same object and not as an equal copy.
        const auto line = PayloadOf(96, 0, "", "");
        std::vector<PayloadContainer> contained;
        containerForm_.ApplyFilter(PayloadContainer(payload, line),
                                   pipeline::MediaSinkHandler2<PayloadContainer&&>(
                                       [&](PayloadContainer&& out) { contained.push_back(std::move(out)); }));
        // These checks do not end the function, so the test for empty vectors below is still
        // needed before either element 0 is read.
        EXPECT_EQ(shared.size(), contained.size());
        EXPECT_LE(shared.size(), 1u);
        if (shared.empty() || contained.empty()) {
            return nullptr;
        }
        EXPECT_TRUE(contained[0].assemblyLinePayload.has_value() && *contained[0].assemblyLinePayload == line)
            << "the assembly line is carried along";
        // Pointer comparison: either both forms hand on the input object itself or both hand on a
        // rebuilt one. The bytes are compared just in the rebuilt case, which also keeps a
        // forwarded null input from being dereferenced.
        EXPECT_EQ(shared[0] == payload, contained[0].payload == payload);
        if (shared[0] != payload) {
            EXPECT_EQ(Hex(*shared[0]), Hex(*contained[0].payload));
        }
        // The result of the shared form is enough for the caller, because the container form has
        // been held against it above.
        return shared[0];
    }

    static std::string Hex(const Payload& payload) {
        return ToHex(tavrin::crypto::test::BytesOf(payload.GetBuffer2()));
    }

    // Declared first because members are initialised in order of declaration: the reader factory
    // and both filters below are constructed from this map.
    std::shared_ptr<const parsing::RtpHeaderExtensionMap> map_ = parsing::RtpHeaderExtensionMap::CreateDefault();
    parsing::RtpMessageReaderFactory readers_{map_};
    std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory> factory_ =
        std::make_shared<parsing::ExtendedPayloadBuilderFactory>(std::make_shared<memory::BufferFactory>(),
                                                                 parsing::RtpHeaderExtensionWriter());
    // Types 96 and 100 count as encoded media for both filters. The tests use 97 as a type outside
    // the set.
    PayloadSequenceNumberToHeaderExtensionFilter<const std::shared_ptr<Payload>&> sharedForm_{
        {96, 100}, factory_, readers_.GetHeaderExtensionReader(), map_};
    PayloadSequenceNumberToHeaderExtensionFilter<PayloadContainer&&> containerForm_{
        {96, 100}, factory_, readers_.GetHeaderExtensionReader(), map_};
};

TEST_F(PayloadSequenceNumberToHeaderExtensionFilterTest, WritesTheFullSequenceNumberIntoTheBlock) {
    struct Case {
        const char* name;
        uint64_t sequenceNumber;
        std::string block;
        std::string expected;  // the data after the filter, the rest "aabb" included
        size_t expectedExtensionSize;
    };
    // Header byte 77 means id 7 and, as the one-byte form stores length minus one, 8 data bytes.
    // That makes 9 bytes, padded to 12, or 3 words: hence bede0003 and 4 + 12 = 16 bytes. Behind
    // 32aabbcc it is 4 + 9 = 13, padded to 16, so 4 words and 20 bytes. In the two-byte form 0708
    // gives id and length in full: 5 + 10 = 15, padded to 16. The unreadable block's 3f announces
    // 16 data bytes where three follow.
    const std::vector<Case> cases = {
        {"no block: one-byte form, 16 bytes", (uint64_t{1} << 32) + 2, "", "bede0003 77 0000000100000002 000000 aabb",
         16},
        {"one-byte block: appended after the others", 0x0102030405060708, "bede0001 32aabbcc",
         "bede0004 32aabbcc 77 0102030405060708 000000 aabb", 20},
        {"an ori-seq element replaced where it stands", 5, "bede0004 77 1111111111111111 32aabbcc 000000",
         "bede0004 77 0000000000000005 32aabbcc 000000 aabb", 20},
        {"two-byte form kept", 0x0102030405060708, "10000002 0203aabb cc000000",
         "10000004 0203aabbcc 0708 0102030405060708 00 aabb", 20},
        {"unreadable block replaced by the element alone", 9, "bede0001 3f000000",
         "bede0003 77 0000000000000009 000000 aabb", 16},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Held by pointer so that it exists just for the unreadable case and yet lives until its
        // count is read at the end of the turn. The case is picked by the start of its name, so
        // renaming it changes what is checked.
        std::unique_ptr<tavrin::test::ExpectedDebugAssertions> expected;
        if (std::string(test.name).find("unreadable") == 0) {
            expected = std::make_unique<tavrin::test::ExpectedDebugAssertions>();
        }
        tavrin::test::CapturingLogSink log;
        const auto input = PayloadOf(100, test.sequenceNumber, test.block, "aabb");
        const auto out = Pass(input);
        // Ends the test on null, since the checks below dereference the result.
        ASSERT_NE(out, nullptr);
        // The expected text goes through bytes and back to lose the spaces that group it for
        // reading.
        EXPECT_EQ(Hex(*out), ToHex(FromHex(test.expected)));
        EXPECT_EQ(out->GetPayloadInfo().GetRtpInfo().extensionHeaderSize, test.expectedExtensionSize);
        EXPECT_EQ(out->GetSequenceNumber(), test.sequenceNumber);
        EXPECT_EQ(out->GetMarker(), pipeline::MediaMarker::kLastPacketInFrame);
        EXPECT_EQ(out->GetPayloadInfo().GetRtpInfo().type, 100);
        if (expected != nullptr) {
            // A lower bound, not an exact count: each of the two forms has to read the block at
            // least once.
            EXPECT_GE(expected->Count(), 2u) << "at least once per form";
            EXPECT_TRUE(log.Contains("Unable to read header extension buffer [bede00013f000000] from payload ["));
        }
        // The block the filter wrote reads back with the element under id 7.
        parsing::RtpHeaderExtension read;
        EXPECT_TRUE(readers_.GetHeaderExtensionReader().TryRead(memory::Buffer2View<const uint8_t*>(out->GetBuffer2()),
                                                                test.expectedExtensionSize, nullptr, &read));
    }
    // Equals the growth in the first case above, from no block to 16 bytes: 4 of block header plus
    // 12 of padded element. Adding to an existing block costs less there, 8 to 20 bytes.
    EXPECT_EQ(sharedForm_.GetPotentialSizeAddedToContainer(), 16u);
    EXPECT_EQ(containerForm_.GetPotentialSizeAddedToContainer(), 16u);
}

TEST_F(PayloadSequenceNumberToHeaderExtensionFilterTest, OtherPayloadsPassAndUnbuildableOnesAreDropped) {
    {
        // Not RTP: passed silently.
        const auto srtp = PayloadOf(96, 1, "", "aabb", MediaType::kSrtp);
        // Equality of pointers, so the payload must come out as the same object, although type 96
        // would be rewritten if it were RTP.
        EXPECT_EQ(Pass(srtp), srtp);
        const auto audio = PayloadOf(96, 1, "", "aabb", MediaType::kAudio);
        EXPECT_EQ(Pass(audio), audio);
        EXPECT_EQ(Pass(nullptr), nullptr);
    }
    {
        tavrin::test::ExpectedDebugAssertions expected;
        tavrin::test::CapturingLogSink log;
        const auto other = PayloadOf(97, 1, "", "aabb");
        EXPECT_EQ(Pass(other), other);
        // Exactly one assertion from each form for a single payload of a type outside the set.
        EXPECT_EQ(expected.Count(), 2u);
        EXPECT_TRUE(log.Contains("A rtp payload of type [97] other than the encoded media types ["));
        EXPECT_TRUE(log.Contains("] is encountered"));
    }
    {
        // The data are shorter than the extension size they claim: nothing can be rebuilt.
        tavrin::test::ExpectedDebugAssertions expected;
        tavrin::test::CapturingLogSink log;
        // The block holds two bytes while 12 are claimed. Pass returns null here because neither
        // sink was called.
        EXPECT_EQ(Pass(PayloadOf(96, 1, "bede", "", MediaType::kRtp, 12)), nullptr);
        EXPECT_GE(expected.Count(), 2u);
        EXPECT_TRUE(log.Contains("Unable to build payload with updated header extension. Input payload ["));
    }
    {
        tavrin::test::ExpectedDebugAssertions expected;
        // With no types configured even 96 is foreign, so the payload is passed on unchanged. This
        // filter is called directly and not through Pass, hence one assertion and not two.
        PayloadSequenceNumberToHeaderExtensionFilter<const std::shared_ptr<Payload>&> none(
            {}, factory_, readers_.GetHeaderExtensionReader(), map_);
        const auto media = PayloadOf(96, 1, "", "aabb");
        none.ApplyFilter(media, pipeline::MediaSinkHandler2<const std::shared_ptr<Payload>&>(
                                    [&](const std::shared_ptr<Payload>& out) { EXPECT_EQ(out, media); }));
        EXPECT_EQ(expected.Count(), 1u);
        // The empty set has to print as an empty pair of brackets.
        std::ostringstream printed;
        none.Print(&printed);
        EXPECT_EQ(printed.str(), "PayloadSequenceNumberToHeaderExtensionFilter[encodedMediaPacketTypes=[]]");
    }
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
