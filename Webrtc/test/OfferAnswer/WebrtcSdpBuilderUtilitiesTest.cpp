/*
 * Checks which media sections, directions and formats are chosen for an SDP offer or answer. The
 * table tests parse short SDP texts into local sections and, for answers, a remote offer, then
 * pass them with the receive counts to GetMediaSectionAttributes. Describe flattens the returned
 * list into one line, so each row compares a whole result as a string. Leaving the offer unset
 * selects the offering case, and setting it the answering case. The direction rules and the
 * merging of format lists are also tested by direct calls.
 */
#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "WebrtcSdpBuilderUtilities.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using protocol::sdp::Sdp;
using protocol::sdp::SdpMedia;
using protocol::sdp::SdpSendRecvType;

// None of these sections carries a direction, so a test can append its own "a=" line. The trailing
// newline matters: whatever is appended next starts a new line and belongs to this section.
const char kAudio[] = "m=audio 9 UDP/TLS/RTP/SAVPF 111 0\na=rtpmap:111 opus/48000/2\na=rtpmap:0 PCMU/8000\n";
// VP9 is listed first here, yet the expected answers to this section name only VP8, so the rows
// using it also show an offered format being dropped.
const char kVideo[] = "m=video 9 UDP/TLS/RTP/SAVPF 98 100\na=rtpmap:98 VP9/90000\na=rtpmap:100 VP8/90000\n";
const char kH264Video[] = "m=video 9 UDP/TLS/RTP/SAVPF 101\na=rtpmap:101 H264/90000\n";
const char kData[] = "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\n";

// "kind direction protocol,protocol" per section, joined by "; ".
std::string Describe(const std::list<MediaSectionAttributes>& sections) {
    // An empty list gives an empty string, which is how the tables express "no sections at all".
    std::ostringstream text;
    for (const auto& section : sections) {
        // The write position is 0 until something has been written, so the separator goes before
        // the second and later sections but not before the first.
        if (text.tellp() > 0) {
            text << "; ";
        }
        text << section.mediaType << " " << section.sendRecvType << " ";
        // A section without formats adds nothing between the two spaces around this loop. That is
        // why some expected strings contain a double space, as in "audio kInactive  answers".
        for (std::size_t i = 0; i < section.mediaProtocols.size(); ++i) {
            text << (i == 0 ? "" : ",") << pipeline::ToCString(section.mediaProtocols[i]);
        }
        // Only the presence of the two pointers is shown: "answers" when the section is tied to
        // one of the offer, "local" when a local stream is attached. Which section they point to
        // is not compared.
        text << (section.offerSdpMedia ? " answers" : "") << (section.localStreamSdpMedia ? " local" : "");
    }
    return text.str();
}

class WebrtcSdpBuilderUtilitiesTest : public ::testing::Test {
protected:
    // The media sections are put behind the session lines, so that the parser gets a whole
    // description.
    std::shared_ptr<Sdp> Offer(const std::string& sections) {
        return services_.Read(StreamTestServices::SessionLines() + sections);
    }

    // One local stream section that sends: its SSRC and a sendonly attribute.
    std::shared_ptr<SdpMedia> Local(const std::string& section, const std::string& direction = "sendonly") {
        // The attributes are appended at the end, so they apply to the last section in the text.
        // Pass exactly one section, since the first one is returned. The returned shared pointer
        // keeps that section alive after the parsed description is gone.
        const auto sdp = Offer(section + "a=" + direction + "\na=ssrc:7 cname:local\n");
        return sdp->GetSdpMedias().front();
    }

    // With boost::none as the offer the sections of a new offer are computed, otherwise those of
    // the answer to it. The options are copied into a shared pointer because the function under
    // test takes them that way.
    std::string Sections(const RtcOfferOptions& options, const std::vector<std::shared_ptr<SdpMedia>>& locals,
                         const boost::optional<std::shared_ptr<Sdp>>& offer) {
        return Describe(WebrtcSdpBuilderUtilities::GetMediaSectionAttributes(std::make_shared<RtcOfferOptions>(options),
                                                                             locals, offer, services_.logger));
    }

    // An unset count and a count of 0 are different inputs. With a local audio stream, video 0
    // yields an extra kInactive video section, while an unset video count yields no video section.
    static RtcOfferOptions Receive(boost::optional<int32_t> audio, boost::optional<int32_t> video,
                                   boost::optional<int32_t> application = boost::none) {
        RtcOfferOptions options;
        options.offerToReceiveAudio = audio;
        options.offerToReceiveVideo = video;
        options.offerToReceiveApplication = application;
        return options;
    }

    StreamTestServices services_;
};

