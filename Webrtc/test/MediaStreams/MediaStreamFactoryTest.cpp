/*
 * Checks how media streams are made, either from the sections of a session description or from
 * streams that already exist. In the first case each usable section becomes an origin of its own,
 * registered with the stream manager and appended to the caller's list. In the second case the
 * streams are either copied with new ports or taken as they are. SSRC numbers written into the
 * test descriptions serve as markers that show which section or stream a resulting track came
 * from.
 */
#include "../OfferAnswer/WebrtcSdpBuilderFixture.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/MediaStreamFactory.h"
#include "WebrtcTest/FakeSwitchingStreamStrategy.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

class MediaStreamFactoryTest : public ::testing::Test {
protected:
    // An empty direction leaves the attribute out altogether. The SSRC line comes last, so text
    // appended by a caller still belongs to this section.
    static std::string Section(const std::string& media, uint16_t port, const std::string& direction, uint32_t ssrc) {
        return "m=" + media + " " + std::to_string(port) +
               " UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\na=rtpmap:111 opus/48000/2\n" +
               (direction.empty() ? "" : "a=" + direction + "\n") + "a=ssrc:" + std::to_string(ssrc) + " cname:c\n";
    }

    std::shared_ptr<protocol::sdp::Sdp> Sdp(const std::string& sections) {
        return services_.Read(StreamTestServices::SessionLines() + sections);
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A wrong count
    // therefore does not stop the helper, and the stream must have at least one section for
    // front() to be valid.
    static std::shared_ptr<protocol::sdp::SdpMedia> OnlySection(const std::shared_ptr<IStream>& stream) {
        const auto sdp = stream->GetSdp();
        EXPECT_EQ(sdp->GetSdpMedias().size(), 1u);
        return sdp->GetSdpMedias().front();
    }

    // Returns 0 when the section has no SSRC, so the tests number theirs from 1 to keep the two
    // apart.
    static uint32_t Ssrc(const std::shared_ptr<IStream>& stream) {
        const auto ssrcs = protocol::sdp::SdpAccessHelper::GetSsrcs(OnlySection(stream));
        return ssrcs.empty() ? 0 : ssrcs.front();
    }

    static uint16_t Port(const std::shared_ptr<IStream>& stream) {
        return OnlySection(stream)->GetMediaLineValue()->GetPort().GetValue();
    }

    WebrtcSdpBuilderFixture sdpFixture_;
    StreamTestServices services_;
    tavrin::test::ThreadingTestServices threading_;
    MediaStreamFactory factory_{services_.streamManager,
                                sdpFixture_.NewBuilder(),
                                sdpFixture_.objects.sdpBuilderFactory,
                                std::make_shared<random::UuidGenerator>(),
                                services_.eventHandlerFactory,
                                services_.disposableFactory};
};

TEST_F(MediaStreamFactoryTest, SendingAndReceivingTracksFollowTheDirectionsInTheirOrder) {
    // Each direction appears once, with SSRCs 1 to 4 in the order of the sections.
    const auto sdp = Sdp(Section("audio", 9, "sendrecv", 1) + Section("video", 9, "sendonly", 2) +
                         Section("audio", 9, "recvonly", 3) + Section("video", 9, "inactive", 4));
    struct Case {
        bool sending;
        std::vector<uint32_t> ssrcs;
    };
    // One-way sections come before two-way ones: sending gives 2 (sendonly) and then 1 (sendrecv),
    // although 1 is written first; receiving gives 3 and then 1. The inactive section 4 is in
    // neither list.
    for (const Case& c : {Case{true, {2, 1}}, Case{false, {3, 1}}}) {
        // An origin already in the list proves that the factory appends. It also shifts the
        // indexes below: track i belongs to origins[i + 1].
        const auto earlier = services_.streamManager->CreateStream(services_.AudioSdp());
        std::vector<std::shared_ptr<IStreamOrigin>> origins{earlier};
        const auto stream = c.sending ? factory_.CreateMediaStreamFromSendingTracks(sdp, &origins)
                                      : factory_.CreateMediaStreamFromReceivingTracks(sdp, &origins);
        const auto tracks = stream->GetTracks();
        ASSERT_EQ(tracks.size(), c.ssrcs.size());
        ASSERT_EQ(origins.size(), c.ssrcs.size() + 1) << "appended to, not cleared";
        EXPECT_EQ(origins.front(), earlier);
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            const auto istream = tracks[i]->GetIStream();
            EXPECT_EQ(Ssrc(istream), c.ssrcs[i]) << c.sending << " " << i;
            // Sending tracks hold the registered origin; receiving ones a subscription to it.
            EXPECT_EQ(istream == origins[i + 1], c.sending);
            EXPECT_EQ(std::dynamic_pointer_cast<IStreamSubscription>(istream) != nullptr, !c.sending);
            std::shared_ptr<IStreamOrigin> found;
            // Looking the origin up by its id shows that it was registered with the manager and
            // not merely returned.
            EXPECT_TRUE(services_.streamManager->TryGetStream(origins[i + 1]->GetStreamId(), &found));
            EXPECT_EQ(found, origins[i + 1]);
            EXPECT_EQ(origins[i + 1]->GetSdp()->GetSdpMedias().size(), 1u);
        }
        // A default-constructed uuid here is the nil one, so this checks that a real id was
        // assigned.
        EXPECT_NE(stream->GetId(), boost::uuids::uuid());
    }

