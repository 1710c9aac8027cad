#include "Peer/RtpObjectFactory.h"

#include "Common/Crypto/Base64Codec.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Peer/CommonObjectFactory.h"
#include "Peer/PipelineObjectFactory.h"
#include "Pipeline/PayloadFactory.h"
#include "Protocol/Rtp/ConnectionOrientedSocketReaderWriterFactory.h"
#include "Protocol/Rtp/IDtlsContextRetrieverFactory.h"

namespace tavrin {
namespace peer {

void RtpObjectFactory::Initialize(const CommonObjectFactory& commonObjectFactory,
                                  const PipelineObjectFactory& pipelineObjectFactory) {
    const auto bufferFactory = std::const_pointer_cast<memory::BufferFactory>(commonObjectFactory.bufferFactory_);
    rtpOriginStatisticsManager_ = std::make_shared<RtpOriginStatisticsManager>();
    rtpSubscriptionStatisticsManager_ = std::make_shared<RtpSubscriptionStatisticsManager>();
    dtlsContextRetrieverFactory_ = std::make_shared<protocol::rtp::IDtlsContextRetrieverFactory>(
        std::make_shared<crypto::Base64Codec>(bufferFactory));
    connectionOrientedSocketReaderWriterFactory_ =
        std::make_shared<const protocol::rtp::ConnectionOrientedSocketReaderWriterFactory>(
            bufferFactory, commonObjectFactory.disposableFactory_, commonObjectFactory.logger_);
    rtpSendPipelineFactory_ = protocol::rtp::RtpSendPipelineFactory::Create(
        bufferFactory, pipelineObjectFactory.payloadFactory_, commonObjectFactory.timeProvider_,
        rtpSubscriptionStatisticsManager_, commonObjectFactory.logger_);
}

}  // namespace peer
}  // namespace tavrin
