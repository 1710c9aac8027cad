/*
 * Builds an import that reads MPEG-TS files and publishes them as a new RTP stream. Create() makes
 * the file provider and its reader, describes the stream in SDP, and chains filters that handle
 * the end of stream, put control payloads under the stream's SSRC, produce RTP and deliver to the
 * origin. A render device links the reader to that pipeline, and the origin owns device and source
 * as disposables. Nothing is read yet on return: reading begins with the importer's Start() or an
 * enqueue that starts it.
 */
#include "Media/Stream/Exporting/ImporterFactory.h"

#include "Common/Disposable/DisposableWrapper.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Random/AlphaNumericRandomStringGenerator.h"
#include "Common/System/Checks.h"
#include "EndOfStreamFilter.h"
#include "Media/BufferReadingPayloadProvider.h"
#include "Media/IRenderDevice.h"
#include "Media/MediaFrameReaderWorker.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Media/ProcessedStreamFactory.h"
#include "Media/RenderDeviceState.h"
#include "Media/SyntheticMediaSource.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ExtendedMediaMarker.h"
#include "Pipeline/GenericFilter.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadLoggingFilter.h"
#include "Pipeline/PayloadPipelineBuilder2.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "ProcessedStreamThrow.h"
#include "Protocol/Sdp/SdpDefaults.h"
#include "Protocol/Sdp/SdpStringReaderWriter.h"
#include "Protocol/Sdp/SsrcGenerator.h"
#include "Protocol/Sdp/XSdpOriginationValueType.h"
#include "Stream/Exporting/Importer.h"
#include "Stream/Exporting/ImporterPayloadProvider.h"
#include "Stream/Exporting/ImporterRtpFilter.h"
#include "Stream/Exporting/StageHelper.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/StreamFactory.h"

#include <atomic>
#include <sstream>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {
namespace {

// Used both in the SDP and by the RTP filter, which must agree for receivers to read the time
// stamps correctly. At this rate 40 ms are 3600 ticks.
constexpr uint32_t kImporterClockRate = 90000;
constexpr char kImporterLabel[] = "importer";
// The size in bytes of one MPEG-TS packet, which the provider gets as its read size.
constexpr uint64_t kImporterReadSize = 188;
constexpr pipeline::MediaType kImporterMediaType = pipeline::MediaType::kVideo;
constexpr pipeline::MediaProtocol kImporterProtocol = pipeline::MediaProtocol::kMp2t;

// The media type is tested first, so the control information is only asked of control payloads.
bool ImporterFactoryIsEndOfStream(const pipeline::Payload& payload) {
    const auto& info = payload.GetPayloadInfo();
    return info.GetMediaType() == pipeline::MediaType::kControl &&
           info.GetControlInfo().GetControlPayloadType() == pipeline::control::ControlPayloadType::kEndOfStream;
}

}  // namespace

