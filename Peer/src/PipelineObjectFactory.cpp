#include "Peer/PipelineObjectFactory.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Threading/ProducerConsumerThreadFactory.h"
#include "Peer/CommonObjectFactory.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/KeyFrameRequestThrottlingPayloadFilterFactory.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Pipeline/PayloadWithSinkFactory.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"

namespace tavrin {
namespace peer {

void PipelineObjectFactory::Initialize(const CommonObjectFactory& commonObjectFactory) {
    const CommonObjectFactory& common = commonObjectFactory;
    payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
    controlPacketFactory_ = std::make_shared<pipeline::ControlPacketFactory>(
        std::const_pointer_cast<memory::BufferFactory>(common.bufferFactory_), payloadFactory_, common.timeProvider_);
    payloadPipelineFactory_ =
        std::make_shared<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(common.logger_);
    producerConsumerThreadFilterBuilderFactory_ =
        std::make_shared<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>(
            std::make_shared<const pipeline::PayloadWithSinkFactory>(), common.producerConsumerThreadFactory_);
    keyFrameRequestThrottlingPayloadFilterFactory_ =
        std::make_shared<pipeline::video::KeyFrameRequestThrottlingPayloadFilterFactory>(common.timeProvider_);
}

}  // namespace peer
}  // namespace tavrin
