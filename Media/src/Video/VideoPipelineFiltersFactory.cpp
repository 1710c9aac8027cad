/*
 * Chooses and assembles the filters that bring video from an input protocol to one the output
 * accepts. CreateCodecFilters is the decision point: it returns nothing when no change is needed,
 * and otherwise picks colour conversion, encoding or decoding from the protocol sets below. The
 * lists it returns are in the order in which payloads pass through. Encoding and decoding put a
 * thread filter with its own queue at the head, while colour conversion does not.
 */
#include "Media/Video/VideoPipelineFiltersFactory.h"

#include "Media/Video/CodecFiltersFactory.h"
#include "Media/Video/ColorSpaceConversionFilter.h"
#include "Media/Video/KeyFrameLoggingFilter.h"
#include "SequenceNumberDiscontinuityLoggingFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Math/ThroughputCalculatorsFactory.h"
#include "Common/Network/TrafficDirection.h"
#include "Common/System/Checks.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/PayloadLoggingFilter.h"
#include "Pipeline/PayloadsPerSecondMonitoringFilter.h"
#include "Pipeline/Threading/DispatchOnDedicatedThreadWorker.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilter.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"
#include "Pipeline/Threading/TotalDurationBasedBufferSizeManager.h"
#include "Pipeline/ThroughputLoggingPayloadFilter.h"

#include <sstream>
#include <string>

