/*
 * Sets up the export of a stream to a named pipe or to files and returns a handle on it. Create()
 * subscribes to the input and builds a pipeline that selects the input's SSRC, decodes, reorders
 * and ends in the export filter. The subscription owns both the pipeline and the handler that
 * feeds it, so the export lives and ends with the subscription.
 */
#include "Media/Stream/Exporting/ExporterFactory.h"

#include "Common/Disposable/DisposableWrapper.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/FileBufferReaderWriterFactory.h"
#include "ExporterFilter.h"
#include "Media/PayloadPipelineParameters.h"
#include "Media/PayloadPipelineParametersFactory.h"
#include "Media/ProcessedStreamFactory.h"
#include "PayloadIdentifierFilter.h"
#include "Pipeline/IPayloadPipeline2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadPipelineBuilder2.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "ProcessedStreamThrow.h"
#include "Stream/Exporting/Exporter.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamHelper.h"

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

std::shared_ptr<IExporter> ExporterFactory::Create(protocol::rtp::StreamIdentifier input,
                                                   const IExporter::Options& options) const {
    std::shared_ptr<webrtc::IStreamOrigin> inputOrigin;
    if (!streamManager_->TryGetStream(input, &inputOrigin)) {
        TAVRIN_THROW_PROCESSED_STREAM("Couldn't get exporter input stream ID [" << input << "]");
    }
    const auto subscription = streamManager_->SubscribeToStream(inputOrigin);
    const auto builder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    builder->AddFilter(PayloadIdentifierFilter::CreatePayloadIdentifierFilter(
        {pipeline::PayloadIdentifier(webrtc::StreamHelper::GetSsrc(subscription))}, logger_));
    for (const auto& filter : processedStreamFactory_->CreateRtpDecoderFilters(
             webrtc::StreamHelper::GetMediaType(subscription),
             webrtc::StreamHelper::GetPayloadTypeToMediaProtocolMapping(subscription))) {
        builder->AddFilter(filter);
    }
    // Stands between the decoders and the export filter so that packets arriving out of order are
    // put right before they are written out.
    builder->AddFilter(processedStreamFactory_->CreateOrderingFilter(
        payloadPipelineParametersFactory_->CreateFromSubscription(subscription)->orderingBufferDurationSubject, false));
    // The export filter takes a non-const factory while this class holds a const one. The cast
    // shares the same object; no second factory is made.
    const auto bufferFactory = std::const_pointer_cast<memory::BufferFactory>(bufferFactory_);
    const auto files = std::make_shared<memory::FileBufferReaderWriterFactory>(bufferFactory_);
    std::shared_ptr<ExporterFilter> filter;
    // A pipe name takes precedence: when it is set, the output path, chunk file name and chunk
    // duration are ignored.
    if (options.pipeName) {
        filter = std::make_shared<ExporterFilter>(bufferFactory, files, timeProvider_, logger_, *options.pipeName);
    } else {
        std::optional<std::chrono::milliseconds> chunkDuration;
        // The cast drops fractions of a millisecond: 1500900 us becomes 1500 ms, and anything
        // under 1000 us becomes 0. An unset duration stays unset, which is not the same as zero.
        if (options.chunkDuration) {
            chunkDuration = std::chrono::duration_cast<std::chrono::milliseconds>(*options.chunkDuration);
        }
        filter = std::make_shared<ExporterFilter>(bufferFactory, files, timeProvider_, logger_,
                                                  options.outputPath.value_or(""), options.chunkFilename.value_or(""),
                                                  chunkDuration);
    }
    builder->AddFilter(filter);
    const std::shared_ptr<pipeline::IPayloadPipeline2<pipeline::SharedPayloadFlow>> pipeline =
        builder->BuildPayloadPipeline();
    // This gives the subscription a strong reference to the pipeline. The local one ends with this
    // function and the handler holds only a weak one, so without this line the pipeline would be
    // destroyed on return.
    subscription->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(pipeline));
    const std::weak_ptr<pipeline::IPayloadPipeline2<pipeline::SharedPayloadFlow>> weakPipeline = pipeline;
    // The registration itself is also a disposable of the subscription, so the handler is removed
    // along with it. It comes last, when the pipeline is complete and already owned.
    subscription->AddDisposable(subscription->RegisterRtpMessageHandler(
        [weakPipeline](const std::shared_ptr<pipeline::Payload>& payload) {
            // The locked pointer keeps the pipeline alive until ApplyFilters returns, even if the
            // subscription lets go of it meanwhile. Once the pipeline is gone, the handler returns
            // false and leaves the payload alone.
            const auto alive = weakPipeline.lock();
            if (!alive) {
                return false;
            }
            alive->ApplyFilters(payload);
            return true;
        },
        "Exporter"));
    return std::make_shared<Exporter>(streamManager_, subscription, options);
}

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
