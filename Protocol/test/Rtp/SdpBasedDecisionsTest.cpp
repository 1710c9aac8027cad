// Which optional FEC and RED stages a pipeline gets, and with which payload types, from the media
// descriptions of the stream and the connection.
#include "Protocol/Rtp/SdpBasedDecisions.h"
#include "ProtocolTest/SdpCodecTestSupport.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using Types = SdpBasedDecisions::PayloadTypes;

// Turns short payload type lists into parsed video sections and runs the SdpBasedDecisions
// predicates over them. Media() writes a one-section SDP text, support_ parses it, and the tests
// pass the resulting sections in the roles of stream, local and remote description. The predicates
// answer twice, by return value and through output pointers, so the tests check both. Variables
// for the outputs are often reused between calls, which is why they are reset or deliberately left
// dirty beforehand.
class SdpBasedDecisionsTest : public ::testing::Test {
protected:
    // A video section with the given "rtpmap" lines ("96 H264", ...) and extra attribute lines.
    std::shared_ptr<sdp::SdpMedia> Media(const std::vector<std::string>& rtpMaps, const std::string& extra = "") {
        std::string formats;
        std::string lines;
        for (const auto& rtpMap : rtpMaps) {
            // Splits at the first blank: "96 H264" adds " 96" to the format list and "a=rtpmap:96
            // H264/90000" to the attributes. The clock rate is the same for every entry, opus
            // included, and the section stays m=video, so an "audio" section here is one that
            // merely lists no video codec.
            const auto blank = rtpMap.find(' ');
            formats += " " + rtpMap.substr(0, blank);
            lines += "a=rtpmap:" + rtpMap.substr(0, blank) + " " + rtpMap.substr(blank + 1) + "/90000\r\n";
        }
        // The formats string brings its own leading blanks, so it joins directly onto the profile.
        // The extra lines go last, after the m= line, which makes them attributes of the media
        // section and not of the session; they must bring their own line ends.
        const auto sdp =
            support_.Read("v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\nm=video 9 UDP/TLS/RTP/SAVPF" + formats +
                          "\r\nc=IN IP4 0.0.0.0\r\n" + lines + extra);
        EXPECT_NE(sdp, nullptr);
        // EXPECT_NE records a failure but does not stop the function, so a failed parse has to be
        // caught again here before the dereference.
        return sdp ? sdp->GetSdpMedias().front() : nullptr;
    }

    sdp::test::SdpCodecTestSupport support_;
};

TEST_F(SdpBasedDecisionsTest, EncodedMediaTypesAreVideoCodecsOnlyAndTheFirstLineOfEach) {
    // The stale 5 must be gone from the first result, so the list is replaced and not appended to.
    Types types = {5};
    EXPECT_TRUE(SdpBasedDecisions::TryGetEncodedMediaTypes(
        Media({"96 H264", "98 H264", "100 VP8", "101 VP9", "116 red", "117 ulpfec"}), &types));
    // 98 is missing because 96 already stands for H264; red and ulpfec are not media codecs and
    // drop out.
    EXPECT_EQ(types, (Types{96, 100, 101}));
    // types still holds 96, 100 and 101 here, so the empty list afterwards shows that a failing
    // call clears it too.
    EXPECT_FALSE(SdpBasedDecisions::TryGetEncodedMediaTypes(Media({"111 opus", "116 red", "117 ulpfec"}), &types));
    EXPECT_TRUE(types.empty()) << "cleared first";
}