namespace tavrin {
namespace media {
namespace video {

using pipeline::MediaProtocol;
using Protocols = std::unordered_set<MediaProtocol>;

namespace {

// Raw formats taken as input for conversion or encoding. V210 is accepted here but is missing from
// the conversion targets below, so it can be read and not produced.
const Protocols kEncodableInputs = {MediaProtocol::kI420, MediaProtocol::kNv12, MediaProtocol::kUyvy,
                                    MediaProtocol::kBgra, MediaProtocol::kArgb, MediaProtocol::kAbgr,
                                    MediaProtocol::kV210};
const Protocols kConvertibleOutputs = {MediaProtocol::kI420, MediaProtocol::kNv12, MediaProtocol::kUyvy,
                                       MediaProtocol::kBgra, MediaProtocol::kArgb, MediaProtocol::kAbgr};
const Protocols kCodedVideo = {MediaProtocol::kVp8, MediaProtocol::kVp9, MediaProtocol::kH264};
// Narrower than the conversion targets: BGRA can be the result of a colour conversion but not of
// decoding.
const Protocols kDecoderOutputs = {MediaProtocol::kUyvy, MediaProtocol::kI420, MediaProtocol::kNv12,
                                   MediaProtocol::kArgb, MediaProtocol::kAbgr};

// The order follows the unordered set, so the same protocols may be listed differently from run to
// run. The separator is empty for the first entry, and an empty set gives an empty string.
std::string Joined(const Protocols& protocols) {
    std::ostringstream text;
    const char* separator = "";
    for (const auto protocol : protocols) {
        text << separator << protocol;
        separator = ", ";
    }
    return text.str();
}

using PayloadLogging = pipeline::PayloadLoggingFilter<pipeline::SharedPayloadFlow>;

}  // namespace

// throughputCalculatorsFactory may be null; CreateEncodingFilters then takes its clock from
// timeProvider.
VideoPipelineFiltersFactory::VideoPipelineFiltersFactory(
    const std::shared_ptr<const CodecFiltersFactory>& codecFiltersFactory,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
        producerConsumerThreadFilterBuilderFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const math::ThroughputCalculatorsFactory>& throughputCalculatorsFactory,
    const std::shared_ptr<logging::Logger>& logger,
    const boost::optional<std::chrono::microseconds>& queueDurationOverride,
    HardwareAcceleratedDecodingMode hardwareAcceleratedDecodingMode)
    : codecFiltersFactory_(codecFiltersFactory),
      bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      producerConsumerThreadFilterBuilderFactory_(producerConsumerThreadFilterBuilderFactory),
      timeProvider_(timeProvider),
      throughputCalculatorsFactory_(throughputCalculatorsFactory),
      logger_(logger),
      queueDurationOverride_(queueDurationOverride),
      hardwareAcceleratedDecodingMode_(hardwareAcceleratedDecodingMode) {}

IPipelineFiltersFactory::Filters VideoPipelineFiltersFactory::CreateCodecFilters(
    const MediaProtocol& input, const Protocols& outputs, const pipeline::PayloadIdentifier& ssrc) const {
    // Tested before everything else, so an accepted input is left alone even where encoding would
    // be possible: I420 in with I420 and VP8 allowed gives an empty list.
    if (outputs.count(input) != 0) {
        return {};
    }
    if (kEncodableInputs.count(input) != 0) {
        TAVRIN_CHECK(!outputs.empty(),
                     "For encoding, at least one acceptable output protocol must be specified. Input protocol: ["
                         << input << "], SSRC: [" << ssrc.GetValue() << "]");
        // The set has no defined order, so with several outputs the choice is arbitrary and is
        // therefore logged. A caller that needs a particular protocol must pass that one alone.
        const MediaProtocol selected = *outputs.begin();
        if (outputs.size() > 1) {
            TAVRIN_LOG(logger_, Info) << "Selected [" << selected << "] from list of acceptable output protocols ["
                                      << Joined(outputs) << "]"
                                      << ". Input protocol: [" << input << "], SSRC: [" << ssrc.GetValue() << "]";
        }
        // The selected output decides the path: NV12 in is converted for I420 and encoded for
        // H264.
        if (kConvertibleOutputs.count(selected) != 0) {
            return CreateColorSpaceConversionFilters(selected);
        }
        if (kCodedVideo.count(selected) != 0) {
            return CreateEncodingFilters(input, selected, ssrc);
        }
        // Reached for an output in neither set, for example V210 requested from I420.
        TAVRIN_FAIL("Conversion from [" << input << "] to [" << selected << "] is not supported");
    }
    // Decoding gets the whole set of outputs instead of one selected protocol. There is no path
    // from one coded format to another: VP8 in with just VP9 out finds no supported output in
    // CreateDecodingFilters.
    if (kCodedVideo.count(input) != 0) {
        return CreateDecodingFilters(input, outputs);
    }
    TAVRIN_FAIL("Input protocol [" << input << "] is not supported");
}

// Builds a new filter per call, so pipelines do not share a queue. The queue is limited by the
// total duration of its payloads and not by their number.
std::shared_ptr<pipeline::threading::ProducerConsumerThreadFilter> VideoPipelineFiltersFactory::CreateThreadFilter(
    std::chrono::microseconds queueDuration) const {
    auto builder = producerConsumerThreadFilterBuilderFactory_->CreateBuilder();
    builder
        .SetQueueSizeManager(std::make_shared<pipeline::threading::TotalDurationBasedBufferSizeManager>(queueDuration))
        .SetBufferWorker(std::make_shared<pipeline::threading::DispatchOnDedicatedThreadWorker>())
        .AddTag("Video");
    return builder.BuildFilter();
}

IPipelineFiltersFactory::Filters VideoPipelineFiltersFactory::CreateColorSpaceConversionFilters(
    MediaProtocol output) const {
    // The two discontinuity filters enclose the conversion, so the log shows whether a gap came in
    // from upstream or arose in the conversion. With no thread filter in this list, the queue
    // override has no effect on this path.
    return {std::make_shared<PayloadLogging>("before color space conversion", logger_),
            std::make_shared<SequenceNumberDiscontinuityLoggingFilter>("Before color space conversion", logger_),
            std::make_shared<ColorSpaceConversionFilter>(bufferFactory_, payloadFactory_, logger_,
                                                         std::initializer_list<MediaProtocol>{output}),
            std::make_shared<SequenceNumberDiscontinuityLoggingFilter>("After color space conversion", logger_)};
}

IPipelineFiltersFactory::Filters VideoPipelineFiltersFactory::CreateEncodingFilters(
    MediaProtocol input, MediaProtocol output, const pipeline::PayloadIdentifier& ssrc) const {
    const auto queueDuration = queueDurationOverride_ ? *queueDurationOverride_ : kEncodingQueueDuration;
    // The log shows whole milliseconds, cut off and not rounded: an override of 2500 microseconds
    // is logged as 2ms, while the queue uses the full value.
    TAVRIN_LOG(logger_, Info) << "Selected ["
                              << std::chrono::duration_cast<std::chrono::milliseconds>(queueDuration).count() << "ms"
                              << "] as queue size for dispatcher thread filter";
    // The same object heads the list and is handed to the encoder factory below, so both refer to
    // one thread filter. Creating a second one for the encoder would separate them.
    const auto thread = CreateThreadFilter(queueDuration);
    Filters filters{
        thread, std::make_shared<SequenceNumberDiscontinuityLoggingFilter>("Before video encoder pipeline", logger_)};
    EncoderOptions options;
    // The bit rate is the same constant for all coded outputs and does not depend on the frame
    // size or protocol.
    options.bitRate = system::BitsPerSecond(kEncoderBitRate);
    options.optimizeForSpeed = true;
    options.multiThreaded = true;
    options.generateRtpTimeStamps = true;
    const auto encoding =
        codecFiltersFactory_->CreateVideoEncoderFilters(thread, input, output, ssrc, options, boost::none);
    filters.insert(filters.end(), encoding.begin(), encoding.end());
    std::ostringstream name;
    name << output;
    const auto& calculatorsClock =
        throughputCalculatorsFactory_ ? throughputCalculatorsFactory_->GetTimeProvider() : timeProvider_;
    // From here to the fragmentizer a payload is a whole encoded frame, which the filters in
    // between rely on. Placed after it, the per-second monitor would count a frame cut into three
    // as three, and the throughput figure would include the fragment descriptors.
    filters.push_back(std::make_shared<PayloadLogging>("after video encoder and before fragmentizer", logger_));
    filters.push_back(std::make_shared<pipeline::PayloadsPerSecondMonitoringFilter>(
        timeProvider_, logger_, std::vector<std::string>{"VideoEncoder"}, pipeline::MediaType::kVideo,
        std::chrono::seconds(1)));
    filters.push_back(std::make_shared<KeyFrameLoggingFilter>(timeProvider_, logger_));
    filters.push_back(std::make_shared<pipeline::ThroughputLoggingPayloadFilter>(
        std::make_shared<pipeline::ThroughputLoggingPayloadFilter::Calculators>(1000, calculatorsClock),
        network::TrafficDirection::kOutgoing, name.str(), timeProvider_, logger_));
    filters.push_back(
        std::make_shared<SequenceNumberDiscontinuityLoggingFilter>("After encoder, before fragmentizer", logger_));
    const auto fragmentizer = codecFiltersFactory_->CreateFragmentizerFilters(output);
    filters.insert(filters.end(), fragmentizer.begin(), fragmentizer.end());
    // VideoPayloadFragmentizer gives its output new sequence numbers, so continuity is checked
    // again on the new numbering.
    filters.push_back(std::make_shared<SequenceNumberDiscontinuityLoggingFilter>("After fragmentizer", logger_));
    filters.push_back(std::make_shared<PayloadLogging>("after video fragmentizer", logger_));
    return filters;
}

IPipelineFiltersFactory::Filters VideoPipelineFiltersFactory::CreateDecodingFilters(MediaProtocol input,
                                                                                    const Protocols& outputs) const {
    // Keeps the outputs that decoding can produce: BGRA and I420 requested leaves I420, with a
    // debug assertion for BGRA.
    Protocols supported;
    for (const auto protocol : outputs) {
        if (kDecoderOutputs.count(protocol) != 0) {
            supported.insert(protocol);
        } else {
            TAVRIN_DEBUG_ASSERT(false,
                                "Removing unsupported protocol [" << protocol << "] from pipeline output protocols");
        }
    }
    // Also stops an empty request, since the loop above then adds nothing. The message lists what
    // was asked for, not the filtered set.
    TAVRIN_CHECK(!supported.empty(), "No supported output protocols among [" << Joined(outputs) << "]");
    const auto queueDuration = queueDurationOverride_ ? *queueDurationOverride_ : kDecodingQueueDuration;
    TAVRIN_LOG(logger_, Info) << "Selected [" << queueDuration.count() << "us"
                              << "] as queue size for dispatcher thread filter";
    // The thread filter comes first, so the decoder's filters are behind its queue. Unlike the
    // encoder, the decoder factory is not given the filter.
    Filters filters{CreateThreadFilter(queueDuration)};
    DecoderOptions options;
    options.hardwareAcceleratedDecodingMode = hardwareAcceleratedDecodingMode_;
    options.keyFrameRequestThrottlingInterval = kKeyFrameRequestThrottlingInterval;
    options.handleApplicationBackgrounding = true;
    // Passes the filtered set; handing on the original one would offer the decoder formats that
    // were just removed.
    const auto decoding = codecFiltersFactory_->CreateDecoderPipelineFilters(input, supported, options);
    filters.insert(filters.end(), decoding.begin(), decoding.end());
    return filters;
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