    std::vector<std::shared_ptr<IStreamOrigin>> origins;
    // A description with nothing to send still gives a stream, with no tracks, and leaves the list
    // untouched.
    EXPECT_TRUE(factory_.CreateMediaStreamFromSendingTracks(Sdp(Section("audio", 9, "recvonly", 5)), &origins)
                    ->GetTracks()
                    .empty());
    EXPECT_TRUE(origins.empty());

    // A section made inactive by the answer keeps its offered direction but has no track.
    const auto inactive =
        Sdp(Section("audio", 9, "sendrecv", 5) + "a=inactive\n" + Section("video", 9, "sendonly", 6) + "a=inactive\n" +
            Section("audio", 9, "recvonly", 7) + "a=inactive\n" + Section("video", 9, "sendrecv", 8));
    for (const bool sending : {true, false}) {
        // The factory only appends, so the list must be emptied for the size check to hold in the
        // second round.
        origins.clear();
        const auto stream = sending ? factory_.CreateMediaStreamFromSendingTracks(inactive, &origins)
                                    : factory_.CreateMediaStreamFromReceivingTracks(inactive, &origins);
        ASSERT_EQ(origins.size(), 1u) << sending;
        ASSERT_EQ(stream->GetTracks().size(), 1u);
        // Sections 5, 6 and 7 each end with a second direction line, "a=inactive", which overrides
        // the first. Only 8 is left, and as sendrecv it counts both ways.
        EXPECT_EQ(Ssrc(origins.front()), 8u);
    }
}

TEST_F(MediaStreamFactoryTest, CopiedStreamsGetConsecutivePortsAndSwitchingStreamsKeepTheirs) {
    const auto logger = services_.logger;
    std::vector<std::shared_ptr<IStream>> plain;
    for (uint32_t ssrc = 1; ssrc <= 3; ++ssrc) {
        // All three share port 9, so the ports expected below can only come from the factory.
        plain.push_back(services_.streamManager->CreateStream(Sdp(Section("audio", 9, "sendonly", ssrc))));
    }
    const auto stream = factory_.CreateMediaStream(plain, logger, boost::none);
    const auto tracks = stream->GetTracks();
    ASSERT_EQ(tracks.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Numbering starts at 1: the copies get ports 1, 2 and 3, in the order of the input.
        EXPECT_EQ(Port(tracks[i]->GetIStream()), i + 1);
        EXPECT_EQ(Ssrc(tracks[i]->GetIStream()), i + 1);
        EXPECT_NE(tracks[i]->GetIStream(), plain[i]);
        EXPECT_EQ(Port(plain[i]), 9) << "the stream's own description stays";
    }
    const auto empty = factory_.CreateMediaStream({}, logger, boost::none);
    EXPECT_TRUE(empty->GetTracks().empty());
    EXPECT_NE(empty->GetId(), stream->GetId());

    auto strategy = std::make_shared<FakeSwitchingStreamStrategy>(services_.eventHandlerFactory);
    // Port 7 differs from both the plain streams' 9 and the factory's starting number 1, so the
    // test can tell where the next port comes from.
    strategy->sdp = Sdp(Section("video", 7, "sendonly", 8));
    const std::shared_ptr<IStream> switching =
        services_.streamFactory->CreateSwitchingStreamOrigin(strategy, logger, boost::none);
    const auto dispatcher = std::make_shared<threading::ThreadsafeDispatcher>(
        threading_.dispatcherFactory->CreateProducerConsumerBasedDispatcher(
            10, "MediaStreamFactoryTest", threading::ProducerConsumerOverflowPolicy::Fail, false));
    const auto mixedStream = factory_.CreateMediaStream({switching, plain[0]}, logger, dispatcher);
    const auto mixed = mixedStream->GetTracks();
    ASSERT_EQ(mixed.size(), 2u);
    // The copy of plain[0] gets 8, one above the switching stream's 7. Counting by position would
    // have given 2, and keeping its own port would have given 9.
    EXPECT_EQ(Port(mixed[1]->GetIStream()), 8);
    // The switching stream subscribed itself for the new media stream.
    ASSERT_EQ(strategy->clones.size(), 1u);
    // The clone is asked for under the id of the new media stream, so that id must be settled
    // before the tracks are built.
    EXPECT_EQ(strategy->clones.front()->clonedFor, mixedStream->GetId());

    // This variant neither copies nor renumbers: the tracks hold the same pointers that were
    // passed in.
    const auto own = factory_.CreateMediaStreamWithoutClone(plain)->GetTracks();
    ASSERT_EQ(own.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(own[i]->GetIStream(), plain[i]);
    }
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
