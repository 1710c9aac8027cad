/*
 * Builds small SDP video sections as text, has the codec read them, and passes a source, a remote
 * and a local section to the resolver under test. Three outcomes are compared: the returned flag,
 * the protocol pairs appended to the caller's list, and the number of debug assertions reported,
 * which is one for each refusal and none for a success. The call takes its sections as source,
 * remote, local, while the tables list them as source, local, remote. The fixture keeps the parsed
 * descriptions until the test ends, so sections can be made inline in a call.
 */
#include "Media/TranscodingMediaProtocolResolver.h"

#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Protocol/Sdp/Sdp.h"
#include "ProtocolTest/SdpCodecTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaProtocol;
using Pairs = TranscodingMediaProtocolResolver::ProtocolPairs;

// One media section "m=video 9 RTP/AVPF <formats>" with an rtpmap line per mapped payload type, its own
// lines and the session's lines before it.
struct Section {
    // Payload types on the m-line, in order of preference. They are kept apart from the rtpmaps,
    // so that a test can list a type without mapping it, or map one that is not listed.
    std::vector<unsigned> formats;
    std::vector<std::pair<unsigned, MediaProtocol>> rtpmaps;
    std::vector<std::string> lines;
    std::vector<std::string> sessionLines;
};

class TranscodingMediaProtocolResolverTest : public ::testing::Test {
protected:
    // Writes the section as SDP text and returns the first media section read back from it. A
    // description the codec refuses gives a recorded failure and a null pointer.
    std::shared_ptr<protocol::sdp::SdpMedia> Media(const Section& section) {
        std::ostringstream text;
        text << "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n";
        // SDP gives every line before the first m= line to the session and every later one to the
        // media, so these must be written before the m-line.
        for (const auto& line : section.sessionLines) {
            text << line << "\r\n";
        }
        text << "m=video 9 RTP/AVPF";
        for (const auto format : section.formats) {
            text << " " << format;
        }
        text << "\r\n";
        for (const auto& rtpmap : section.rtpmaps) {
            text << "a=rtpmap:" << rtpmap.first << " " << rtpmap.second << "/90000\r\n";
        }
        for (const auto& line : section.lines) {
            text << line << "\r\n";
        }
        auto sdp = codec_.Read(text.str());
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a pointer does not allow.
        EXPECT_TRUE(sdp) << text.str();
        if (!sdp) {
            return nullptr;
        }
        // Only the media section goes back to the caller, so the fixture holds on to the
        // description it belongs to.
        sdps_.push_back(sdp);
        return sdp->GetSdpMedias().front();
    }

    // The usual section: one payload type per protocol, numbered from 96 in the order given.
    std::shared_ptr<protocol::sdp::SdpMedia> Media(const std::vector<MediaProtocol>& protocols,
                                                   const std::vector<std::string>& lines = {}) {
        // For the protocols VP8 and H.264 this lists the formats 96 and 97 and maps 96 to VP8 and
        // 97 to H.264, so the order of the argument becomes the order of preference.
        Section section;
        unsigned payloadType = 96;
        for (const auto protocol : protocols) {
            section.formats.push_back(payloadType);
            section.rtpmaps.emplace_back(payloadType, protocol);
            ++payloadType;
        }
        section.lines = lines;
        return Media(section);
    }

    protocol::sdp::test::SdpCodecTestSupport codec_;
    std::vector<std::shared_ptr<protocol::sdp::Sdp>> sdps_;
    const TranscodingMediaProtocolResolver resolver_{};
};

// Origins a source section can state. The rows below treat get-user-media and source-api as
// locally produced, which permits conversion, but not transcoding.
const std::string kFromGetUserMedia = "a=x-sdp-origination:get-user-media";
const std::string kFromSourceApi = "a=x-sdp-origination:source-api";
const std::string kFromTranscoding = "a=x-sdp-origination:transcoding";
// Its effect depends on the side that carries it: on the local section it leads to conversion
// pairs, on the remote one the call succeeds and adds no pair.
const std::string kCanTranscode = "a=x-enable-transcoding";

