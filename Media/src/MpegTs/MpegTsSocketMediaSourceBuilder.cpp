/*
 * Builds one head source that reads an MPEG-TS socket and any number of tail sources that share
 * it. Data goes from the reader through a bounded queue to a dedicated thread, is recut into whole
 * packets and demultiplexed. Tails do not touch the head's output: they attach to the per-address
 * audio or video source in MpegTsSocketMediaSourceProvider and borrow only the head's controls.
 * The head is built on the first request for a tail, and both kinds then use it.
 */
#include "Media/MpegTs/MpegTsSocketMediaSourceBuilder.h"

#include "DemultiplexerFilter.h"
#include "EndOfStreamFilter.h"
#include "FixedSizePacketReassemblingFilter.h"
#include "MpegTs/MpegTsSocketQueueSizeManager.h"

#include "Media/BufferReadingPayloadProvider.h"
#include "Media/IMediaSourceControl.h"
#include "Media/MediaFrameReaderWorker.h"
#include "Media/MediaSourceRenderDeviceAdapter.h"
#include "Media/MediaSourceWithPayloadPipelineBuilder.h"
#include "Media/MpegTs/MpegTsDemultiplexerFilter.h"
#include "Media/MpegTs/MpegTsDemultiplexerToRtpProcessingFilterFactory.h"
#include "Media/MpegTs/MpegTsSocketMediaSourceProvider.h"
#include "Media/MpegTs/Parsing/PacketReader.h"
#include "Media/ProcessedStreamFactory.h"
#include "Media/SyntheticMediaSource.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/SocketBufferReaderWriterFactory.h"
#include "Common/System/Checks.h"
#include "Pipeline/PayloadLoggingFilter.h"
#include "Pipeline/PayloadPipelineBuilder2.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Pipeline/Threading/DispatchOnDedicatedThreadWorker.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"

namespace tavrin {
namespace media {
namespace mpegts {

namespace {

constexpr uint64_t kSocketReadSize = 1500;
const pipeline::PayloadIdentifier kSocketPayloadIdentifier{1337};
// What the socket reader may queue ahead of the "mpegts-socket" thread: seconds of a stream of tens of
// megabits per second, so that only a sender faster than the chain for that long loses payloads.
constexpr size_t kMpegTsSocketQueueMaximalBytes = 16 * 1024 * 1024;

// A tail source: attaching and detaching go to the source of the address and kind, the controls are
// the head's.
class TailMediaSource final : public IMediaSource {
public:
    TailMediaSource(const std::shared_ptr<IMediaSource>& source, const std::shared_ptr<IMediaSourceControl>& controls)
        : source_(source), controls_(controls) {}

