/*
 * Makes exporters through the generic factory interface, from seven shared collaborators and a
 * logger created with the factory. Create takes the stream identifier by value, and the type list
 * in the base clause says the same; the two have to agree, since Create overrides the interface's
 * method. The options come by reference, so Create must copy whatever has to last beyond the call.
 * The getters give other code the same collaborators that Create has at hand.
 */
#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Meta/TypeList.h"
#include "Media/Stream/Exporting/IExporter.h"
#include "Pipeline/PayloadFlows.h"
#include "Protocol/Rtp/StreamIdentifier.h"

#include <memory>

namespace tavrin {
namespace disposable {
// Incomplete types are enough for the shared_ptr members and the inline getters, which copy or
// return pointers without looking inside the objects.
class DisposableFactory;
}  // namespace disposable
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
// Only the template's name is needed to form the pointer type; calling the pipeline factory
// requires its full definition.
template <typename T>
class PayloadPipelineFactory2;
}  // namespace pipeline
namespace webrtc {
class IStreamManager;
}  // namespace webrtc
namespace media {
class PayloadPipelineParametersFactory;
class ProcessedStreamFactory;

namespace stream {
namespace exporting {
// Makes exporters; logs under a logger of its own named after its stage.
class ExporterFactory final
    : public generic::IFactory<IExporter, meta::TypeList<protocol::rtp::StreamIdentifier, const IExporter::Options&>> {
public:
    using CreationArguments = meta::TypeList<protocol::rtp::StreamIdentifier, const IExporter::Options&>;
    using Interface = generic::IFactory<IExporter, CreationArguments>;

    // Copies each pointer into its member and uses none of the collaborators here, so construction
    // has no effect on them beyond the added ownership. A null pointer is accepted and stored
    // unchanged.
    ExporterFactory(const std::shared_ptr<media::ProcessedStreamFactory>& processedStreamFactory,
                    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
                        payloadPipelineFactory,
                    const std::shared_ptr<media::PayloadPipelineParametersFactory>& payloadPipelineParametersFactory,
                    const std::shared_ptr<const webrtc::IStreamManager>& streamManager,
                    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                    const std::shared_ptr<environment::ITimeProvider>& timeProvider)
        : processedStreamFactory_(processedStreamFactory),
          payloadPipelineFactory_(payloadPipelineFactory),
          payloadPipelineParametersFactory_(payloadPipelineParametersFactory),
          streamManager_(streamManager),
          bufferFactory_(bufferFactory),
          disposableFactory_(disposableFactory),
          timeProvider_(timeProvider),
          logger_(std::make_shared<logging::Logger>("Exporter", boost::none, false)) {}

    // Throws ProcessedStreamException for an unknown input; lets the file errors of the export filter
    // through (a chunk name template that does not format, a first file that cannot be opened).
    std::shared_ptr<IExporter> Create(protocol::rtp::StreamIdentifier input,
                                      const IExporter::Options& options) const override;

    // Fixed for the factory's lifetime, so two calls return the same logger.
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

    // Returned by reference to avoid a reference count update on each call; the reference must not
    // be kept past the end of the factory.
    const std::shared_ptr<media::ProcessedStreamFactory>& GetProcessedStreamFactory() const {
        return processedStreamFactory_;
    }
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
    GetPayloadPipelineFactory() const {
        return payloadPipelineFactory_;
    }
    const std::shared_ptr<media::PayloadPipelineParametersFactory>& GetPayloadPipelineParametersFactory() const {
        return payloadPipelineParametersFactory_;
    }
    // Unlike in the demuxer and depackager factories, the manager is const: code that gets it from
    // here can query it but cannot call its modifying methods.
    const std::shared_ptr<const webrtc::IStreamManager>& GetStreamManager() const { return streamManager_; }
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    // The provider is non-const, so its non-const methods can be called even through a const
    // factory.
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }

private:
    // Co-owned: the collaborators live at least as long as the factory, whatever their creator
    // does with its own pointers.
    const std::shared_ptr<media::ProcessedStreamFactory> processedStreamFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<media::PayloadPipelineParametersFactory> payloadPipelineParametersFactory_;
    // Dropping the const from this type would have to be done in the constructor and the getter as
    // well, and callers that hold only a pointer to const would no longer compile.
    const std::shared_ptr<const webrtc::IStreamManager> streamManager_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    // Depends on none of the members above it; as the last one declared, it is the first to be
    // released.
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