// Runs each row through the resolver and compares all three outcomes. A row that succeeds with no
// pairs means that the media goes out without conversion here.
TEST_F(TranscodingMediaProtocolResolverTest, DecidesThePairsFromTheThreeSectionsAndTheirFlags) {
    const auto H264 = MediaProtocol::kH264;
    const auto VP8 = MediaProtocol::kVp8;
    const auto NV12 = MediaProtocol::kNv12;
    const auto I420 = MediaProtocol::kI420;
    // The pairs field holds only what the call should add. The comparison depends on order, so the
    // row with two pairs also fixes which of them comes first.
    struct Row {
        const char* name;
        std::vector<MediaProtocol> source;
        std::vector<std::string> sourceLines;
        std::vector<MediaProtocol> local;
        std::vector<std::string> localLines;
        std::vector<MediaProtocol> remote;
        std::vector<std::string> remoteLines;
        bool result;
        Pairs pairs;
    };
    // The output is the first remote protocol that the local section has too. With NV12 as the
    // source, H.264 and VP8 as the remote order and both known locally, the pair is NV12 to H.264;
    // with VP8 first on the remote side it is NV12 to VP8.
    const std::vector<Row> rows = {
        {"forwarded unchanged", {H264}, {}, {H264, VP8}, {}, {H264}, {}, true, {}},
        {"a locally produced source is converted",
         {VP8},
         {kFromGetUserMedia},
         {H264},
         {},
         {H264},
         {},
         true,
         {{VP8, H264}}},
        {"so is one from the source API",
         {NV12},
         {kFromSourceApi},
         {VP8, H264},
         {},
         {H264, VP8},
         {},
         true,
         {{NV12, H264}}},
        {"the remote section's order chooses the output",
         {NV12},
         {kFromGetUserMedia},
         {VP8, H264},
         {},
         {VP8, H264},
         {},
         true,
         {{NV12, VP8}}},
        {"the local flag converts too", {VP8}, {}, {H264}, {kCanTranscode}, {H264}, {}, true, {{VP8, H264}}},
        {"nothing in common and nobody converts", {VP8}, {}, {H264}, {}, {H264}, {}, false, {}},
        {"a transcoded source does not count as locally produced",
         {VP8},
         {kFromTranscoding},
         {H264},
         {},
         {H264},
         {},
         false,
         {}},
        {"the remote flag: the common protocol goes out", {VP8}, {}, {VP8}, {}, {H264}, {kCanTranscode}, true, {}},
        {"the remote flag, whatever the remote protocols",
         {VP8, H264},
         {},
         {H264, VP8},
         {},
         {},
         {kCanTranscode},
         true,
         {}},
        {"every source protocol to the output, the identity included",
         {H264, VP8},
         {kFromGetUserMedia},
         {H264},
         {},
         {H264},
         {},
         true,
         {{VP8, H264}, {H264, H264}}},
        {"a source protocol the local side lacks, nobody converting, output a source protocol",
         {H264, VP8},
         {},
         {H264},
         {},
         {H264},
         {},
         true,
         {}},
        {"nothing acceptable to the remote side", {NV12}, {kFromGetUserMedia}, {H264}, {}, {VP8}, {}, false, {}},
        {"all source protocols known locally, none needs converting",
         {I420, H264},
         {kFromGetUserMedia},
         {I420, H264},
         {},
         {H264},
         {},
         true,
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Made anew for each row, so the count checked at the end belongs to this row alone.
        const tavrin::test::ExpectedDebugAssertions reports;
        const auto source = Media(row.source, row.sourceLines);
        const auto local = Media(row.local, row.localLines);
        // An empty remote list stands for VP9, which no row uses for its source or local section.
        // The section is then well formed and still has nothing in common with the other two.
        const auto remote =
            Media(row.remote.empty() ? std::vector<MediaProtocol>{MediaProtocol::kVp9} : row.remote, row.remoteLines);
        // The list starts with an audio pair that no row can produce. A call that cleared or
        // overwrote the list would lose it, and a refused call must leave it as the only entry.
        const Pairs before = {{MediaProtocol::kOpus, MediaProtocol::kPcmu}};
        Pairs pairs = before;
        // The remote section is the second argument and the local one the third, unlike the order
        // of the row's fields.
        EXPECT_EQ(resolver_.TryDetermineInputAndOutputProtocols(source, remote, local, &pairs), row.result);
        Pairs expected = before;
        expected.insert(expected.end(), row.pairs.begin(), row.pairs.end());
        EXPECT_EQ(pairs, expected) << "appended after what the list held";
        EXPECT_EQ(reports.Count(), row.result ? 0U : 1U);
    }
}

// Source and local section share no protocol and the source states no origin, so the local
// transcoding flag alone decides between success and refusal.
TEST_F(TranscodingMediaProtocolResolverTest, TheTranscodingFlagIsReadFromTheSectionOrItsSession) {
    struct Row {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::string> sessionLines;
        bool result;
        size_t reports;
    };
    // A section that writes it twice is refused by the reader.
    const std::vector<Row> rows = {
        {"on the section", {kCanTranscode}, {}, true, 0},
        {"nowhere", {}, {}, false, 1},
        {"on the session only", {}, {kCanTranscode}, true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const tavrin::test::ExpectedDebugAssertions reports;
        // Payload type 96 mapped to H.264, with the flag placed among the section's lines, among
        // the session's lines, or nowhere.
        Section local{{96}, {{96, MediaProtocol::kH264}}, row.lines, row.sessionLines};
        Pairs pairs;
        EXPECT_EQ(resolver_.TryDetermineInputAndOutputProtocols(Media({MediaProtocol::kVp8}),
                                                                Media({MediaProtocol::kH264}), Media(local), &pairs),
                  row.result);
        // A success adds the single conversion from VP8 to H.264; a refusal adds nothing.
        EXPECT_EQ(pairs.size(), row.result ? 1U : 0U);
        EXPECT_EQ(reports.Count(), row.reports);
    }
}

// Provokes the refusals one after another and matches the warning of each. The pair list and the
// assertion counter are shared by all calls and checked as a whole at the end.
TEST_F(TranscodingMediaProtocolResolverTest, EachRefusalSaysWhy) {
    const tavrin::test::CapturedWarnings warnings;
    const tavrin::test::ExpectedDebugAssertions reports;
    Pairs pairs;

    EXPECT_FALSE(resolver_.TryDetermineInputAndOutputProtocols(Media({MediaProtocol::kVp8, MediaProtocol::kNv12}),
                                                               Media({MediaProtocol::kH264}),
                                                               Media({MediaProtocol::kH264}), &pairs));
    EXPECT_TRUE(warnings.Contains(
        "Source sdp media protocols [VP8, NV12] and local sdp media protocols [H264] don't intersect at all and local "
        "sdp doesn't give the ability to transcode and the source isn't from GUM or Source API but from [unknown]"));

    // The source may be converted, but the remote side takes only VP8 and the local side has only
    // H.264, so no output protocol is left to convert to.
    EXPECT_FALSE(resolver_.TryDetermineInputAndOutputProtocols(Media({MediaProtocol::kNv12}, {kFromGetUserMedia}),
                                                               Media({MediaProtocol::kVp8}),
                                                               Media({MediaProtocol::kH264}), &pairs));
    EXPECT_TRUE(warnings.Contains("outputMediaProtocolSet must have at least one media protocol"));

    // The source's first payload type has no rtpmap line.
    EXPECT_FALSE(resolver_.TryDetermineInputAndOutputProtocols(
        Media(Section{{97, 96}, {{96, MediaProtocol::kNv12}}, {kFromGetUserMedia}, {}}), Media({MediaProtocol::kH264}),
        Media({MediaProtocol::kH264}), &pairs));
    EXPECT_TRUE(warnings.Contains("Unable to find media protocol for source format [97]"));

    // An output payload type without rtpmap fails only before the first acceptable one.
    EXPECT_FALSE(resolver_.TryDetermineInputAndOutputProtocols(
        Media({MediaProtocol::kNv12}, {kFromGetUserMedia}),
        Media(Section{{100, 96}, {{96, MediaProtocol::kH264}}, {}, {}}), Media({MediaProtocol::kH264}), &pairs));
    EXPECT_TRUE(warnings.Contains("Unable to find media protocol for format [100]"));
    // The same two payload types in the opposite order: 96 is accepted first, so the unmapped 100
    // behind it does no harm.
    EXPECT_TRUE(resolver_.TryDetermineInputAndOutputProtocols(
        Media({MediaProtocol::kNv12}, {kFromGetUserMedia}),
        Media(Section{{96, 100}, {{96, MediaProtocol::kH264}}, {}, {}}), Media({MediaProtocol::kH264}), &pairs));
    EXPECT_EQ(pairs, (Pairs{{MediaProtocol::kNv12, MediaProtocol::kH264}}));
    // Takes out the pair of the one successful call, so that the emptiness check at the end speaks
    // for the refusals.
    pairs.clear();

    // Source protocols the local side lacks, input and output different and nobody converting.
    EXPECT_FALSE(resolver_.TryDetermineInputAndOutputProtocols(
        Media({MediaProtocol::kVp8, MediaProtocol::kH264}), Media({MediaProtocol::kVp9, MediaProtocol::kH264}),
        Media({MediaProtocol::kVp9, MediaProtocol::kVp8}), &pairs));
    // Source and local section share VP8, so the first refusal does not apply. The output becomes
    // VP9, which the source does not offer, and H.264 is unknown locally. The warning is matched
    // in two pieces, which leaves the listing of the input protocols between them open.
    EXPECT_TRUE(warnings.Contains("Unable to determine input and output protocols with input protocols ["));
    EXPECT_TRUE(
        warnings.Contains("], output protocol [VP9], the ability to transcode for local [0] and remote [0], "
                          "and source is from [unknown]"));

    EXPECT_TRUE(pairs.empty());
    // Six calls were made and one succeeded, so five refusals were reported.
    EXPECT_EQ(reports.Count(), 5U);
}

// Neither refusal reads a protocol that is not there.
TEST_F(TranscodingMediaProtocolResolverTest, SectionsThatNameNoProtocolAreRefused) {
    const tavrin::test::ExpectedDebugAssertions reports;
    Pairs pairs;
    // The source's m-line lists nothing, though an rtpmap line names a protocol.
    EXPECT_FALSE(resolver_.TryDetermineInputAndOutputProtocols(
        Media(Section{{}, {{96, MediaProtocol::kNv12}}, {kFromGetUserMedia}, {}}), Media({MediaProtocol::kH264}),
        Media({MediaProtocol::kH264}), &pairs));
    // The remote rtpmap names H.264 for a payload type its m-line omits.
    EXPECT_FALSE(resolver_.TryDetermineInputAndOutputProtocols(
        Media({MediaProtocol::kNv12}, {kFromGetUserMedia}),
        Media(Section{{97}, {{97, MediaProtocol::kVp9}, {96, MediaProtocol::kH264}}, {}, {}}),
        Media({MediaProtocol::kH264}), &pairs));
    // A mapping counts only if the m-line lists its payload type. In the second call the remote
    // m-line offers 97, which is VP9, so the H.264 mapped to 96 cannot match the local H.264.
    EXPECT_TRUE(pairs.empty());
    EXPECT_EQ(reports.Count(), 2U);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