    void Attach(const std::weak_ptr<IRenderDevice>& renderDevice) override { source_->Attach(renderDevice); }
    void Detach() override { source_->Detach(); }
    // Since the controls belong to the head, stopping one tail through them stops the reading for
    // the audio and video tails alike.
    std::shared_ptr<IMediaSourceControl> GetControls() const override { return controls_; }

private:
    const std::shared_ptr<IMediaSource> source_;
    const std::shared_ptr<IMediaSourceControl> controls_;
};

}  // namespace

std::shared_ptr<MpegTsDemultiplexerFilter> MpegTsSocketMediaSourceBuilder::CreateDemultiplexerFilter() const {
    return std::make_shared<MpegTsDemultiplexerFilter>(bufferFactory_, payloadFactory_, controlPacketFactory_,
                                                       packetReader_, logger_, true);
}

// The callback looks up headMediaSource_ when it runs, not when it is made: this filter is created
// while the head is still being built, before the member is assigned. The null check covers an end
// of stream that comes that early. The raw pointer avoids a cycle, as the builder owns the head,
// whose pipeline owns this filter.
std::shared_ptr<EndOfStreamFilter> MpegTsSocketMediaSourceBuilder::CreateEndOfStreamFilter() const {
    // The builder outlives the head pipeline that holds the filter.
    const MpegTsSocketMediaSourceBuilder* const builder = this;
    return std::make_shared<EndOfStreamFilter>(
        logger_,
        [builder](const pipeline::control::ControlPayloadInfo&) {
            if (!builder->headMediaSource_) {
                TAVRIN_LOG(builder->logger_, Warn) << "headMediaSource_ is not created";
                return;
            }
            TAVRIN_LOG(builder->logger_, Info) << "Stopping headMediaSource";
            builder->headMediaSource_->GetControls()->Stop();
        },
        false);
}

// Sets up the reader first and then the pipeline behind it. GetOrBuildTail stores the result, so
// this runs once for a builder.
std::shared_ptr<IMediaSource> MpegTsSocketMediaSourceBuilder::BuildHeadMediaSource(const std::string& address) const {
    const auto provider = std::make_shared<BufferReadingPayloadProvider>(
        payloadFactory_, timeProvider_, socketBufferReaderWriterFactory_, controlPacketFactory_, observableFactory_,
        kSocketReadSize, true, pipeline::MediaType::kUndefined, pipeline::MediaProtocol::kMp2t,
        kSocketPayloadIdentifier, LastPacketInSegmentFlaggingStrategy::kAutomatic);
    // The socket address takes the place of a file name; the socket reader factory passed above is
    // what opens it.
    provider->EnqueueFile(address, false);
    // With no delay and immediate dispatch, payloads go on as they are read, and the sender sets
    // the pace.
    const auto worker = std::make_shared<MediaFrameReaderWorker>(
        provider, timeProvider_, threadFactory_, std::chrono::microseconds(0), std::nullopt,
        MediaFrameReaderWorker::PayloadDispatchTiming::kImmediate);
    const auto source = std::make_shared<SyntheticMediaSource>(worker);

    // The pipeline takes in mpegTsDemultiplexerFilter_, a single object held by the builder, so a
    // second build would put the same filter into two pipelines.
    TAVRIN_DEBUG_ASSERT(!headPipelineCreated_,
                        "CreateHeadPipelineBuildWithInsertedFilters() should be never called more than once");
    headPipelineCreated_ = true;
    auto pipelineBuilder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    // The monitor stands before the queue, so it counts what arrives from the socket, including
    // payloads that the queue later drops.
    pipelineBuilder->AddFilter(processedStreamFactory_->CreatePayloadsPerSecondMonitoringFilter(
        pipeline::MediaType::kVideo, {"mpegts::Ingest"}));
    // A bounded queue that drops its earliest payloads: a sender faster than the chain cannot exhaust memory.
    pipelineBuilder->AddFilter(
        processedStreamFactory_->GetProducerConsumerThreadFilterBuilderFactory()
            ->CreateBuilder()
            .SetBufferWorker(std::make_shared<pipeline::threading::DispatchOnDedicatedThreadWorker>())
            .SetQueueSizeManager(std::make_shared<MpegTsSocketQueueSizeManager>(kMpegTsSocketQueueMaximalBytes))
            .AddTag("mpegts-socket")
            .BuildFilter());
    // From here on the filters run behind the queue, on its thread. An end of stream therefore
    // stops the head only after the payloads queued before it have gone through.
    pipelineBuilder->AddFilter(CreateEndOfStreamFilter());
    pipelineBuilder->AddFilter(std::make_shared<pipeline::PayloadLoggingFilter<pipeline::SharedPayloadFlow>>(
        "media source - MPEG-TS socket", logger_));
    // A read need not end on a packet boundary: with MPEG-TS packets of 188 bytes, 1500 bytes hold
    // seven packets (1316 bytes) and 184 bytes of an eighth. The filters below need exactly one
    // packet per payload, so this step has to come before them.
    pipelineBuilder->AddFilter(std::make_shared<FixedSizePacketReassemblingFilter>(
        bufferFactory_, payloadFactory_, parsing::PacketReader::kPacketSize, pipeline::MediaType::kUndefined,
        pipeline::MediaProtocol::kMp2t));
    pipelineBuilder->AddFilter(mpegTsDemultiplexerFilter_);
    // One builder is created for the whole head, so what a builder shares among its chains, such
    // as a timestamp tracker, spans all streams of this socket.
    pipelineBuilder->AddFilter(std::make_shared<DemultiplexerFilter>(
        demultiplexerFilterFactory_->CreateBuilder(), ancillaryDataManagerFactory_, packetReader_, logger_));
    return std::make_shared<MediaSourceWithPayloadPipelineBuilder>(eventHandlerFactory_, source, pipelineBuilder,
                                                                   payloadPipelineRenderDeviceFactory_, logger_);
}

// Only the first call's address reaches the head; a later call with another one would change just
// the tail lookup. A builder must therefore serve a single address, which
// MpegTsSocketMediaSourceBuilderProvider ensures by keying builders on it.
std::shared_ptr<IMediaSource> MpegTsSocketMediaSourceBuilder::GetOrBuildTail(const std::string& address, bool video) {
    if (!headMediaSource_) {
        headMediaSource_ = BuildHeadMediaSource(address);
    }
    MpegTsSocketMediaSourceProvider& sources = *mpegTsSocketMediaSourceProvider_;
    std::shared_ptr<MediaSourceRenderDeviceAdapter> tail;
    {
        // The flag covers only the lookup. The processing chain looks up the same map with the
        // same address, so whichever side comes first creates the source and the other finds it.
        const MpegTsSocketMediaSourceProvider::Lock lock(video ? sources.GetVideoFlag() : sources.GetAudioFlag());
        tail = sources.GetOrCreateMediaSource(video ? sources.GetVideoSources() : sources.GetAudioSources(), address);
    }
    // The wrapper is new on each call, but the adapter and the controls inside it are shared.
    return std::make_shared<TailMediaSource>(tail, headMediaSource_->GetControls());
}

std::shared_ptr<IMediaSource> MpegTsSocketMediaSourceBuilder::GetOrBuildTailVideoMediaSourceWithHeadController(
    const std::string& address) {
    return GetOrBuildTail(address, true);
}

std::shared_ptr<IMediaSource> MpegTsSocketMediaSourceBuilder::GetOrBuildTailAudioMediaSourceWithHeadController(
    const std::string& address) {
    return GetOrBuildTail(address, false);
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
