#pragma once

#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace pipeline {
class ControlPacketFactory;
class PayloadDurationDetectionStrategyFactory;
class PayloadFactory;
template <typename T>
class PayloadPipelineFactory2;
namespace threading {
class ProducerConsumerThreadFilterBuilderFactory;
}  // namespace threading
namespace video {
class KeyFrameRequestThrottlingPayloadFilterFactory;
}  // namespace video
}  // namespace pipeline
namespace peer {

class CommonObjectFactory;

// The shared factories of the payload pipeline, one set per SDK context, made by Initialize (or filled by
// hand in tests); the media, RTP and WebRTC object factories read them.
class PipelineObjectFactory {
public:
    // Creates the products once, each from those before it.
    void Initialize(const CommonObjectFactory& commonObjectFactory);

    std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    std::shared_ptr<pipeline::ControlPacketFactory> controlPacketFactory_;
    std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>
        producerConsumerThreadFilterBuilderFactory_;
    std::shared_ptr<pipeline::video::KeyFrameRequestThrottlingPayloadFilterFactory>
        keyFrameRequestThrottlingPayloadFilterFactory_;
    std::shared_ptr<pipeline::PayloadDurationDetectionStrategyFactory> payloadDurationDetectionStrategyFactory_;
};

}  // namespace peer
}  // namespace tavrin