TEST_F(SdpBasedDecisionsTest, FecIsEnabledWhenEveryMediaSharesOneUlpfecType) {
    const auto fec117 = Media({"96 H264", "117 ulpfec"});
    const auto fec118 = Media({"96 H264", "118 ulpfec"});
    const auto none = Media({"96 H264"});
    struct Row {
        const char* name;
        // An initializer_list does not own its elements. Their array lives as long as rows because
        // the braces initialize the rows directly; copying a Row somewhere that outlives rows
        // would leave the list dangling.
        std::initializer_list<std::shared_ptr<sdp::SdpMedia>> medias;
        bool expected;
        sdp::SdpRtpPayloadType fec;
    };
    // The type is expected even where the answer is false: it is the last one read before the
    // outcome was settled. In "one lacks ulpfec" that is 117, since the 118 behind the gap is not
    // reached.
    const Row rows[] = {
        {"all equal", {fec117, fec117, fec117}, true, 117},
        {"last differs", {fec117, fec117, fec118}, false, 118},
        {"first differs", {fec118, fec117, fec117}, false, 117},
        {"one lacks ulpfec", {fec117, none, fec118}, false, 117},
        {"empty", {}, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sdp::SdpRtpPayloadType fec = 0;
        EXPECT_EQ(SdpBasedDecisions::IsFecEnabledInAllSdps(row.medias, &fec), row.expected);
        EXPECT_EQ(fec, row.fec);
    }
}

TEST_F(SdpBasedDecisionsTest, MappingHoldsOnlyProtocolsBothHaveUnderDifferentNumbers) {
    SdpBasedDecisions::PayloadTypeMapping mapping;
    EXPECT_FALSE(SdpBasedDecisions::TryGetPayloadTypeMappingIfDifferent(Media({"96 H264", "100 VP8"}),
                                                                        Media({"96 H264", "100 VP8"}), &mapping));
    EXPECT_TRUE(mapping.empty());
    // Keys come from the first media and values from the second. H264 moves from 96 to 102; its
    // second line, 98, gets no entry. VP8 is 100 on both sides, and opus and red each exist on one
    // side only.
    EXPECT_TRUE(SdpBasedDecisions::TryGetPayloadTypeMappingIfDifferent(
        Media({"96 H264", "98 H264", "100 VP8", "111 opus"}), Media({"102 H264", "100 VP8", "116 red"}), &mapping));
    EXPECT_EQ(mapping, (SdpBasedDecisions::PayloadTypeMapping{{96, 102}}));
    // A map that already has entries is added to, not cleared, and the call still returns true
    // when its only key was taken.
    mapping = {{96, 50}};
    EXPECT_TRUE(
        SdpBasedDecisions::TryGetPayloadTypeMappingIfDifferent(Media({"96 H264"}), Media({"102 H264"}), &mapping));
    EXPECT_EQ(mapping.at(96), 50) << "a key already present keeps its value";
}

// The send-side predicates over (local stream, local SDP, remote SDP) media.
TEST_F(SdpBasedDecisionsTest, SendStagesFollowTheThreeDescriptions) {
    const auto plain = Media({"96 H264"});
    const auto red = Media({"96 H264", "116 red"});
    const auto redFec = Media({"96 H264", "116 red", "117 ulpfec"});
    const auto redFec118 = Media({"96 H264", "116 red", "118 ulpfec"});
    const auto redOnly118 = Media({"96 H264", "118 red"});
    // Same payload types as red; the x-origin attribute is the only difference, and it alone
    // decides whether new FEC may be created.
    const auto origin = Media({"96 H264", "116 red"}, "a=x-origin:camera\r\n");
    const auto originFec = Media({"96 H264", "116 red", "117 ulpfec"}, "a=x-origin:camera\r\n");
    const auto audio = Media({"111 opus", "116 red", "117 ulpfec"});
    struct Row {
        const char* name;
        std::shared_ptr<sdp::SdpMedia> stream, local, remote;
        // At most one of the first three holds in a row, as they are alternative treatments of the
        // stream's FEC. redConversion is independent of them and of the stream, since its
        // predicate takes only local and remote.
        bool fecRemoval, updateExisting, createNew, redConversion;
    };
    // In "connection disagrees" local has ulpfec 117 and remote 118, so the connection counts as
    // having no FEC and the stream's is removed, while RED, 116 on both sides, still converts. The
    // audio row agrees on RED and FEC but has no video codec, which turns everything off.
    const Row rows[] = {
        {"FEC end to end", redFec, redFec, redFec, false, true, false, true},
        {"stream has FEC, connection none", redFec, red, red, true, false, false, true},
        {"stream has FEC, connection disagrees", redFec, redFec, redFec118, true, false, false, true},
        {"origin stream, connection has FEC", origin, redFec, redFec, false, false, true, true},
        {"origin stream with its own FEC", originFec, redFec, redFec, false, true, false, true},
        {"stream without x-origin, connection has FEC", red, redFec, redFec, false, false, false, true},
        {"RED under different numbers", red, red, redOnly118, false, false, false, false},
        {"no RED at the remote", red, red, plain, false, false, false, false},
        {"plain", plain, plain, plain, false, false, false, false},
        {"audio connection", redFec, audio, audio, false, false, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Types encoded;
        sdp::SdpRtpPayloadType redType = 0;
        sdp::SdpRtpPayloadType fecType = 0;
        EXPECT_EQ(SdpBasedDecisions::ShouldAddFecRemovalFilter(row.stream, row.local, row.remote, &encoded, &redType,
                                                               &fecType),
                  row.fecRemoval);
        if (row.fecRemoval) {
            EXPECT_EQ(encoded, Types{96});
            EXPECT_EQ(redType, 116u);
            EXPECT_EQ(fecType, 117u) << "the stream's own ULPFEC type";
        }
        // Reset so that the numbers checked next can only come from the next call, not from the
        // previous predicate.
        redType = fecType = 0;
        EXPECT_EQ(SdpBasedDecisions::DoesFecEncoderUseUpdateExistingFecStrategy(row.stream, row.local, row.remote,
                                                                                &redType, &fecType),
                  row.updateExisting);
        if (row.updateExisting) {
            EXPECT_EQ(redType, 116u);
            EXPECT_EQ(fecType, 117u);
        }
        redType = fecType = 0;
        encoded.clear();
        EXPECT_EQ(SdpBasedDecisions::DoesFecEncoderUseCreateNewFecStrategy(row.stream, row.local, row.remote, &encoded,
                                                                           &redType, &fecType),
                  row.createNew);
        if (row.createNew) {
            EXPECT_EQ(encoded, Types{96});
            EXPECT_EQ(redType, 116u);
            EXPECT_EQ(fecType, 117u);
        }
        // encoded may still hold the previous call's types; only redType is checked after this
        // call.
        redType = 0;
        EXPECT_EQ(SdpBasedDecisions::ShouldAddRedConversionFilter(row.local, row.remote, &encoded, &redType),
                  row.redConversion);
        if (row.redConversion) {
            EXPECT_EQ(redType, 116u);
        }
    }
}

TEST_F(SdpBasedDecisionsTest, RedRemovalNeedsDifferentPayloadTypesAndRedOnBothSides) {
    struct Row {
        const char* name;
        std::vector<std::string> stream, local;
        bool expected;
        // Filled even when the answer is false, with only the numbers that differ, paired by
        // position: 100 with 96, 120 with 116. With RED at 116 on both sides, just {100} and {96}
        // remain.
        Types streamTypes, localTypes;
    };
    const Row rows[] = {
        {"renumbered with RED", {"100 H264", "120 red"}, {"96 H264", "116 red"}, true, {100, 120}, {96, 116}},
        {"RED equal, codec renumbered", {"100 H264", "116 red"}, {"96 H264", "116 red"}, true, {100}, {96}},
        {"same numbers", {"96 H264", "116 red"}, {"96 H264", "116 red"}, false, {}, {}},
        {"no RED in the stream", {"100 H264"}, {"96 H264", "116 red"}, false, {100}, {96}},
        {"no RED sent", {"100 H264", "116 red"}, {"96 H264"}, false, {100}, {96}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Both remotes must give the same results, one without RED and one sharing no number with
        // the local media, so the remote's types do not influence these rows.
        for (const auto& remote : {Media({"96 H264"}), Media({"1 VP8", "2 red"})}) {
            sdp::SdpRtpPayloadType streamRed = 0;
            sdp::SdpRtpPayloadType localRed = 0;
            Types streamTypes;
            Types localTypes;
            EXPECT_EQ(
                SdpBasedDecisions::ShouldAddDestinationRedRemovalFilter(
                    Media(row.stream), Media(row.local), remote, &streamRed, &localRed, &streamTypes, &localTypes),
                row.expected);
            EXPECT_EQ(streamTypes, row.streamTypes);
            EXPECT_EQ(localTypes, row.localTypes);
            if (row.expected) {
                EXPECT_EQ(localRed, 116u);
                // stoul stops at the blank, so "120 red" gives 120. The size check keeps the index
                // in range for a stream with a single entry.
                EXPECT_EQ(streamRed, row.stream.size() == 2 ? std::stoul(row.stream[1]) : 0u);
            }
        }
    }
}

TEST_F(SdpBasedDecisionsTest, ReceiveStagesReadVideoAndRedFromTheSecondMedia) {
    const auto redFec = Media({"96 H264", "116 red", "117 ulpfec"});
    const auto fecOnly = Media({"117 ulpfec"});
    const auto fec118 = Media({"96 H264", "116 red", "118 ulpfec"});
    sdp::SdpRtpPayloadType redType = 0;
    sdp::SdpRtpPayloadType fecType = 0;
    // The first media needs to supply only a matching ulpfec type; the video codec and RED 116
    // come from the second.
    EXPECT_TRUE(SdpBasedDecisions::ShouldAddFecDecoder(fecOnly, redFec, &redType, &fecType));
    EXPECT_EQ(redType, 116u);
    EXPECT_EQ(fecType, 117u);
    EXPECT_FALSE(SdpBasedDecisions::ShouldAddFecDecoder(redFec, fecOnly, &redType, &fecType))
        << "video and RED only in the first media";
    // Video and RED are present in the second media this time, but 117 against 118 leaves no
    // common FEC type.
    EXPECT_FALSE(SdpBasedDecisions::ShouldAddFecDecoder(redFec, fec118, &redType, &fecType));
    redType = fecType = 0;
    EXPECT_TRUE(SdpBasedDecisions::ShouldAddTransitionLoggingRtpStreamSource(redFec, &redType, &fecType));
    EXPECT_EQ(redType, 116u);
    EXPECT_EQ(fecType, 117u);
    // Without ulpfec the answer is no; the next check has RED and FEC but lacks a video codec,
    // which is refused as well.
    EXPECT_FALSE(SdpBasedDecisions::ShouldAddTransitionLoggingRtpStreamSource(Media({"96 H264", "116 red"}), &redType,
                                                                              &fecType));
    EXPECT_FALSE(SdpBasedDecisions::ShouldAddTransitionLoggingRtpStreamSource(
        Media({"111 opus", "116 red", "117 ulpfec"}), &redType, &fecType));
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