TEST_F(WebrtcSdpBuilderUtilitiesTest, OfferSectionsFollowTheLocalStreamsAndTheReceiveCounts) {
    struct Case {
        const char* name;
        RtcOfferOptions options;
        std::vector<std::shared_ptr<SdpMedia>> locals;
        std::string expected;
    };
    // Each wanted receive is first matched to a sending local section of its kind. With a video
    // count of 2 and one local stream, the first section becomes kSendRecv and uses up one, and
    // the second is kRecvOnly. The format order shifts too: the local H264 leads in the first
    // section, while the section without a stream starts with VP8. In the ordering row the locals
    // are given video first, yet audio comes out first.
    const std::vector<Case> cases = {
        {"nothing to send or receive", Receive(boost::none, 0), {}, ""},
        {"sending audio and video, ordered by kind",
         Receive(boost::none, boost::none),
         {Local(kH264Video), Local(kAudio)},
         "audio kSendOnly opus,PCMU local; video kSendOnly H264,VP8,red,ulpfec local"},
        {"two video wanted, one sent",
         Receive(boost::none, 2),
         {Local(kH264Video)},
         "video kSendRecv H264,VP8,red,ulpfec local; video kRecvOnly VP8,H264,red,ulpfec"},
        {"video count 0 asks for an inactive section",
         Receive(boost::none, 0),
         {Local(kAudio)},
         "audio kSendOnly opus,PCMU local; video kInactive VP8,H264,red,ulpfec"},
        {"receive only",
         Receive(1, boost::none, 1),
         {},
         "audio kRecvOnly opus,PCMU; application kRecvOnly tavrin-data"},
        {"a local section that only receives does not send",
         Receive(1, boost::none),
         {Local(kAudio, "recvonly")},
         "audio kRecvOnly opus,PCMU"},
    };
    for (const auto& c : cases) {
        // The row name is printed on failure, and EXPECT lets the remaining rows run, so one run
        // reports every broken case.
        EXPECT_EQ(Sections(c.options, c.locals, boost::none), c.expected) << c.name;
    }
}

// The results keep the order of the offer's sections, and a direction is seen from our side: an
// offered sendonly can become kRecvOnly, an offered recvonly kSendOnly. A section we do nothing
// with is still listed as kInactive, but when there is nothing to send or receive at all the list
// is empty.
TEST_F(WebrtcSdpBuilderUtilitiesTest, AnswerSectionsMirrorTheOffer) {
    struct Case {
        const char* name;
        std::string offer;
        RtcOfferOptions options;
        std::vector<std::shared_ptr<SdpMedia>> locals;
        std::string expected;
    };
    // These are strings rather than character arrays so that the rows can join them with +.
    const std::string audioSendOnly = std::string(kAudio) + "a=sendonly\n";
    const std::string videoSendOnly = std::string(kVideo) + "a=sendonly\n";
    const std::vector<Case> cases = {
        {"no reason to answer", audioSendOnly, Receive(0, 0), {}, ""},
        {"receiving what the offer sends",
         audioSendOnly + videoSendOnly,
         Receive(1, 1),
         {},
         "audio kRecvOnly opus,PCMU answers; video kRecvOnly VP8 answers"},
        {"sending what the offer receives",
         std::string(kAudio) + "a=recvonly\n" + kVideo + "a=recvonly\n",
         Receive(boost::none, boost::none),
         {Local(kAudio), Local(kH264Video)},
         "audio kSendOnly opus,PCMU answers local; video kSendOnly VP8 answers local"},
        {"the local stream's formats come first",
         std::string(kAudio) + "a=recvonly\n",
         Receive(boost::none, boost::none),
         {Local("m=audio 9 RTP/SAVPF 0\na=rtpmap:0 PCMU/8000\n")},
         "audio kSendOnly PCMU,opus answers local"},
        {"sendrecv without a receive count",
         std::string(kAudio) + "a=sendrecv\n",
         Receive(boost::none, boost::none),
         {Local(kAudio)},
         "audio kSendOnly opus,PCMU answers local"},
        {"sendrecv both ways",
         std::string(kAudio) + "a=sendrecv\n",
         Receive(1, boost::none),
         {Local(kAudio)},
         "audio kSendRecv opus,PCMU answers local"},
        {"offer sending what nobody wants",
         audioSendOnly,
         Receive(boost::none, 1),
         {},
         "audio kInactive opus,PCMU answers"},
        {"inactive stays inactive",
         std::string(kAudio) + "a=inactive\n",
         Receive(1, 1),
         {Local(kAudio)},
         "audio kInactive opus,PCMU answers local"},
        {"a local kind the offer lacks comes last",
         audioSendOnly,
         Receive(1, boost::none),
         {Local(kH264Video)},
         "audio kRecvOnly opus,PCMU answers; video kSendOnly H264,VP8,red,ulpfec local"},
        // RFC 4566: no direction attribute means sendrecv; the whole answer is not lost.
        {"no direction attribute is sendrecv",
         std::string(kAudio) + kData,
         Receive(1, boost::none, 1),
         {},
         "audio kRecvOnly opus,PCMU answers; application kRecvOnly  answers"},
        // RFC 3264: port 0 refuses the stream; the local stream goes to the section taken up.
        {"a section refused by port 0 takes nothing",
         "m=audio 0 UDP/TLS/RTP/SAVPF 111\na=rtpmap:111 opus/48000/2\na=sendrecv\n" + std::string(kAudio) +
             "a=recvonly\n",
         Receive(1, boost::none),
         {Local(kAudio)},
         "audio kInactive  answers; audio kSendOnly opus,PCMU answers local"},
        // RFC 8843: port 0 with bundle-only shares the bundle's transport.
        {"a bundle-only section with port 0 is taken up",
         "m=audio 0 UDP/TLS/RTP/SAVPF 111\na=rtpmap:111 opus/48000/2\na=bundle-only\na=recvonly\n",
         Receive(boost::none, boost::none),
         {Local(kAudio)},
         "audio kSendOnly opus answers local"},
        {"payload type without rtpmap is left out",
         "m=audio 9 UDP/TLS/RTP/SAVPF 111 96\na=rtpmap:111 opus/48000/2\na=sendonly\n",
         Receive(1, boost::none),
         {},
         "audio kRecvOnly opus answers"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sections(c.options, c.locals, Offer(c.offer)), c.expected) << c.name;
    }
}

