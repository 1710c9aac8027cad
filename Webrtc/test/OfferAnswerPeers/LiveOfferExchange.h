#pragma once

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/WaitUntil.h"
#include "WebrtcTest/StreamTestServices.h"

#include "../OfferAnswer/WebrtcSdpBuilderFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace tavrin {
namespace webrtc {
namespace test {

// One exchange with a live peer script that prints its offer, then "END-OFFER", reads our answer up to
// "END-ANSWER", hands it to its setRemoteDescription and prints "ACCEPTED <state>" or "REFUSED ...".
class LiveOfferExchange {
public:
    explicit LiveOfferExchange(tavrin::test::ExternalProcess& peer) : peer_(peer) {}

    // The offer's text; empty when none came within 20 s.
    std::string ReadOffer() {
        const bool offered = tavrin::test::WaitUntil(
            [&] {
                output_ = peer_.ReadOutput();
                return output_.find("END-OFFER") != std::string::npos;
            },
            std::chrono::seconds(20));
        // The peer's libraries may warn on standard error, which comes merged before the offer.
        const auto end = output_.find("END-OFFER");
        const auto start = offered ? output_.rfind("v=0", end) : std::string::npos;
        offerText_ = start != std::string::npos ? output_.substr(start, end - start) : "";
        return offerText_;
    }

    // Our answer: receiving audio and video and, when asked, sending an opus stream into the audio
    // section. Empty when generation failed.
    static std::string Answer(const WebrtcSdpBuilderFixture& fixture, const std::shared_ptr<protocol::sdp::Sdp>& offer,
                              bool sendAudio) {
        auto builder = fixture.NewBuilder();
        RtcOfferOptions options;
        options.offerToReceiveAudio = 1;
        options.offerToReceiveVideo = 1;
        builder->SetOptions(std::make_shared<RtcOfferOptions>(options));
        builder->SetOfferSdp(offer);
        if (sendAudio) {
            StreamTestServices services;
            builder->AddLocalStreamSdpMedia(
                services
                    .Read(StreamTestServices::SessionLines() +
                          "m=audio 9 RTP/SAVPF 111\na=rtpmap:111 opus/48000/2\na=sendonly\na=ssrc:777 cname:ours\n")
                    ->GetSdpMedias()
                    .front());
        }
        return fixture.Generate(*builder);
    }

    // Hands the answer to the peer and expects it accepted, leaving the peer in the stable state.
    void ExpectAccepted(const std::string& answer) {
        peer_.WriteInput(answer + "\nEND-ANSWER\n");
        const int exitCode = peer_.Wait(std::chrono::seconds(20));
        output_ = peer_.ReadOutput();
        EXPECT_EQ(exitCode, 0) << "offer:\n" << offerText_ << "\nanswer:\n" << answer << "\npeer:\n" << output_;
        EXPECT_NE(output_.find("ACCEPTED stable"), std::string::npos) << output_;
    }

    const std::string& Output() const { return output_; }

private:
    tavrin::test::ExternalProcess& peer_;
    std::string output_;
    std::string offerText_;
};

}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
