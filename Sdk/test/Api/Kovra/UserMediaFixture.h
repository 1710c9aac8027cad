#pragma once

#include "Api/Kovra/KovraInfo.h"
#include "Api/Kovra/UserMedia.h"

#include "CommonTest/CapturingLogSink.h"
#include "PeerTest/TestIdentity.h"
#include "ProtocolTest/SdpCodecTestSupport.h"
#include "WebrtcTest/StreamTestServices.h"

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Environment/RunTimeInfo.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/AncillaryDataOptions.h"
#include "Common/Network/IServer.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Network/ServerFactory.h"
#include "Common/Network/ServerFactoryFactory.h"
#include "Common/Random/AlphaNumericRandomStringGenerator.h"
#include "Peer/CommonObjectFactory.h"
#include "Peer/MediaObjectFactory.h"
#include "Peer/PipelineObjectFactory.h"
#include "Peer/RtcpObjectFactory.h"
#include "Peer/RtpObjectFactory.h"
#include "Peer/SdpObjectFactory.h"
#include "Peer/WebrtcObjectFactory.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/KeyFrameRequestThrottlingPayloadFilterFactory.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Pipeline/PayloadWithSinkFactory.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"
#include "Protocol/Sdp/ISdpReader.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Protocol/Sdp/SdpStringReaderWriter.h"
#include "Protocol/Sdp/SsrcGenerator.h"
#include "Webrtc/SdpToolName.h"
#include "Webrtc/StreamFactory.h"
#include "Webrtc/StreamManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace test {

// Hands every description to the system's reader and keeps the text it was given.
class RecordingSdpReader final : public tavrin::protocol::sdp::ISdpReader {
public:
    explicit RecordingSdpReader(std::shared_ptr<const tavrin::protocol::sdp::ISdpReader> inner)
        : inner_(std::move(inner)) {}

    bool TryRead(std::string_view text, std::shared_ptr<tavrin::protocol::sdp::Sdp>* sdp) const override {
        lastText_ = std::string(text);
        return refuse_ ? false : inner_->TryRead(text, sdp);
    }

    const std::string& GetLastText() const { return lastText_; }
    void Refuse() { refuse_ = true; }

private:
    const std::shared_ptr<const tavrin::protocol::sdp::ISdpReader> inner_;
    mutable std::string lastText_;
    bool refuse_ = false;
};

// The object factories of one SDK context, real where user media reads them, and a user media over them.
class UserMediaFixture : public ::testing::Test {
protected:
    UserMediaFixture() {
        common_->Initialize(std::nullopt, tavrin::test::TestIdentity());
        timerServer_ =
            common_->serverFactoryFactory_->CreateServerFactory(1, common_->logger_, false)->CreateServer(boost::none);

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

        sdp_->alphaNumericRandomStringGenerator_ = std::make_shared<random::AlphaNumericRandomStringGenerator>();
        sdp_->ssrcGenerator_ = std::make_shared<tavrin::protocol::sdp::SsrcGenerator>();
        sdp_->sdpBuilderFactory_ = std::make_shared<tavrin::protocol::sdp::SdpBuilderFactory>(
            std::const_pointer_cast<disposable::DisposableFactory>(common_->disposableFactory_));
        sdp_->sdpStringReaderWriter_ =
            std::make_shared<tavrin::protocol::sdp::SdpStringReaderWriter>(reader_, sdpCodecs_.factory.GetWriter());

        webrtc_->streamFactory_ = streams_.streamFactory;
        webrtc_->streamManager_ = streams_.streamManager;
        webrtc_->sdpToolName_ = std::make_shared<const webrtc::SdpToolName>("tavrin");
    }

    std::shared_ptr<UserMedia> Build(bool useSyntheticMediaSources = true,
                                     const boost::optional<std::string>& audioWildcard = boost::none,
                                     const boost::optional<std::string>& videoWildcard = boost::none) {
        media_ = std::make_shared<peer::MediaObjectFactory>(common_, pipeline_, sdp_, rtp_, rtcp_, webrtc_,
                                                            timerServer_, timerServer_, nullptr, ancillaryDataOptions_,
                                                            nullptr, useSyntheticMediaSources);
        return std::make_shared<UserMedia>(common_, sdp_, webrtc_, media_, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           audioWildcard, videoWildcard);
    }

    tavrin::test::CapturingLogSink log_;
    webrtc::test::StreamTestServices streams_;
    tavrin::protocol::sdp::test::SdpCodecTestSupport sdpCodecs_;
    std::shared_ptr<RecordingSdpReader> reader_ = std::make_shared<RecordingSdpReader>(sdpCodecs_.factory.GetReader());
    std::shared_ptr<peer::CommonObjectFactory> common_ = std::make_shared<peer::CommonObjectFactory>();
    std::shared_ptr<peer::PipelineObjectFactory> pipeline_ = std::make_shared<peer::PipelineObjectFactory>();
    std::shared_ptr<peer::SdpObjectFactory> sdp_ = std::make_shared<peer::SdpObjectFactory>();
    std::shared_ptr<peer::RtpObjectFactory> rtp_ = std::make_shared<peer::RtpObjectFactory>();
    std::shared_ptr<peer::RtcpObjectFactory> rtcp_ = std::make_shared<peer::RtcpObjectFactory>();
    std::shared_ptr<peer::WebrtcObjectFactory> webrtc_ = std::make_shared<peer::WebrtcObjectFactory>();
    std::shared_ptr<network::IServer> timerServer_;
    std::shared_ptr<const network::AncillaryDataOptions> ancillaryDataOptions_ =
        std::make_shared<const network::AncillaryDataOptions>(boost::none, boost::none, boost::none, boost::none,
                                                              boost::none);
    std::shared_ptr<peer::MediaObjectFactory> media_;
    // Not read by user media.
    const KovraInfo info_{*buildinfo::BuildInfo::GetBuildInfo(),
                          environment::RunTimeInfo("ios", "17.0", "device", "Example", "Model")};
};

}  // namespace test
}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
