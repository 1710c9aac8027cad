#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "ProtocolTest/SdpCodecTestSupport.h"
#include "Webrtc/StreamFactory.h"
#include "Webrtc/StreamIdGenerator.h"
#include "Webrtc/StreamManager.h"
#include "Webrtc/StreamSubscriptionFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tavrin {
namespace webrtc {
namespace test {

// The stream layer as the WebRTC object factory wires it, and descriptions read from text.
struct StreamTestServices {
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory =
        std::make_shared<const disposable::DisposableFactory>();
    std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory =
        std::make_shared<const event::EventHandlerFactory>(disposableFactory);
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("StreamTest", boost::none, false);
    std::shared_ptr<StreamIdGenerator> idGenerator = std::make_shared<StreamIdGenerator>(1);
    std::shared_ptr<StreamSubscriptionFactory> subscriptionFactory =
        std::make_shared<StreamSubscriptionFactory>(idGenerator, logger, eventHandlerFactory, disposableFactory);
    std::shared_ptr<StreamFactory> streamFactory = std::make_shared<StreamFactory>(
        idGenerator, subscriptionFactory, eventHandlerFactory, disposableFactory, logger);
    std::shared_ptr<StreamManager> streamManager = std::make_shared<StreamManager>(streamFactory, disposableFactory);
    protocol::sdp::test::SdpCodecTestSupport sdpSupport;

    std::shared_ptr<protocol::sdp::Sdp> Read(const std::string& text) const {
        auto sdp = sdpSupport.Read(text);
        EXPECT_NE(sdp, nullptr) << text;
        return sdp;
    }

    static std::string SessionLines() { return "v=0\no=- 1 1 IN IP4 127.0.0.1\ns=-\nt=0 0\n"; }

    // One audio section; with an SSRC line unless ssrc is 0.
    static std::string AudioSection(uint32_t ssrc) {
        std::string text = "m=audio 9 UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\na=rtpmap:111 opus/48000/2\n";
        if (ssrc != 0) {
            text += "a=ssrc:" + std::to_string(ssrc) + " cname:stream-test\n";
        }
        return text;
    }

    std::shared_ptr<protocol::sdp::Sdp> NoMediaSdp() const { return Read(SessionLines()); }
    std::shared_ptr<protocol::sdp::Sdp> AudioSdp(uint32_t ssrc = 1234) const {
        return Read(SessionLines() + AudioSection(ssrc));
    }
    std::shared_ptr<protocol::sdp::Sdp> TwoSectionSdp() const {
        return Read(SessionLines() + AudioSection(1) + AudioSection(2));
    }
};

}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