TEST_F(WebrtcSdpBuilderUtilitiesTest, DirectionRulesAndTheirFailures) {
    using D = boost::optional<SdpSendRecvType>;
    // An unset direction has two meanings here. As the offer it puts no limit on us, giving the
    // same results as kSendRecv in the rows below; as the local direction it means there is no
    // stream to send.
    const D none;
    const D send = SdpSendRecvType::kSendOnly;
    struct Case {
        D offer;
        D local;
        bool receive;
        D expected;
    };
    // We send only if there is a local stream and the offer receives, and we receive only if that
    // is wanted and the offer sends. For example, kSendOnly with a local stream and receive set
    // gives kRecvOnly: the offer takes nothing, so our sending half is dropped.
    const std::vector<Case> cases = {
        {none, send, true, SdpSendRecvType::kSendRecv},
        {none, send, false, SdpSendRecvType::kSendOnly},
        {none, none, true, SdpSendRecvType::kRecvOnly},
        {none, none, false, SdpSendRecvType::kInactive},
        {SdpSendRecvType::kRecvOnly, send, false, SdpSendRecvType::kSendOnly},
        {SdpSendRecvType::kRecvOnly, none, true, SdpSendRecvType::kInactive},
        {SdpSendRecvType::kSendOnly, send, true, SdpSendRecvType::kRecvOnly},
        {SdpSendRecvType::kSendOnly, none, false, SdpSendRecvType::kInactive},
        {SdpSendRecvType::kSendRecv, send, true, SdpSendRecvType::kSendRecv},
        {SdpSendRecvType::kSendRecv, send, false, SdpSendRecvType::kSendOnly},
        {SdpSendRecvType::kSendRecv, none, true, SdpSendRecvType::kRecvOnly},
        {SdpSendRecvType::kSendRecv, none, false, SdpSendRecvType::kInactive},
        {SdpSendRecvType::kInactive, send, true, SdpSendRecvType::kInactive},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WebrtcSdpBuilderUtilities::GetAnswerSendRecvType(c.offer, c.local, c.receive, nullptr), c.expected);
    }
    // Nothing to do on a DTLS section leaves the direction unset.
    const auto dtls = Offer(kAudio)->GetSdpMedias().front();
    // The same three inputs give kInactive in the table, where the section is null. The UDP/TLS
    // section passed here is what turns the result into an unset one.
    EXPECT_EQ(WebrtcSdpBuilderUtilities::GetAnswerSendRecvType(none, none, false, dtls), none);

    // A try block is used instead of EXPECT_THROW because the message is checked as well.
    // ADD_FAILURE is reached only if the call returns, so a missing exception cannot pass
    // unnoticed.
    try {
        WebrtcSdpBuilderUtilities::GetAnswerSendRecvType(none, SdpSendRecvType::kRecvOnly, true, nullptr);
        ADD_FAILURE() << "a receiving local direction was accepted";
    } catch (const system::TavrinException& exception) {
        EXPECT_THAT(exception.what(), ::testing::HasSubstr("Local stream's send recv type either needs to not exist or "
                                                           "be send only, but it was [kRecvOnly]"));
    }

    ::tavrin::test::ExpectedDebugAssertions expected;
    // The counts cover audio and video, so nothing asks for the text section. It is still listed,
    // as kInactive and with its format, although the offer sends it.
    EXPECT_EQ(Sections(Receive(1, 1), {}, Offer("m=text 9 RTP/AVP 0\na=rtpmap:0 PCMU/8000\na=sendonly\n")),
              "text kInactive PCMU answers");
}

TEST_F(WebrtcSdpBuilderUtilitiesTest, AddMediaProtocolsAppendsOnlyWhatIsMissing) {
    using pipeline::MediaProtocol;
    // The target starts with one format that is also in the source list, so both skipping and
    // appending are exercised.
    std::vector<MediaProtocol> to = {MediaProtocol::kH264};
    WebrtcSdpBuilderUtilities::AddMediaProtocols({MediaProtocol::kVp8, MediaProtocol::kH264, MediaProtocol::kRed}, &to);
    // The existing kH264 keeps its first place and is not repeated; kVp8 and kRed follow in source
    // order. The comparison is sensitive to order, so a merge that sorted the list would fail.
    EXPECT_EQ(to, (std::vector<MediaProtocol>{MediaProtocol::kH264, MediaProtocol::kVp8, MediaProtocol::kRed}));
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
