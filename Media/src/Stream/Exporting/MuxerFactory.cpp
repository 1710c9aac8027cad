/*
 * Joins two input streams, registered as one H264 and one AAC stream, into a single MPEG-TS
 * stream. Each input gets a pipeline of its own that decodes RTP, restores the packet order and
 * evens out the time stamps. Both pipelines then end in the same filter objects, which put the
 * payloads on one time base, queue them for one thread, multiplex them and write the result to a
 * new output stream. The arguments are checked and the streams looked up before anything is
 * subscribed, and the output is registered with the stream manager last.
 */
#include "Media/Stream/Exporting/MuxerFactory.h"

#include "Common/Disposable/DisposableWrapper.h"
#include "Common/Generic/TrivialFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Random/AlphaNumericRandomStringGenerator.h"
#include "Common/System/Checks.h"
#include "Common/Threading/ThreadAsserter.h"
#include "ForceMonotonicMediaTimeStampsFilter.h"
#include "Media/ISynchronizationServiceBuilder.h"
#include "Media/MpegTs/MuxerFilter.h"
#include "Media/MpegTs/Parsing/Psi/Pmt/ElementaryStream.h"
#include "Media/PayloadPipelineParameters.h"
#include "Media/PayloadPipelineParametersFactory.h"
#include "Media/ProcessedStreamFactory.h"
#include "MultiplexingPlaybackBufferWorker.h"
#include "PayloadIdentifierFilter.h"
#include "Pipeline/Audio/PrefillAudioTimeStampAdjusterFilter.h"
#include "Pipeline/DropPayloadFilter.h"
#include "Pipeline/IPayloadPipeline2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadPipelineBuilder2.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Pipeline/Threading/CompositeBufferSizeManager.h"
#include "Pipeline/Threading/MaxTimeDifferenceBasedBufferSizeManager.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilder.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"
#include "Pipeline/Threading/SingleThreadAssertingFilter.h"
#include "PlaybackTimeBaseOffsetFilter.h"
#include "ProcessedStreamThrow.h"
#include "Protocol/Sdp/SdpDefaults.h"
#include "Protocol/Sdp/SdpStringReaderWriter.h"
#include "Protocol/Sdp/SsrcGenerator.h"
#include "Protocol/Sdp/XSdpOriginationValueType.h"
#include "Stream/Exporting/Muxer.h"
#include "Stream/Exporting/StageHelper.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamFactory.h"
#include "Webrtc/StreamHelper.h"

#include <sstream>
#include <string>
#include <unordered_set>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {
namespace {

using MuxerPipeline = pipeline::IPayloadPipeline2<pipeline::SharedPayloadFlow>;

// The two values must differ, since a transport stream tells its elementary streams apart by
// packet identifier.
constexpr uint16_t kMuxerVideoPacketIdentifier = 32;
constexpr uint16_t kMuxerAudioPacketIdentifier = 33;

// Runs before a stream is looked up or subscribed, so a refused call leaves nothing behind. An
// empty list or a list of three fails on the count, before the protocol is looked at.
void VerifyMuxerInput(const std::vector<protocol::rtp::StreamIdentifier>& inputs, const IMuxer::Options& options) {
    if (inputs.size() != 2) {
        TAVRIN_THROW_PROCESSED_STREAM("Muxer was initialized with [" << inputs.size() << "] streams; should be 2, "
                                                                     << options);
    }
    if (options.protocol != pipeline::MediaProtocol::kMp2t) {
        TAVRIN_THROW_PROCESSED_STREAM("Unsupported mediaProtocol [" << options.protocol << "]");
    }
}

// Keeps the order of the inputs, which Create relies on when it takes the description from the
// last one. The first identifier the manager does not know ends the whole call, so a returned list
// has one origin for each input.
std::vector<std::shared_ptr<webrtc::IStreamOrigin>> GetMuxerStreamsByStreamIds(
    const webrtc::IStreamManager& streamManager, const std::vector<protocol::rtp::StreamIdentifier>& inputs) {
    std::vector<std::shared_ptr<webrtc::IStreamOrigin>> origins;
    for (const auto& input : inputs) {
        std::shared_ptr<webrtc::IStreamOrigin> origin;
        if (!streamManager.TryGetStream(input, &origin)) {
            TAVRIN_THROW_PROCESSED_STREAM("Couldn't get muxer input stream [" << input << "]");
        }
        origins.push_back(origin);
    }
    return origins;
}

// Called right after the filter is made, before a pipeline that contains it is attached. A refused
// registration ends the creation, so the tail is not built around a muxer that knows one stream of
// the two.
void RegisterMuxerElementaryStreams(mpegts::MuxerFilter& muxer) {
    if (!muxer.TryRegisterElementaryStream(mpegts::parsing::psi::pmt::ElementaryStream::kH264,
                                           kMuxerVideoPacketIdentifier)) {
        TAVRIN_THROW_PROCESSED_STREAM("Failed to register H264 elementary stream in MuxerFilter");
    }
    if (!muxer.TryRegisterElementaryStream(mpegts::parsing::psi::pmt::ElementaryStream::kAdtsAac,
                                           kMuxerAudioPacketIdentifier)) {
        TAVRIN_THROW_PROCESSED_STREAM("Failed to register AAC elementary stream in MuxerFilter");
    }
}

}  // namespace

