#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Meta/TypeList.h"
#include "Media/Stream/Exporting/IImporter.h"
#include "Pipeline/PayloadFlows.h"
#include "Protocol/Rtp/StreamIdentifier.h"

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace memory {
class IBufferReaderWriterFactory;
}  // namespace memory
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace pipeline {
class ControlPacketFactory;
class PayloadFactory;
template <typename T>
class PayloadPipelineFactory2;
}  // namespace pipeline
namespace protocol {
namespace sdp {
class SdpStringReaderWriter;
class SsrcGenerator;
}  // namespace sdp
}  // namespace protocol
namespace random {
class AlphaNumericRandomStringGenerator;
}  // namespace random
namespace threading {
class ThreadFactory;
}  // namespace threading
namespace webrtc {
class IStreamManager;
}  // namespace webrtc
namespace media {
class PayloadPipelineRenderDeviceFactory;
class ProcessedStreamFactory;

namespace stream {
namespace exporting {
// Makes importers; logs under a logger of its own named after its stage.
class ImporterFactory final : public generic::IFactory<IImporter, meta::TypeList<const IImporter::Options&>> {
public:
    using CreationArguments = meta::TypeList<const IImporter::Options&>;
    using Interface = generic::IFactory<IImporter, CreationArguments>;

    ImporterFactory(
        const std::shared_ptr<random::AlphaNumericRandomStringGenerator>& alphaNumericRandomStringGenerator,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<media::ProcessedStreamFactory>& processedStreamFactory,
        const std::shared_ptr<protocol::sdp::SdpStringReaderWriter>& sdpStringReaderWriter,
        const std::shared_ptr<protocol::sdp::SsrcGenerator>& ssrcGenerator,
        const std::shared_ptr<webrtc::IStreamManager>& streamManager,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
            payloadPipelineFactory,
        const std::shared_ptr<media::PayloadPipelineRenderDeviceFactory>& payloadPipelineRenderDeviceFactory,
        const std::shared_ptr<const memory::IBufferReaderWriterFactory>& bufferReaderWriterFactory,
        const std::shared_ptr<pipeline::ControlPacketFactory>& controlPacketFactory,
        const std::shared_ptr<threading::ThreadFactory>& threadFactory,
        const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<observable::ObservableFactory>& observableFactory)
        : alphaNumericRandomStringGenerator_(alphaNumericRandomStringGenerator),
          disposableFactory_(disposableFactory),
          timeProvider_(timeProvider),
          processedStreamFactory_(processedStreamFactory),
          sdpStringReaderWriter_(sdpStringReaderWriter),
          ssrcGenerator_(ssrcGenerator),
          streamManager_(streamManager),
          payloadFactory_(payloadFactory),
          payloadPipelineFactory_(payloadPipelineFactory),
          payloadPipelineRenderDeviceFactory_(payloadPipelineRenderDeviceFactory),
          bufferReaderWriterFactory_(bufferReaderWriterFactory),
          controlPacketFactory_(controlPacketFactory),
          threadFactory_(threadFactory),
          eventHandlerFactory_(eventHandlerFactory),
          observableFactory_(observableFactory),
          logger_(std::make_shared<logging::Logger>("Importer", boost::none, false)) {}

    // Throws ProcessedStreamException on invalid options or an unknown input, TavrinException when the
    // output description cannot be built; nothing is registered then.
    std::shared_ptr<IImporter> Create(const IImporter::Options& options) const override;

    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

    const std::shared_ptr<random::AlphaNumericRandomStringGenerator>& GetAlphaNumericRandomStringGenerator() const {
        return alphaNumericRandomStringGenerator_;
    }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<media::ProcessedStreamFactory>& GetProcessedStreamFactory() const {
        return processedStreamFactory_;
    }
    const std::shared_ptr<protocol::sdp::SdpStringReaderWriter>& GetSdpStringReaderWriter() const {
        return sdpStringReaderWriter_;
    }
    const std::shared_ptr<protocol::sdp::SsrcGenerator>& GetSsrcGenerator() const { return ssrcGenerator_; }
    const std::shared_ptr<webrtc::IStreamManager>& GetStreamManager() const { return streamManager_; }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
    GetPayloadPipelineFactory() const {
        return payloadPipelineFactory_;
    }
    const std::shared_ptr<media::PayloadPipelineRenderDeviceFactory>& GetPayloadPipelineRenderDeviceFactory() const {
        return payloadPipelineRenderDeviceFactory_;
    }
    const std::shared_ptr<const memory::IBufferReaderWriterFactory>& GetBufferReaderWriterFactory() const {
        return bufferReaderWriterFactory_;
    }
    const std::shared_ptr<pipeline::ControlPacketFactory>& GetControlPacketFactory() const {
        return controlPacketFactory_;
    }
    const std::shared_ptr<threading::ThreadFactory>& GetThreadFactory() const { return threadFactory_; }
    const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const { return eventHandlerFactory_; }
    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }

private:
    const std::shared_ptr<random::AlphaNumericRandomStringGenerator> alphaNumericRandomStringGenerator_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<media::ProcessedStreamFactory> processedStreamFactory_;
    const std::shared_ptr<protocol::sdp::SdpStringReaderWriter> sdpStringReaderWriter_;
    const std::shared_ptr<protocol::sdp::SsrcGenerator> ssrcGenerator_;
    const std::shared_ptr<webrtc::IStreamManager> streamManager_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<media::PayloadPipelineRenderDeviceFactory> payloadPipelineRenderDeviceFactory_;
    const std::shared_ptr<const memory::IBufferReaderWriterFactory> bufferReaderWriterFactory_;
    const std::shared_ptr<pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<threading::ThreadFactory> threadFactory_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
