// The ext-marker element, byte for byte (RFC 8285 one-byte and two-byte forms): written for payloads
// with an extended marker, replaced in place, other elements and the form kept; taken out again on
// the receive side, the block going when it is left empty; corrupt and unbuildable packets dropped.
#include "Rtp/ExtendedMarkerHeaderExtensionAddingFilter.h"
#include "Rtp/ExtendedMarkerHeaderExtensionRemovingFilter.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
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

using pipeline::ExtendedMediaMarker;
using pipeline::MediaType;
using pipeline::Payload;
using pipeline::PayloadContainer;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::ToHex;
using PayloadSink = pipeline::MediaSinkHandler2<const std::shared_ptr<Payload>&>;

// Builds a payload whose media data is the extension block followed directly by the rest, with no
// fixed RTP header in front. By default extensionHeaderSize is the true length of the block. A
// non-negative extensionSize overrides it, which is how a packet is made to claim more than it
// carries: "bede" with 12 gives two bytes of data and a claimed size of 12.
std::shared_ptr<Payload> ExtendedMarkerHeaderExtensionFiltersPayloadOf(ExtendedMediaMarker marker,
                                                                       const std::string& block,
                                                                       const std::string& rest,
                                                                       MediaType mediaType = MediaType::kRtp,
                                                                       int extensionSize = -1) {
    pipeline::rtp::RtpPayloadInfo info;
    info.type = 96;
    auto bytes = FromHex(block);
    // The size has to be taken before the rest is appended, because afterwards bytes.size() covers
    // both parts. For "bede0001 32aabbcc" with rest "aabb" it is 8, while the finished data has 10
    // bytes.
    info.extensionHeaderSize = static_cast<uint32_t>(extensionSize < 0 ? bytes.size() : extensionSize);
    const auto after = FromHex(rest);
    bytes.insert(bytes.end(), after.begin(), after.end());
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(mediaType)
        .WithSequenceNumber(7)
        .WithExtendedMarker(marker)
        .WithMediaData(protocol::test::BufferOf(bytes))
        .WithPayloadInfo(pipeline::PayloadInfo(info, mediaType))
        .BuildPayload();
}

std::string Hex(const Payload& payload) {
    return ToHex(tavrin::crypto::test::BytesOf(payload.GetBuffer2()));
}

// Both filters share one factory, one reader source and one extension map, so what the adding
// filter writes is read back under the same element ids. The members are initialised in the order
// of their declaration: map_ before readers_, and those two and factory_ before the filters built
// from them. Moving a filter up would hand it members that are not constructed yet.
class ExtendedMarkerHeaderExtensionFiltersTest : public testing::Test {
protected:
    // What the adding filter passes on; null when it passes nothing.
    std::shared_ptr<Payload> Add(const std::shared_ptr<Payload>& payload) {
        // A second payload travels in the container as its assembly line payload. It is a distinct
        // object, so the pointer comparison below shows that the filter hands on the same one and
        // does not swap it for the payload it rebuilds.
        const auto line = ExtendedMarkerHeaderExtensionFiltersPayloadOf(ExtendedMediaMarker::kNone, "", "");
        std::vector<PayloadContainer> out;
        adding_.ApplyFilter(PayloadContainer(payload, line),
                            pipeline::MediaSinkHandler2<PayloadContainer&&>(
                                [&](PayloadContainer&& passed) { out.push_back(std::move(passed)); }));
        // One input may give at most one output, and an empty vector is how a dropped payload
        // shows.
        EXPECT_LE(out.size(), 1u);
        if (out.empty()) {
            return nullptr;
        }
        EXPECT_TRUE(out[0].assemblyLinePayload.has_value() && *out[0].assemblyLinePayload == line);
        return out[0].payload;
    }
    std::shared_ptr<Payload> Remove(const std::shared_ptr<Payload>& payload) {
        std::vector<std::shared_ptr<Payload>> out;
        removing_.ApplyFilter(payload,
                              PayloadSink([&](const std::shared_ptr<Payload>& passed) { out.push_back(passed); }));
        EXPECT_LE(out.size(), 1u);
        return out.empty() ? nullptr : out[0];
    }

    std::shared_ptr<const parsing::RtpHeaderExtensionMap> map_ = parsing::RtpHeaderExtensionMap::CreateDefault();
    parsing::RtpMessageReaderFactory readers_{map_};
    std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory> factory_ =
        std::make_shared<parsing::ExtendedPayloadBuilderFactory>(std::make_shared<memory::BufferFactory>(),
                                                                 parsing::RtpHeaderExtensionWriter());
    ExtendedMarkerHeaderExtensionAddingFilter adding_{factory_, readers_.GetHeaderExtensionReader(), map_};
    ExtendedMarkerHeaderExtensionRemovingFilter removing_{factory_, readers_.GetHeaderExtensionReader(), map_};
};