std::shared_ptr<IImporter> ImporterFactory::Create(const IImporter::Options& options) const {
    if (options.protocol != kImporterProtocol) {
        TAVRIN_THROW_PROCESSED_STREAM("Invalid options passed into ImporterFactory: " << options);
    }
    // One SSRC serves the provider's payloads, the SDP and the control payloads restamped below,
    // so that all of them belong to the same stream.
    const auto ssrc = ssrcGenerator_->Generate();
    const pipeline::PayloadIdentifier identifier(ssrc);
    const auto provider = std::make_shared<BufferReadingPayloadProvider>(
        payloadFactory_, timeProvider_, bufferReaderWriterFactory_, controlPacketFactory_, observableFactory_,
        kImporterReadSize, true, kImporterMediaType, kImporterProtocol, identifier,
        options.lastPacketInSegmentFlaggingStrategy);
    const auto worker = std::make_shared<MediaFrameReaderWorker>(
        std::make_shared<ImporterPayloadProvider>(provider), timeProvider_, threadFactory_,
        std::chrono::microseconds(0), std::nullopt, MediaFrameReaderWorker::PayloadDispatchTiming::kImmediate);
    const auto source = std::make_shared<SyntheticMediaSource>(worker);
    const auto lastPacketSubject =
        observableFactory_->CreateSubject<std::shared_ptr<pipeline::Payload>, std::exception>();
    // The subject starts with true, the same value IdleState starts with. The two have to match,
    // because IdleState publishes only changes and would never correct a different first value.
    const auto idleState =
        std::make_shared<Importer::IdleState>(observableFactory_->CreateBehaviorSubject<bool, std::exception>(true));

    // The media line must come first, as the attributes after it apply to the section it opens.
    // Both ssrc lines repeat the same number, tying the cname and the label to one source.
    std::ostringstream text;
    const auto payloadType = protocol::sdp::SdpDefaults::kMpegTsPayloadType;
    text << "m=" << kImporterMediaType << " 1 RTP/AVPF " << payloadType << "\n"
         << "a=mid:" << kImporterMediaType << "\n"
         << "a=rtpmap:" << payloadType << " " << kImporterProtocol << "/" << kImporterClockRate << "\n"
         << "a=sendonly\n"
         << "a=x-origin\n"
         << "a=x-sdp-origination:" << protocol::sdp::XSdpOriginationValueType::kImport << "\n"
         << "a=ssrc:" << ssrc << " cname:" << StageHelper::CreateCname(*alphaNumericRandomStringGenerator_) << "\n"
         << "a=ssrc:" << ssrc << " label:" << kImporterLabel << "\n";
    std::shared_ptr<protocol::sdp::Sdp> sdp;
    // Tests the parser's result and the pointer, so the origin is never created from a null
    // description.
    TAVRIN_CHECK(sdpStringReaderWriter_->TryFromString(text.str(), &sdp) && sdp,
                 "Failed to create SDP for imported stream");
    const auto origin = processedStreamFactory_->GetStreamFactory()->CreateStreamOrigin(sdp);

    // The source is attached to a device over the very pipeline that holds this callback, so a
    // strong reference here could make a cycle that keeps them all alive.
    const std::weak_ptr<SyntheticMediaSource> weakSource = source;
    const auto logger = logger_;
    const auto builder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    builder->AddFilter(std::make_shared<EndOfStreamFilter>(
        logger_,
        [weakSource, idleState, logger](const pipeline::control::ControlPayloadInfo&) {
            // With the source already gone there is nothing to stop, and the idle state is left as
            // it is.
            const auto alive = weakSource.lock();
            if (!alive) {
                return;
            }
            TAVRIN_LOG(logger, Debug) << "Stopping importer synthetic media source";
            alive->Stop();
            idleState->Set(true);
        },
        true));
    // The reader's end of stream carries no stream identifier; it leaves under the stream's SSRC so
    // that stages keeping only their input's payloads see the end too.
    // With manual flagging the owner marks the file that ends the segment: a queue that runs dry after
    // any other file is a gap in the input, and its end of stream stays here (the depacketizer would
    // take it for the end of the segment), unless the end of stream itself ends the segment (its last file
    // never came). A reader restarted on a new file may run it while the one that stopped still passes its
    // end of stream, hence the atomic.
    const pipeline::PayloadIdentifier streamIdentifier(ssrc);
    const bool endsOnlyWithFlaggedFile =
        options.lastPacketInSegmentFlaggingStrategy == LastPacketInSegmentFlaggingStrategy::kManual;
    // Starts as true, so an end of stream that arrives before any media is passed on and not
    // mistaken for a gap.
    const auto segmentEnded = std::make_shared<std::atomic<bool>>(true);
    builder->AddFilter(std::make_shared<pipeline::GenericFilter>(
        [streamIdentifier, endsOnlyWithFlaggedFile, segmentEnded, logger](
            pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) {
            // The extended marker is treated as a set of bits, so the flag is found even when
            // others are set beside it.
            const bool endsSegment = (static_cast<uint8_t>(payload->GetExtendedMarker()) &
                                      static_cast<uint8_t>(pipeline::ExtendedMediaMarker::kLastPacketInSegment)) != 0;
            // Each media payload overwrites the state, so it tells whether the latest one closed a
            // segment, not whether any earlier one did.
            if (payload->GetMediaType() != pipeline::MediaType::kControl) {
                // Written only when it changes: a store of every packet would be a locked exchange.
                if (segmentEnded->load() != endsSegment) {
                    segmentEnded->store(endsSegment);
                }
                sink(payload);
                return;
            }
            // Example with manual flagging: after file A, unflagged, the queue runs dry,
            // segmentEnded is false and the end of stream is held back. After file B, whose last
            // packet is flagged, it is true and the end passes. Other control payloads are not
            // held back, and under other flagging strategies neither is the end of stream.
            if (endsOnlyWithFlaggedFile && !endsSegment && !segmentEnded->load() &&
                ImporterFactoryIsEndOfStream(*payload)) {
                TAVRIN_LOG(logger, Debug) << "Importer queue ran dry before the end of the segment";
                return;
            }
            // A payload is rebuilt only when its identifier differs; one that already carries the
            // stream's SSRC goes on as it is.
            if (payload->GetPayloadIdentifier() != streamIdentifier) {
                sink(pipeline::PayloadBuilder(payload).WithPayloadIdentifier(streamIdentifier).BuildPayload());
                return;
            }
            sink(payload);
        },
        "ImporterControlPayloadIdentifierFilter"));
    builder->AddFilter(std::make_shared<pipeline::PayloadLoggingFilter<pipeline::SharedPayloadFlow>>(
        "media source - importer", logger_));
    // The payloads this filter reports through the callback are published on the subject that the
    // importer returns as its last-packet observable.
    builder->AddFilter(
        std::make_shared<ImporterRtpFilter>(kImporterClockRate, static_cast<uint8_t>(payloadType),
                                            [lastPacketSubject](const std::shared_ptr<pipeline::Payload>& payload) {
                                                lastPacketSubject->OnNext(payload);
                                            }));
    builder->AddFilter(processedStreamFactory_->CreateStreamSinkFilter(origin, true));
    const auto pipeline = builder->BuildPayloadPipeline();

    const auto renderDevice = payloadPipelineRenderDeviceFactory_->CreatePayloadPipelineRenderDevice(
        std::make_shared<RenderDeviceState>(eventHandlerFactory_), pipeline, logger_);
    // The device, and through it the pipeline, is connected before the origin becomes visible in
    // the stream manager, so whoever finds the stream finds it complete.
    source->Attach(renderDevice);
    origin->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(renderDevice));
    origin->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(source));
    streamManager_->InsertStream(origin);

    return std::make_shared<Importer>(origin, provider, source, lastPacketSubject, idleState, options);
}

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
