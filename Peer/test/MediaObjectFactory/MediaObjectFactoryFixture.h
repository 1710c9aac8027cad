/*
 * Wires real collaborators into the sub-factories a MediaObjectFactory takes, so that a test gets
 * a working one from a single call. The member initializers create the sub-factories, the
 * constructor body then fills their fields in dependency order, and Build passes the current
 * pointers on. A derived test changes the setup by reassigning a member between construction and
 * Build.
 */
#pragma once

#include "Peer/CommonObjectFactory.h"
#include "Peer/MediaObjectFactory.h"
#include "Peer/PipelineObjectFactory.h"
#include "Peer/RtcpObjectFactory.h"
#include "Peer/RtpObjectFactory.h"
#include "Peer/SdpObjectFactory.h"
#include "Peer/WebrtcObjectFactory.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/AncillaryDataOptions.h"
#include "Common/Network/IServer.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Network/ServerFactory.h"
#include "Common/Network/ServerFactoryFactory.h"
#include "Common/Random/AlphaNumericRandomStringGenerator.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/KeyFrameRequestThrottlingPayloadFilterFactory.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Pipeline/PayloadWithSinkFactory.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Protocol/Sdp/SsrcGenerator.h"
#include "Webrtc/SdpToolName.h"
#include "Webrtc/StreamFactory.h"
#include "Webrtc/StreamManager.h"

#include "PeerTest/TestIdentity.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

namespace tavrin {
namespace peer {
namespace test {

// A distinct identity for a collaborator that the wiring only hands on, of a type a test cannot make;
// it is never dereferenced.
template <typename T>
std::shared_ptr<T> Marker() {
    // A fresh allocation per call gives each marker its own address, aligned for any type of
    // fundamental alignment.
    const auto anchor = std::make_shared<std::max_align_t>();
    // The aliasing constructor shares ownership of the anchor while pointing at it as a T.
    // Releasing the last reference destroys the anchor and never a T, so T may be an incomplete
    // type.
    return std::shared_ptr<T>(anchor, reinterpret_cast<T*>(anchor.get()));
}

// The object factories that a media object factory is built from, filled with real objects where
// they are cheap to make. A test may replace any of them before calling Build.
class MediaObjectFactoryFixture : public ::testing::Test {
protected:
    MediaObjectFactoryFixture() {
        // Comes first because the statements below read the logger, time provider and factories
        // out of common_.
        common_->Initialize(std::nullopt, tavrin::test::TestIdentity());
        timerServer_ =
            common_->serverFactoryFactory_->CreateServerFactory(1, common_->logger_, false)->CreateServer(boost::none);
        // The conversion to the timer interface keeps shared ownership, so all three members refer
        // to one server object.
        timerFactory_ = timerServer_;
        mediaTimerFactory_ = timerServer_;

        // Must be set before the control packet factory is made, which receives this pointer as it
        // stands and would otherwise get null.
        pipeline_->payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
        pipeline_->controlPacketFactory_ = std::make_shared<pipeline::ControlPacketFactory>(
            std::const_pointer_cast<memory::BufferFactory>(common_->bufferFactory_), pipeline_->payloadFactory_,
            common_->timeProvider_);
        pipeline_->payloadPipelineFactory_ =
            std::make_shared<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(common_->logger_);
        pipeline_->producerConsumerThreadFilterBuilderFactory_ =
            std::make_shared<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>(
                std::make_shared<const pipeline::PayloadWithSinkFactory>(), common_->producerConsumerThreadFactory_);
        pipeline_->keyFrameRequestThrottlingPayloadFilterFactory_ =
            std::make_shared<pipeline::video::KeyFrameRequestThrottlingPayloadFilterFactory>(common_->timeProvider_);

        // sdp_ was handed common_ during member initialization, before common_->Initialize had
        // run, so its own initialization waits until here.
        sdp_->Initialize();

        webrtc_->streamFactory_ = streams_.streamFactory;
        webrtc_->streamManager_ = streams_.streamManager;
        webrtc_->sdpToolName_ = std::make_shared<const webrtc::SdpToolName>("MediaObjectFactoryTest");
    }

    // Each call makes a new factory from what the members point to at that moment; factories from
    // repeated calls share the collaborators that were not replaced in between.
    std::shared_ptr<MediaObjectFactory> Build(bool useSyntheticMediaSources = false) const {
        return std::make_shared<MediaObjectFactory>(common_, pipeline_, sdp_, rtp_, rtcp_, webrtc_, timerFactory_,
                                                    mediaTimerFactory_, mpegTsAddressProvider_, ancillaryDataOptions_,
                                                    deckLinkOptions_, useSyntheticMediaSources);
    }

    // Declared first and so destroyed last, after webrtc_, which holds pointers taken from it.
    webrtc::test::StreamTestServices streams_;
    // Has to stay above sdp_, whose initializer copies this pointer.
    std::shared_ptr<CommonObjectFactory> common_ = std::make_shared<CommonObjectFactory>();
    std::shared_ptr<PipelineObjectFactory> pipeline_ = std::make_shared<PipelineObjectFactory>();
    std::shared_ptr<SdpObjectFactory> sdp_ = std::make_shared<SdpObjectFactory>(common_);
    std::shared_ptr<RtpObjectFactory> rtp_ = std::make_shared<RtpObjectFactory>();
    std::shared_ptr<RtcpObjectFactory> rtcp_ = std::make_shared<RtcpObjectFactory>();
    std::shared_ptr<WebrtcObjectFactory> webrtc_ = std::make_shared<WebrtcObjectFactory>();
    // The SDK context passes its one timer server as both timer factories; nothing here starts it.
    std::shared_ptr<network::IServer> timerServer_;
    std::shared_ptr<network::ITimerFactory> timerFactory_;
    std::shared_ptr<network::ITimerFactory> mediaTimerFactory_;
    // Null unless a test assigns it, and Build passes the null on.
    std::shared_ptr<media::mpegts::MpegTsSocketMediaSourceAddressProvider> mpegTsAddressProvider_;
    // A real object with all five settings absent, rather than a null pointer.
    std::shared_ptr<const network::AncillaryDataOptions> ancillaryDataOptions_ =
        std::make_shared<const network::AncillaryDataOptions>(boost::none, boost::none, boost::none, boost::none,
                                                              boost::none);
    std::shared_ptr<const media::DeckLinkMediaSourceOptions> deckLinkOptions_;
};

}  // namespace test
}  // namespace peer
}  // namespace tavrin