TEST_F(ExtendedMarkerHeaderExtensionFiltersTest, AddsTheMarkerAndRemovesItAgain) {
    struct Case {
        const char* name;
        ExtendedMediaMarker marker;
        std::string block;
        std::string added;    // the data after the adding filter, the rest "aabb" included
        std::string removed;  // the same after the removing filter
    };
    // In the one-byte form 8002 is element 8 with one data byte, 02, and zeros fill the block up
    // to a multiple of four bytes. Appending 8001 to 32aabbcc makes six bytes, padded to eight, so
    // the length word goes from 1 to 2. In the two-byte case the new element 080102 takes exactly
    // the three padding bytes, so the length stays 2, and removal turns them back into zeros.
    const std::vector<Case> cases = {
        {"no block", ExtendedMediaMarker::kPreRoll, "", "bede0001 8002 0000 aabb", "aabb"},
        {"appended after the others", ExtendedMediaMarker::kLastPacketInSegment, "bede0001 32aabbcc",
         "bede0002 32aabbcc 8001 0000 aabb", "bede0001 32aabbcc aabb"},
        {"replaced where it stands", ExtendedMediaMarker::kPostRoll, "bede0002 8001 32aabbcc 0000",
         "bede0002 8004 32aabbcc 0000 aabb", "bede0001 32aabbcc aabb"},
        {"two-byte form kept", ExtendedMediaMarker::kPreRoll, "10000002 0203aabbcc 000000",
         "10000002 0203aabbcc 080102 aabb", "10000002 0203aabbcc 000000 aabb"},
        {"a value that names no marker", static_cast<ExtendedMediaMarker>(3), "", "bede0001 8003 0000 aabb", "aabb"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto input = ExtendedMarkerHeaderExtensionFiltersPayloadOf(test.marker, test.block, "aabb");
        const auto added = Add(input);
        ASSERT_NE(added, nullptr);
        // The expected text goes through FromHex and ToHex so that the spaces in the table do not
        // count in the comparison.
        EXPECT_EQ(Hex(*added), ToHex(FromHex(test.added)));
        // The two bytes subtracted are the rest "aabb"; what remains is the block. In the first
        // case that is 10 - 2 = 8 after adding and 2 - 2 = 0 after removing, so the size falls to
        // zero together with the block.
        EXPECT_EQ(added->GetPayloadInfo().GetRtpInfo().extensionHeaderSize, FromHex(test.added).size() - 2);
        // The payload is rebuilt around new data, so its other fields have to be carried over. The
        // marker stays set on the payload as well as being written into the block.
        EXPECT_EQ(added->GetSequenceNumber(), 7u);
        EXPECT_EQ(added->GetExtendedMarker(), test.marker);
        const auto removed = Remove(added);
        ASSERT_NE(removed, nullptr);
        EXPECT_EQ(Hex(*removed), ToHex(FromHex(test.removed)));
        EXPECT_EQ(removed->GetPayloadInfo().GetRtpInfo().extensionHeaderSize, FromHex(test.removed).size() - 2);
    }
    // Eight bytes is the growth of the first case: four for a new block header, two for the
    // element and two of padding. The other cases grow by four bytes or not at all. Removing never
    // lengthens the data, hence zero.
    EXPECT_EQ(adding_.GetPotentialSizeAddedToContainer(), 8u);
    EXPECT_EQ(removing_.GetPotentialSizeAddedToContainer(), 0u);
    // Both filters print into one stream, so the expected text is the two names run together
    // without a separator.
    std::ostringstream printed;
    adding_.Print(&printed);
    removing_.Print(&printed);
    EXPECT_EQ(printed.str(), "ExtendedMarkerHeaderExtensionAddingFilter[]ExtendedMarkerHeaderExtensionRemovingFilter");
}

TEST_F(ExtendedMarkerHeaderExtensionFiltersTest, WhatPassesUnchangedAndWhatIsDropped) {
    // Nothing to add or nothing to remove: the payload itself passes.
    for (const auto& payload :
         {ExtendedMarkerHeaderExtensionFiltersPayloadOf(ExtendedMediaMarker::kNone, "", "aabb"),
          ExtendedMarkerHeaderExtensionFiltersPayloadOf(ExtendedMediaMarker::kNone, "bede0001 32aabbcc", "aa"),
          ExtendedMarkerHeaderExtensionFiltersPayloadOf(ExtendedMediaMarker::kPreRoll, "", "aabb", MediaType::kSrtp),
          std::shared_ptr<Payload>()}) {
        // Comparing shared pointers tests identity, so an equal copy would fail here. The third
        // payload has a marker but is kSrtp, and it too comes back untouched.
        EXPECT_EQ(Add(payload), payload);
    }
    for (const auto& payload :
         {ExtendedMarkerHeaderExtensionFiltersPayloadOf(ExtendedMediaMarker::kPreRoll, "", "aabb"),
          ExtendedMarkerHeaderExtensionFiltersPayloadOf(ExtendedMediaMarker::kPreRoll, "bede0001 80020000", "",
                                                        MediaType::kSrtp),
          std::shared_ptr<Payload>()}) {
        // Removal goes by the block and not by the marker field: the first payload is marked
        // kPreRoll but has no block, so there is nothing to take out. The kSrtp payload does
        // contain the element and still passes as it is.
        EXPECT_EQ(Remove(payload), payload);
    }
    // Given no elements (the removing filter ahead of it takes its element out), it passes even a
    // block with the element as it is.
    ExtendedMarkerHeaderExtensionRemovingFilter none(factory_, readers_.GetHeaderExtensionReader(), map_, {});
    const auto marked =
        ExtendedMarkerHeaderExtensionFiltersPayloadOf(ExtendedMediaMarker::kPreRoll, "bede0001 80020000", "aabb");
    std::shared_ptr<Payload> passed;
    // The filter under test here is a local one, so it is called directly; Remove() would run
    // removing_, which does take the element out.
    none.ApplyFilter(marked, PayloadSink([&](const std::shared_ptr<Payload>& payload) { passed = payload; }));
    EXPECT_EQ(passed, marked);
    // A block without the element is still rebuilt, to the same bytes.
    const auto other =
        ExtendedMarkerHeaderExtensionFiltersPayloadOf(ExtendedMediaMarker::kNone, "bede0001 32aabbcc", "aa");
    const auto rebuilt = Remove(other);
    ASSERT_NE(rebuilt, nullptr);
    // Only the bytes are compared, since the rebuilt payload is a different object from the input.
    EXPECT_EQ(Hex(*rebuilt), Hex(*other));
    {
        // Adding: an unreadable block is replaced by the element alone.
        tavrin::test::ExpectedDebugAssertions expected;
        // The sink must exist before the filter runs, and the braces end its life and that of the
        // assertion guard with this case, so that neither covers the next one.
        tavrin::test::CapturingLogSink log;
        // The byte 3f announces element 3 with sixteen data bytes, but the block's single word
        // leaves only three after it, so the reader cannot parse it. The payload is still sent,
        // with its marker and the rest "aabb".
        const auto added = Add(
            ExtendedMarkerHeaderExtensionFiltersPayloadOf(ExtendedMediaMarker::kPreRoll, "bede0001 3f000000", "aabb"));
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(Hex(*added), "bede000180020000aabb");
        EXPECT_TRUE(log.Contains("Unable to read header extension buffer [bede00013f000000] from payload ["));
    }
    {
        // Removing: an unreadable block passes as it is.
        tavrin::test::ExpectedDebugAssertions expected;
        const auto unreadable =
            ExtendedMarkerHeaderExtensionFiltersPayloadOf(ExtendedMediaMarker::kNone, "bede0001 3f000000", "aabb");
        // The same broken block as above, now compared by pointer: the receive side neither
        // repairs nor drops it, because the bytes after it can still be located by the stated
        // size.
        EXPECT_EQ(Remove(unreadable), unreadable);
    }
    {
        // Data shorter than the extension size they claim: dropped by both.
        tavrin::test::ExpectedDebugAssertions expected;
        tavrin::test::CapturingLogSink log;
        // The data is two bytes long while the payload claims a twelve-byte extension, so there is
        // no point at which the block ends and the rest begins. Neither filter can split such
        // data, and nothing reaches the sink.
        EXPECT_EQ(Add(ExtendedMarkerHeaderExtensionFiltersPayloadOf(ExtendedMediaMarker::kPreRoll, "bede", "",
                                                                    MediaType::kRtp, 12)),
                  nullptr);
        EXPECT_TRUE(log.Contains("Unable to build payload with updated header extension. Input payload ["));
        EXPECT_EQ(Remove(ExtendedMarkerHeaderExtensionFiltersPayloadOf(ExtendedMediaMarker::kNone, "bede", "",
                                                                       MediaType::kRtp, 12)),
                  nullptr);
        EXPECT_TRUE(
            log.Contains("Encountered a corrupt packet of size [2] and nominal header extension size [12], "
                         "full payload ["));
    }
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