std::shared_ptr<IMuxer> MuxerFactory::Create(const std::vector<protocol::rtp::StreamIdentifier>& inputs,
                                             const IMuxer::Options& options) const {
    VerifyMuxerInput(inputs, options);
    const auto origins = GetMuxerStreamsByStreamIds(*streamManager_, inputs);
    // One new SSRC serves as the identifier given to the muxer filter and as the SSRC in the
    // description, so that the two agree.
    const auto outputSsrc = ssrcGenerator_->Generate();
    const pipeline::PayloadIdentifier outputIdentifier(outputSsrc);
    const auto muxer = std::make_shared<mpegts::MuxerFilter>(logger_, bufferFactory_, outputIdentifier);
    RegisterMuxerElementaryStreams(*muxer);

    std::vector<std::shared_ptr<webrtc::IStreamSubscription>> subscriptions;
    // Being a set, it counts an SSRC once even if both inputs carry it. The identifier filter and
    // the multiplexing worker are both built from it.
    std::unordered_set<pipeline::PayloadIdentifier> inputIdentifiers;
    for (const auto& origin : origins) {
        subscriptions.push_back(processedStreamFactory_->CreateBoundStreamSubscription(origin));
        inputIdentifiers.insert(pipeline::PayloadIdentifier(webrtc::StreamHelper::GetSsrc(origin)));
    }

    // The description follows the last input: for video then audio, the audio.
    const auto& last = subscriptions.back();
    const std::string text = StageHelper::WriteMpegTsDescription(
        last, outputSsrc, protocol::sdp::XSdpOriginationValueType::kMuxing, *alphaNumericRandomStringGenerator_);
    // Taken from the same input as the description, because the tail computes the RTP time of the
    // muxed packets at this rate.
    const auto clockRate = webrtc::StreamHelper::GetFirstClockRate(last);
    const auto payloadType = protocol::sdp::SdpDefaults::kMpegTsPayloadType;
    std::shared_ptr<protocol::sdp::Sdp> sdp;
    // The text comes from the writer above and not from the caller. The parser has to report
    // success and also set the pointer, which is dereferenced from here on.
    TAVRIN_CHECK(sdpStringReaderWriter_->TryFromString(text, &sdp) && sdp,
                 "Failed to create SDP [" << text << "] for muxed stream");
    const auto outputOrigin = processedStreamFactory_->GetStreamFactory()->CreateStreamOrigin(sdp);

    const std::vector<pipeline::PayloadIdentifier> identifiers(inputIdentifiers.begin(), inputIdentifiers.end());
    // One filter object stands in both pipelines, so it has to be given the identifiers of both
    // inputs.
    const auto identifierFilter = PayloadIdentifierFilter::CreatePayloadIdentifierFilter(identifiers, logger_);

    // The tail both inputs share: one time base, prefill audio on the video's time, then one
    // consumer thread from the multiplexing buffer to the output.
    const auto synchronization =
        synchronizationServiceBuilderFactory_->Create()->AddSubscriptions(subscriptions).BuildSynchronizationService();
    // Payloads of both pipelines meet in this worker's buffer, which is why it is told the
    // identifiers of both inputs.
    const auto worker = std::make_shared<MultiplexingPlaybackBufferWorker>(
        timeProvider_, logger_->Clone(), false, std::vector<std::string>{logger_->GetName(), "multiplexing"},
        inputIdentifiers);
    // Set before the worker is handed to the thread filter below, so that no payload is queued
    // under a different duration.
    worker->SetHoldDuration(kMultiplexingHoldDuration);
    // The media type is the key, and the factory supplies a manager bounded by a time span for a
    // key. Audio and video are thus measured apart: a lead of one over the other does not count as
    // time waiting in the queue.
    const auto queueSizeManager = pipeline::threading::CompositeBufferSizeManager<pipeline::MediaType>::Create(
        [](const pipeline::Payload& payload) { return payload.GetMediaType(); },
        std::make_shared<generic::TrivialFactory<pipeline::threading::MaxTimeDifferenceBasedBufferSizeManager,
                                                 pipeline::threading::IProducerConsumerThreadFilterBufferSizeManager,
                                                 meta::TypeList<std::chrono::microseconds>, meta::TypeList<>>>(
            std::chrono::duration_cast<std::chrono::microseconds>(kMultiplexingQueueTimeSpan)));
    // The order matters. The offset comes before the queue, because multiplexing compares times of
    // both inputs. The muxer comes behind the queue, so that the consumer thread alone enters it,
    // which the asserting filter checks. RTP time and RTP packing follow the muxer, as they belong
    // to the muxed packets. Both pipelines hold these same objects, so any state in them is common
    // to video and audio.
    const std::vector<ProcessedStreamFactory::Filter> tail = {
        std::make_shared<PlaybackTimeBaseOffsetFilter>(synchronization),
        std::make_shared<pipeline::audio::PrefillAudioTimeStampAdjusterFilter>(payloadFactory_, logger_),
        producerConsumerThreadFilterBuilderFactory_->CreateBuilder()
            .SetBufferWorker(worker)
            .SetQueueSizeManager(queueSizeManager)
            .AddTag(logger_->GetName())
            .AddTag("multiplexing")
            .BuildFilter(),
        std::make_shared<pipeline::threading::SingleThreadAssertingFilter<pipeline::SharedPayloadFlow>>(
            std::make_shared<tavrin::threading::ThreadAsserter>(), std::vector<std::string>{"mpegts", "muxer"}),
        muxer,
        processedStreamFactory_->CreateRtpTimeStampFromTimeStampFilter(clockRate,
                                                                       webrtc::StreamHelper::GetClockRates(last)),
        processedStreamFactory_->CreateRtpEncoderFilter(payloadType),
        processedStreamFactory_->CreateStreamSinkFilter(outputOrigin, true),
    };

    std::ostringstream added;
    // What is created inside this loop belongs to one input; what is taken from outside is shared
    // by both.
    for (const auto& subscription : subscriptions) {
        const auto inputSsrc = webrtc::StreamHelper::GetSsrc(subscription);
        const auto builder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
        builder->AddFilter(identifierFilter);
        for (const auto& filter : processedStreamFactory_->CreateRtpDecoderFilters(
                 webrtc::StreamHelper::GetMediaType(subscription),
                 webrtc::StreamHelper::GetPayloadTypeToMediaProtocolMapping(subscription))) {
            builder->AddFilter(filter);
        }
        // Ordering comes before the monotonic filter, which would otherwise take a late packet for
        // a step back in time.
        builder->AddFilter(processedStreamFactory_->CreateOrderingFilter(
            payloadPipelineParametersFactory_->CreateFromSubscription(subscription)->orderingBufferDurationSubject,
            false));
        // Made anew for each input and given its SSRC: a shared one would mix the time lines of
        // two streams.
        builder->AddFilter(
            std::make_shared<ForceMonotonicMediaTimeStampsFilter>(inputSsrc, logger_->Clone(), payloadFactory_));
        // A payload that is still RTP after the decoders was not turned into media, so it is kept
        // away from the muxer.
        builder->AddFilter(
            std::make_shared<pipeline::DropPayloadFilter>(pipeline::DropPayloadFilter::kDropRtpCondition, logger_,
                                                          std::vector<std::string>{"mpeg-ts muxer", "RTP dropper"}));
        for (const auto& filter : tail) {
            builder->AddFilter(filter);
        }
        // Payloads may flow into the shared tail once this input is attached, even while the other
        // is not, so the tail has to be complete before the loop starts.
        StageHelper::AttachPipeline(subscription, builder->BuildPayloadPipeline(), "Muxer");
        // The position is 0 just before the first entry, so a comma goes between entries and not
        // in front: "[StreamId=.., SSRC=1], [StreamId=.., SSRC=2]".
        added << (added.tellp() > 0 ? ", " : "") << "[StreamId=" << subscription->GetStreamId()
              << ", SSRC=" << inputSsrc << "]";
    }
    TAVRIN_LOG(logger_, Info) << added.str() << " were added to Muxer with output SSRC [" << outputSsrc << "]";
    // Done last, so that whoever finds the output through the manager finds it with both inputs
    // attached.
    streamManager_->InsertStream(outputOrigin);
    return std::make_shared<Muxer>(options, outputOrigin);
}

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
