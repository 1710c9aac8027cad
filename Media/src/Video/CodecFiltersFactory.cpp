/*
 * Builds ordered lists of pipeline filters for decoding, encoding, fragmenting and packetizing
 * video, choosing the classes by media protocol. A decoder list defragments, decodes, converts the
 * color space and measures the frame rate; an encoder list sifts, converts, scales, resamples,
 * measures and encodes. Codec strategies, the H.264 parser factory, the frame scaler and the
 * fragment analyzers are created once in the constructor and shared by the filters built later.
 * The list builders called from outside mostly answer an unsupported protocol with a debug assert
 * and an empty list, while the helpers beneath them fail the operation.
 */
#include "Media/Video/CodecFiltersFactory.h"

#include "FrameRateConversionFilter.h"
#include "Media/MpegTs/BasicPackagingStrategy.h"
#include "Media/MpegTs/H264PackagingStrategy.h"
#include "Media/MpegTs/PacketizerFilter.h"
#include "Media/Video/ColorSpaceConversionFilter.h"
#include "Media/Video/FrameScaler.h"
#include "Media/Video/GolombCodeReader.h"
#include "Media/Video/H264AccessUnitDetector.h"
#include "Media/Video/H264AnnexBParsingIteratorFactory.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264EmulationPreventionByteSkippingBitDecoder.h"
#include "Media/Video/H264FragmentAnalyzer.h"
#include "Media/Video/H264GapDetector.h"
#include "Media/Video/H264NaluParserFactory.h"
#include "Media/Video/H264PayloadDefragmentizer.h"
#include "Media/Video/H264PayloadFragmentizer.h"
#include "Media/Video/H264StapASubNalUnitsVisitor.h"
#include "Media/Video/H264StrategyFactory.h"
#include "Media/Video/H264VideoDecoder.h"
#include "Media/Video/H264VideoEncoder.h"
#include "Media/Video/H264VideoEncodingStrategySingleThreadedDecorator.h"
#include "Media/Video/H264VideoEncodingUtilities.h"
#include "Media/Video/H264VideoInfoReader.h"
#include "Media/Video/IHardwareH264StrategyFactory.h"
#include "Media/Video/KeyFrameLoggingFilter.h"
#include "Media/Video/OpenH264StrategyFactory.h"
#include "Media/Video/ScalingFilter.h"
#include "Video/FragmentMarkerGeneratorFilter.h"
#include "Video/FrameDropRationalDownSamplingStrategy.h"
#include "Video/FrameRateUpsamplingFilter.h"
#include "Video/VideoInfoGeneratingFilter.h"
#include "Video/VideoPayloadDefragmentizer.h"
#include "Video/VideoPayloadFragmentizer.h"
#include "Video/Vp8PayloadFragmentationStrategy.h"
#include "Video/Vp8VideoCodecStrategy.h"
#include "Video/Vp9PayloadFragmentationStrategy.h"
#include "Video/Vp9VideoCodecStrategy.h"
#include "Video/VpxFragmentAnalyzer.h"
#include "Video/VpxVideoDecoder.h"
#include "Video/VpxVideoEncoder.h"
#include "Video/VpxVideoInfoReader.h"

#include "Common/Generic/TrivialFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Math/ThroughputCalculatorsFactory.h"
#include "Common/Memory/BitReader.h"
#include "Common/System/Checks.h"
#include "Pipeline/AcceptedMediaProtocolPayloadSiftingStrategy.h"
#include "Pipeline/FramesPerSecondDetectorFilter.h"
#include "Pipeline/KeyFrameRequestThrottlingPayloadFilterFactory.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadSiftingFilterFactory.h"
#include "Pipeline/ProcessingDurationLoggingPayloadFilter.h"
#include "Pipeline/Threading/DispatchOnDedicatedThreadWorker.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilter.h"
#include "Pipeline/ThroughputLoggingPayloadFilter.h"
#include "Pipeline/Video/DropPayloadsWhileWaitingForKeyFrameFilter.h"

#include <chrono>
#include <sstream>
#include <string>

// A builder asked for something it cannot build: the message names the operation and its line.
#define TAVRIN_FAIL_IN_OPERATION(message) TAVRIN_FAIL(__PRETTY_FUNCTION__ << ", line " << __LINE__ << ": " << message)

namespace tavrin {
namespace media {
namespace video {

using pipeline::MediaProtocol;

namespace {

// Sixteen seconds, written in microseconds. CreateFramesPerSecondDetectorFilter passes it on, so
// the decoder and encoder pipelines measure their frame rate over the same span.
constexpr std::chrono::microseconds kFramesPerSecondWindow{16000000};
// Frame rate handed to H264VideoEncoder at construction, whatever rate the resampling options ask
// for. The VPX encoder is given no such value.
constexpr uint64_t kH264FramesPerSecond = 15;
// Period for the throughput calculators behind the transcoder diagnostics, so it has no effect
// unless enableTranscoderDiagnostics is set.
constexpr int64_t kThroughputPeriodMilliseconds = 1000;

using H264BitStreamParserFactory =
    generic::TrivialFactory<H264BitStreamParser, H264BitStreamParser,
                            meta::TypeList<std::shared_ptr<logging::Logger>, std::shared_ptr<memory::BitReader>,
                                           std::shared_ptr<GolombCodeReader>>,
                            meta::TypeList<>>;

// Binds the logger and both readers into the factory, which is why callers can write Create() with
// no arguments. The two readers are built around the same bit decoder object, so plain bit reads
// and Golomb reads treat emulation prevention bytes in one way. With different decoders they could
// disagree about the same stream.
std::shared_ptr<const CodecFiltersFactory::H264ParserFactory> MakeH264ParserFactory(
    const std::shared_ptr<logging::Logger>& logger) {
    const auto bitDecoder = std::make_shared<H264EmulationPreventionByteSkippingBitDecoder>();
    return std::make_shared<H264BitStreamParserFactory>(logger, std::make_shared<memory::BitReader>(logger, bitDecoder),
                                                        std::make_shared<GolombCodeReader>(logger, bitDecoder));
}

// OpenH264 in place of a hardware codec, for every decoding mode.
class SoftwareH264StrategyFactory final : public IHardwareH264StrategyFactory {
public:
    explicit SoftwareH264StrategyFactory(const std::shared_ptr<const H264VideoEncodingUtilities>& encodingUtilities)
        : encodingUtilities_(encodingUtilities) {}

    // Drops the device info and the converter strategy, since the OpenH264 call takes neither. The
    // signature has to follow IHardwareH264StrategyFactory, because H264StrategyFactory receives
    // this object where it would otherwise get a hardware factory.
    std::shared_ptr<IH264VideoEncodingStrategy> CreateEncoding(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const environment::IDeviceInfoProvider>& /*deviceInfoProvider*/,
        const std::shared_ptr<IPayloadToNativeFrameConverterStrategy>& /*converterStrategy*/,
        const std::shared_ptr<logging::Logger>& logger) const override {
        return OpenH264StrategyFactory::CreateEncoding(bufferFactory, payloadFactory, logger, encodingUtilities_);
    }

    // Ignores the acceleration mode and the background reset flag, so a request for hardware
    // decoding that arrives here still yields an OpenH264 decoder instead of a failure.
    std::shared_ptr<IH264VideoDecodingStrategy> CreateDecoding(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<logging::Logger>& logger, const std::shared_ptr<H264BitStreamParser>& bitStreamParser,
        bool /*resetWhenBackgrounded*/, const HardwareAcceleratedDecodingMode& /*mode*/) const override {
        return OpenH264StrategyFactory::CreateDecoding(bufferFactory, payloadFactory, controlPacketFactory,
                                                       applicationStatusChangeNotifier, timeProvider, logger,
                                                       bitStreamParser);
    }

private:
    const std::shared_ptr<const H264VideoEncodingUtilities> encodingUtilities_;
};

// Decides by position in the enum: a protocol counts as raw when it lies strictly between the two
// marker values. A new raw format must therefore be declared between them, and adding it to
// kSupportedRawVideoProtocols is a separate step.
bool IsRaw(MediaProtocol protocol) {
    return protocol > MediaProtocol::kUncompressedVideoStart && protocol < MediaProtocol::kUncompressedVideoEnd;
}

std::string Joined(const CodecFiltersFactory::Protocols& protocols) {
    std::ostringstream text;
    // The separator starts empty and turns into a comma after the first entry, so one protocol
    // prints bare, two print with one comma between them, and an empty set gives an empty string.
    const char* separator = "";
    for (const auto protocol : protocols) {
        text << separator << protocol;
        separator = ", ";
    }
    return text.str();
}

// Puts the second list behind the first and keeps the order inside both. That order matters,
// because the place in the list is the place in the pipeline.
void Append(CodecFiltersFactory::Filters* filters, CodecFiltersFactory::Filters&& more) {
    filters->insert(filters->end(), more.begin(), more.end());
}

}  // namespace

// Raw formats accepted as input by the encoder and decoder builders, and the set the sifting
// filter is given. CreateVideoDecoderFilters also wants at least one of them among the accepted
// outputs. A format listed here is not thereby a possible conversion target:
// ColorSpaceConversionFilter checks its targets against its own list, which has no kV210.
const CodecFiltersFactory::Protocols CodecFiltersFactory::kSupportedRawVideoProtocols = {
    MediaProtocol::kUyvy, MediaProtocol::kI420, MediaProtocol::kNv12, MediaProtocol::kV210,
    MediaProtocol::kArgb, MediaProtocol::kAbgr, MediaProtocol::kBgra};
// A codec added here passes the guards of the encoder and decoder builders. It then also needs
// branches in CreateVideoDecoder, CreateVideoInfoGeneratingFilter,
// CreateColorSpaceConversionFiltersForEncoder and the inner CreateVideoEncoderFilters, which
// otherwise fail the operation.
const CodecFiltersFactory::Protocols CodecFiltersFactory::kSupportedCodecProtocols = {
    MediaProtocol::kVp8, MediaProtocol::kVp9, MediaProtocol::kH264};

// Several members are built from others: h264ParserFactory_ feeds the encoding utilities, the
// strategy factory and the H.264 analyzer, and the fragmentation strategies and stapAVisitor_ feed
// fragmentAnalyzers_. C++ initializes members in the order the class declares them, not the order
// written here, so the declarations must respect these dependencies. A null
// hardwareH264StrategyFactory is allowed: it sets h264EncodesInSoftwareOnly_ and puts
// SoftwareH264StrategyFactory in its place. A null throughputCalculatorsFactory is tolerated as
// well, because the diagnostics then use timeProvider_.
CodecFiltersFactory::CodecFiltersFactory(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<pipeline::video::KeyFrameRequestThrottlingPayloadFilterFactory>&
        keyFrameRequestThrottlingPayloadFilterFactory,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<pipeline::ControlPacketFactory>& controlPacketFactory,
    const std::shared_ptr<environment::IDeviceInfoProvider>& deviceInfoProvider,
    const std::shared_ptr<const generic::IFactory<IPayloadToNativeFrameConverterStrategy, meta::TypeList<>>>&
        payloadToNativeFrameConverterStrategyFactory,
    const std::shared_ptr<const math::ThroughputCalculatorsFactory>& throughputCalculatorsFactory,
    const std::shared_ptr<os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
    const std::shared_ptr<threading::IDispatcherFactory>& dispatcherFactory,
    const std::shared_ptr<logging::Logger>& logger,
    const std::shared_ptr<const IHardwareH264StrategyFactory>& hardwareH264StrategyFactory)
    : bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      keyFrameRequestThrottlingPayloadFilterFactory_(keyFrameRequestThrottlingPayloadFilterFactory),
      timeProvider_(timeProvider),
      controlPacketFactory_(controlPacketFactory),
      deviceInfoProvider_(deviceInfoProvider),
      payloadToNativeFrameConverterStrategyFactory_(payloadToNativeFrameConverterStrategyFactory),
      throughputCalculatorsFactory_(throughputCalculatorsFactory),
      applicationStatusChangeNotifier_(applicationStatusChangeNotifier),
      dispatcherFactory_(dispatcherFactory),
      logger_(logger),
      h264ParserFactory_(MakeH264ParserFactory(logger)),
      h264VideoEncodingUtilities_(std::make_shared<H264VideoEncodingUtilities>(
          bufferFactory, payloadFactory, logger, std::make_shared<H264NaluParserFactory>(logger, h264ParserFactory_))),
      h264EncodesInSoftwareOnly_(hardwareH264StrategyFactory == nullptr),
      h264StrategyFactory_(std::make_shared<H264StrategyFactory>(
          bufferFactory, payloadFactory, controlPacketFactory, deviceInfoProvider, applicationStatusChangeNotifier,
          payloadToNativeFrameConverterStrategyFactory, timeProvider, logger, h264VideoEncodingUtilities_,
          h264ParserFactory_, dispatcherFactory,
          hardwareH264StrategyFactory ? hardwareH264StrategyFactory
                                      : std::make_shared<SoftwareH264StrategyFactory>(h264VideoEncodingUtilities_))),
      stapAVisitor_(std::make_shared<H264StapASubNalUnitsVisitor>(bufferFactory, logger)),
      frameScaler_(std::make_shared<FrameScaler>(bufferFactory, payloadFactory)),
      i420Converter_(std::make_shared<ColorSpaceConversionFilter>(
          bufferFactory, payloadFactory, logger, std::initializer_list<MediaProtocol>{MediaProtocol::kI420})),
      vp8CodecStrategy_(std::make_shared<Vp8VideoCodecStrategy>()),
      vp9CodecStrategy_(std::make_shared<Vp9VideoCodecStrategy>()),
      vp8FragmentationStrategy_(std::make_shared<Vp8PayloadFragmentationStrategy>()),
      vp9FragmentationStrategy_(std::make_shared<Vp9PayloadFragmentationStrategy>()),
      fragmentAnalyzers_(std::make_shared<const FragmentAnalyzers>(FragmentAnalyzers{
          {MediaProtocol::kVp8, std::make_shared<VpxFragmentAnalyzer>(vp8FragmentationStrategy_)},
          {MediaProtocol::kVp9, std::make_shared<VpxFragmentAnalyzer>(vp9FragmentationStrategy_)},
          {MediaProtocol::kH264,
           std::make_shared<H264FragmentAnalyzer>(logger, h264ParserFactory_->Create(), stapAVisitor_)}})) {}

CodecFiltersFactory::~CodecFiltersFactory() = default;

// Hands out the object made in the constructor, so decoders, encoders and info readers for VP8
// share one strategy, and those for VP9 another. No return follows the failure macro, so the
// function relies on the macro not coming back.
std::shared_ptr<const IVpxVideoCodecStrategy> CodecFiltersFactory::GetVpxCodecStrategy(
    const MediaProtocol& protocol) const {
    if (protocol == MediaProtocol::kVp9) {
        return vp9CodecStrategy_;
    }
    if (protocol == MediaProtocol::kVp8) {
        return vp8CodecStrategy_;
    }
    TAVRIN_FAIL_IN_OPERATION("No VPX codec available for protocol [" << protocol << "]");
}

// The fragmentizer, the defragmentizer and the VPX fragment analyzer use the same strategy object
// for a protocol, which keeps the sending and receiving sides on one payload format.
std::shared_ptr<const IVideoPayloadFragmentationStrategy> CodecFiltersFactory::GetPayloadFragmentationStrategy(
    const MediaProtocol& protocol) const {
    if (protocol == MediaProtocol::kVp9) {
        return vp9FragmentationStrategy_;
    }
    if (protocol == MediaProtocol::kVp8) {
        return vp8FragmentationStrategy_;
    }
    TAVRIN_FAIL_IN_OPERATION("No fragmentation strategy available for protocol [" << protocol << "]");
}

// Joins three stages in the order a payload meets them. H.264 input with an I420 output gives ten
// filters: one defragmentizer, eight from CreateVideoDecoderFilters and the frame rate detector.
// VP8 gives nine, as it has no gap detector, and a supported raw input gives three, as it needs
// neither defragmenting nor decoding. The detector comes last, so it counts decoded frames after
// conversion.
CodecFiltersFactory::Filters CodecFiltersFactory::CreateDecoderPipelineFilters(const MediaProtocol& input,
                                                                               const Protocols& acceptedOutputs,
                                                                               const DecoderOptions& options) const {
    Filters filters = CreateDefragmentizerFilters(input);
    Append(&filters, CreateVideoDecoderFilters(input, acceptedOutputs, options));
    filters.push_back(CreateFramesPerSecondDetectorFilter());
    return filters;
}

CodecFiltersFactory::Filters CodecFiltersFactory::CreateDefragmentizerFilters(const MediaProtocol& protocol) const {
    // Raw video is not fragmented, so an empty list is the proper answer here and not an error.
    // This exit must come before the assert below, or raw input to CreateDecoderPipelineFilters
    // would trip it.
    if (IsRaw(protocol)) {
        return {};
    }
    if (protocol == MediaProtocol::kVp8 || protocol == MediaProtocol::kVp9) {
        return {std::make_shared<VideoPayloadDefragmentizer>(payloadFactory_, bufferFactory_, controlPacketFactory_,
                                                             GetPayloadFragmentationStrategy(protocol), logger_)};
    }
    if (protocol == MediaProtocol::kH264) {
        // The defragmentizer gets a parser from its own Create() call, but shares stapAVisitor_
        // with the H.264 fragment analyzer built in the constructor.
        return {std::make_shared<H264PayloadDefragmentizer>(payloadFactory_, bufferFactory_, controlPacketFactory_,
                                                            logger_, h264ParserFactory_->Create(), stapAVisitor_)};
    }
    TAVRIN_DEBUG_ASSERT(false, "Defragmentizer filters are not available for [" << protocol << "]");
    return {};
}

// Filters placed before CreateVideoDecoder handle compressed payloads, and those after it handle
// decoded frames. Moving a filter across that point changes what it receives. Raw input skips the
// codec part and gets just the two closing filters.
CodecFiltersFactory::Filters CodecFiltersFactory::CreateVideoDecoderFilters(const MediaProtocol& input,
                                                                            const Protocols& acceptedOutputs,
                                                                            const DecoderOptions& options) const {
    // One supported raw format among the accepted outputs is enough to go on. The whole set still
    // reaches ColorSpaceConversionFilter, whose constructor checks each entry, so {kI420, kV210}
    // passes this test and is refused there because of kV210.
    bool anyRawOutput = false;
    for (const auto protocol : acceptedOutputs) {
        anyRawOutput = anyRawOutput || kSupportedRawVideoProtocols.count(protocol) != 0;
    }
    if (!anyRawOutput) {
        TAVRIN_DEBUG_ASSERT(false, "No supported raw output protocol in set [" << Joined(acceptedOutputs) << "]");
        return {};
    }
    if (kSupportedCodecProtocols.count(input) != 0) {
        Filters filters{CreateVideoInfoGeneratingFilter(input),
                        std::make_shared<KeyFrameLoggingFilter>(timeProvider_, logger_)};
        // The guard is needed because CreateGapDetector fails the operation for VP8 and VP9.
        if (input == MediaProtocol::kH264) {
            filters.push_back(CreateGapDetector(input));
        }
        // Must stay ahead of the decoder, since its task is to hold back compressed payloads that
        // cannot be decoded until a key frame arrives.
        filters.push_back(std::make_shared<pipeline::video::DropPayloadsWhileWaitingForKeyFrameFilter>(
            controlPacketFactory_, logger_));
        filters.push_back(CreateVideoDecoder(input, options));
        filters.push_back(keyFrameRequestThrottlingPayloadFilterFactory_->CreateKeyFrameRequestThrottlingPayloadFilter(
            options.keyFrameRequestThrottlingInterval));
        // Sifting goes before conversion because ColorSpaceConversionFilter fails a check on a
        // video format it has no route for. The sifting filter is given the supported raw formats,
        // so other payloads are to be stopped before they get that far.
        filters.push_back(CreateRawMediaProtocolsSiftingFilter());
        filters.push_back(CreateColorSpaceConversionFilter(acceptedOutputs));
        return filters;
    }
    if (kSupportedRawVideoProtocols.count(input) != 0) {
        return {CreateRawMediaProtocolsSiftingFilter(), CreateColorSpaceConversionFilter(acceptedOutputs)};
    }
    TAVRIN_DEBUG_ASSERT(false, "Decoding filters are not available for input protocol [" << input << "]");
    return {};
}

// The options matter for H.264 alone, where they choose the acceleration mode and the handling of
// a backgrounded application. The VPX decoder takes nothing from them.
CodecFiltersFactory::Filter CodecFiltersFactory::CreateVideoDecoder(const MediaProtocol& protocol,
                                                                    const DecoderOptions& options) const {
    if (protocol == MediaProtocol::kVp8 || protocol == MediaProtocol::kVp9) {
        return std::make_shared<VpxVideoDecoder>(bufferFactory_, payloadFactory_, timeProvider_,
                                                 GetVpxCodecStrategy(protocol));
    }
    if (protocol == MediaProtocol::kH264) {
        return std::make_shared<H264VideoDecoder>(
            bufferFactory_, payloadFactory_, timeProvider_, controlPacketFactory_,
            h264StrategyFactory_->CreateH264DecodingStrategy(options.hardwareAcceleratedDecodingMode,
                                                             options.handleApplicationBackgrounding),
            logger_);
    }
    TAVRIN_FAIL_IN_OPERATION("No decoder available for protocol [" << protocol << "]");
}

CodecFiltersFactory::Filter CodecFiltersFactory::CreateVideoInfoGeneratingFilter(const MediaProtocol& protocol) const {
    if (protocol == MediaProtocol::kVp8 || protocol == MediaProtocol::kVp9) {
        return std::make_shared<VideoInfoGeneratingFilter>(
            bufferFactory_, payloadFactory_, std::make_shared<VpxVideoInfoReader>(GetVpxCodecStrategy(protocol)),
            logger_);
    }
    if (protocol == MediaProtocol::kH264) {
        const auto parser = h264ParserFactory_->Create();
        // The detector gets a parser of its own, separate from the one given to the info reader,
        // and a new logger that repeats the name, key and key reduction setting of logger_. Log
        // lines from both therefore carry the same identity while the objects stay apart.
        const auto detector = std::make_shared<H264AccessUnitDetector>(
            std::make_shared<logging::Logger>(logger_->GetName(), logger_->GetKey(), logger_->IgnoresKeyReduction()),
            h264ParserFactory_->Create());
        return std::make_shared<VideoInfoGeneratingFilter>(
            bufferFactory_, payloadFactory_, std::make_shared<H264VideoInfoReader>(logger_, parser, detector), logger_);
    }
    TAVRIN_FAIL_IN_OPERATION("No info reader available for protocol [" << protocol << "]");
}

CodecFiltersFactory::Filter CodecFiltersFactory::CreateGapDetector(const MediaProtocol& protocol) const {
    if (protocol == MediaProtocol::kH264) {
        return std::make_shared<H264GapDetector>(controlPacketFactory_, logger_);
    }
    TAVRIN_FAIL_IN_OPERATION("No gap decoder available for protocol [" << protocol << "]");
}

// The sifting factory is a temporary that is gone when the statement ends, so the returned filter
// has to stand on its own.
CodecFiltersFactory::Filter CodecFiltersFactory::CreateRawMediaProtocolsSiftingFilter() const {
    return pipeline::PayloadSiftingFilterFactory(logger_).CreatePayloadSiftingImmutableFilter(
        std::make_shared<pipeline::AcceptedMediaProtocolPayloadSiftingStrategy>(kSupportedRawVideoProtocols));
}

// Passing a set selects the constructor that prefers the first entry in the set's own order. The
// order in which a caller listed its outputs is therefore not what decides the preferred format;
// code that needs a fixed preference must use the initializer list constructor, as the VPX encoder
// path does.
CodecFiltersFactory::Filter CodecFiltersFactory::CreateColorSpaceConversionFilter(
    const Protocols& acceptedOutputs) const {
    return std::make_shared<ColorSpaceConversionFilter>(bufferFactory_, payloadFactory_, logger_, acceptedOutputs);
}

CodecFiltersFactory::Filter CodecFiltersFactory::CreateFramesPerSecondDetectorFilter() const {
    return std::make_shared<pipeline::FramesPerSecondDetectorFilter>(
        logger_, timeProvider_, controlPacketFactory_, pipeline::MediaType::kVideo, kFramesPerSecondWindow);
}

// Builds the chain that ends in the encoder. Sifting and color conversion come first so that the
// scalers see a format chosen for the encoder, then frame rate changes, measurement and the
// encoder itself. Both protocols must be supported, or the result is an empty list. The encoder
// thread is needed for VP8 and VP9 output, and streamInfo is needed when upsampling is requested.
CodecFiltersFactory::Filters CodecFiltersFactory::CreateVideoEncoderFilters(
    const std::shared_ptr<pipeline::threading::ProducerConsumerThreadFilter>& encoderThread, const MediaProtocol& input,
    const MediaProtocol& output, const pipeline::PayloadIdentifier& identifier, const EncoderOptions& options,
    const boost::optional<VideoStreamInfo>& streamInfo) const {
    if (kSupportedRawVideoProtocols.count(input) == 0 || kSupportedCodecProtocols.count(output) == 0) {
        TAVRIN_DEBUG_ASSERT(false, "Encoding filters are not available for pair [" << input << "]->[" << output << "]");
        return {};
    }
    Filters filters{CreateRawMediaProtocolsSiftingFilter()};
    Append(&filters, CreateColorSpaceConversionFiltersForEncoder(input, output, options));
    // An unset resolution and a resolution of 0 both mean that the frame keeps its size. The
    // detail reduction setting is then ignored too.
    if (options.resolution && *options.resolution != 0) {
        // Detail is reduced by scaling twice. With a resolution of 720 and a detail resolution of
        // 360, frames go through a 360 filter and then a 720 filter, so the final size is the
        // requested one but fine detail is lost on the way. A detail resolution equal to or above
        // the target adds no extra filter.
        if (options.detailReductionResolution && *options.detailReductionResolution < *options.resolution) {
            TAVRIN_LOG(logger_, Info) << "Detail reduction for layer: " << *options.detailReductionResolution;
            filters.push_back(CreateScalingFilter(*options.detailReductionResolution, options));
        }
        filters.push_back(CreateScalingFilter(*options.resolution, options));
    }
    // The two halves of this block are independent, so a stream can get both filters. Upsampling
    // then comes first, and the downsampling ratio applies to the raised rate.
    if (options.frameRateResampling) {
        const auto& resampling = *options.frameRateResampling;
        if (resampling.desiredFrameRate) {
            const uint64_t desired = *resampling.desiredFrameRate;
            if (resampling.upsamplingMode == FrameRateResampleMode::upsample) {
                // The stream's clock rate is read right below, so a missing streamInfo has to stop
                // here. Callers that do not upsample may leave it unset.
                TAVRIN_CHECK(streamInfo.is_initialized(),
                             "StreamInfo must be provided because we are about to dereference it.");
                TAVRIN_LOG(logger_, Info) << "Adding upsampling filter with [" << desired << "] desired fps and mode ["
                                          << resampling.upsamplingMode << "]";
                // Clock ticks between two frames, by integer division: a clock of 90000 and 30
                // frames per second give 3000, while 28 frames per second give 3214 with the
                // remainder dropped. The test for 0 prevents a division by zero, and the filter is
                // then built with 0 ticks.
                const uint64_t ticksPerFrame = desired == 0 ? 0 : streamInfo->clockRate / desired;
                filters.push_back(std::make_shared<FrameRateUpsamplingFilter>(desired, streamInfo->clockRate,
                                                                              ticksPerFrame, logger_, payloadFactory_));
            } else {
                // A desired rate without the matching mode is a caller mistake. Where the debug
                // assert does not stop the program, no upsampling filter is added and the chain is
                // built without it.
                TAVRIN_DEBUG_ASSERT(false, "Desired frame rate ["
                                               << desired << "] is specified but FrameRateResampleMode is ["
                                               << resampling.upsamplingMode << "] for inputMediaProtocol [" << input
                                               << "] and outputMediaProtocol [" << output << "]");
            }
        }
        if (resampling.desiredIoFrameRatesRatio) {
            // The pair reads as input to output: 30 and 15 mean that out of 30 incoming frames 15
            // are to go on. The ratio is passed on unreduced.
            const auto& ratio = *resampling.desiredIoFrameRatesRatio;
            if (resampling.downsamplingMode == FrameRateResampleMode::downsample) {
                TAVRIN_LOG(logger_, Info) << "Adding downsampling filter with I/O=[" << ratio.first << "/"
                                          << ratio.second << "] and mode [" << resampling.downsamplingMode << "]";
                filters.push_back(std::make_shared<FrameRateConversionFilter>(
                    std::make_shared<FrameDropRationalDownSamplingStrategy>(payloadFactory_, ratio)));
            } else {
                TAVRIN_DEBUG_ASSERT(false, "Desired I/O frame rates ratio ["
                                               << ratio.first << "/" << ratio.second
                                               << "] is specified, but FrameRateResampleMode is ["
                                               << resampling.downsamplingMode << "] for inputMediaProtocol [" << input
                                               << "] and outputMediaProtocol [" << output << "]");
            }
        }
    }
    // Placed after the resampling filters and before the encoder, so it measures the rate at which
    // frames really reach the encoder and not the rate of the source.
    filters.push_back(CreateFramesPerSecondDetectorFilter());
    Append(&filters, CreateVideoEncoderFilters(encoderThread, output, identifier, options));
    if (options.enableTranscoderDiagnostics) {
        // Without a calculators factory the filter's own time provider is used. The conditional
        // may produce a temporary pointer, and binding it to a const reference keeps it alive to
        // the end of this block. This clock goes to the calculators alone; the two logging filters
        // take timeProvider_ directly.
        const auto& clock = throughputCalculatorsFactory_
                                ? throughputCalculatorsFactory_->GetTimeProvider()
                                : std::shared_ptr<const environment::ITimeProvider>(timeProvider_);
        // Both diagnostic filters follow the encoder, so they look at encoded payloads. Put
        // earlier, the throughput filter would count raw frames and report much larger numbers.
        filters.push_back(
            std::make_shared<pipeline::ProcessingDurationLoggingPayloadFilter>("Transcoder", logger_, timeProvider_));
        filters.push_back(std::make_shared<pipeline::ThroughputLoggingPayloadFilter>(
            std::make_shared<pipeline::ThroughputLoggingPayloadFilter::Calculators>(kThroughputPeriodMilliseconds,
                                                                                    clock),
            network::TrafficDirection::kOutgoing, "Transcoder", timeProvider_,
            std::make_shared<logging::Logger>(logger_->GetName(), logger_->GetKey(), logger_->IgnoresKeyReduction())));
    }
    return filters;
}

// Makes sure that the encoder receives a pixel format it can take. For VP8 and VP9, an I420 or
// NV12 frame passes unchanged, and other formats are converted to I420 first because it heads the
// list. For example, a UYVY frame becomes I420.
CodecFiltersFactory::Filters CodecFiltersFactory::CreateColorSpaceConversionFiltersForEncoder(
    const MediaProtocol& input, const MediaProtocol& output, const EncoderOptions& options) const {
    if (output == MediaProtocol::kVp8 || output == MediaProtocol::kVp9) {
        return {std::make_shared<ColorSpaceConversionFilter>(
            bufferFactory_, payloadFactory_, logger_,
            std::initializer_list<MediaProtocol>{MediaProtocol::kI420, MediaProtocol::kNv12})};
    }
    if (output == MediaProtocol::kH264) {
        // Without a hardware factory, hardware requests are answered with OpenH264 by
        // SoftwareH264StrategyFactory. The conversion must then aim at what OpenH264 takes, even
        // if the options still name another encoder type.
        return h264StrategyFactory_->CreateColorSpaceConversionFiltersForEncoder(
            input, h264EncodesInSoftwareOnly_ ? EncoderType::OpenH264 : options.encoderType);
    }
    TAVRIN_FAIL_IN_OPERATION("No color conversion available for protocol [" << output << "]");
}

// Inner overload that adds the encoder alone and returns a list with one filter. VP8 and VP9
// encoders are set up and shut down through the encoder thread; the H.264 branch does not touch
// that thread, so it may be null there.
CodecFiltersFactory::Filters CodecFiltersFactory::CreateVideoEncoderFilters(
    const std::shared_ptr<pipeline::threading::ProducerConsumerThreadFilter>& encoderThread,
    const MediaProtocol& output, const pipeline::PayloadIdentifier& identifier, const EncoderOptions& options) const {
    if (output == MediaProtocol::kVp8 || output == MediaProtocol::kVp9) {
        TAVRIN_CHECK(encoderThread != nullptr, "An encoder thread is needed for [" << output << "]");
        const auto encoder = std::make_shared<VpxVideoEncoder>(
            bufferFactory_, payloadFactory_, identifier, GetVpxCodecStrategy(output), options.aspectRatio,
            options.optimizeForSpeed, options.multiThreaded, options.bitRate, options.generateRtpTimeStamps);
        // The queued set-up task holds the encoder weakly. If the pipeline is dropped before the
        // task runs, the lock fails and Initialize is skipped, and the queue does not keep an
        // unused encoder alive.
        const std::weak_ptr<VpxVideoEncoder> weakEncoder = encoder;
        // The set-up task spans no media time: with an unset duration it would fill a duration-bounded
        // queue by itself, and the first frame queued behind it would push it out.
        encoderThread->GetPayloadProcessorDispatcher()->Dispatch(
            std::make_shared<pipeline::threading::DispatchOnDedicatedThreadWorker>(),
            pipeline::PayloadBuilder().WithDuration(pipeline::Payload::Duration(0)).BuildPayload(),
            [weakEncoder](const std::shared_ptr<pipeline::Payload>&) {
                if (const auto strong = weakEncoder.lock()) {
                    strong->Initialize();
                }
            });
        // Here the capture is strong on purpose: the encoder has to exist until the thread ends so
        // that Deinitialize can run on it. The encoder therefore lives at least as long as the
        // thread keeps this handler.
        encoderThread->GetProducerConsumerThread()->AddThreadExitHandler([encoder] { encoder->Deinitialize(); });
        return {encoder};
    }
    if (output == MediaProtocol::kH264) {
        // The encoder and the decorator share a separate logger named H264 that has no key, in
        // place of the logger_ used by the other filters.
        const auto h264Logger = std::make_shared<logging::Logger>("H264", boost::none, false);
        const auto strategy = h264StrategyFactory_->CreateH264EncodingStrategy(options.encoderType);
        // The strategy is wrapped in the single-threaded decorator before the encoder gets it, so
        // calls made by the encoder go through the decorator. Code that adds another use of the
        // bare strategy would go around it.
        return {std::make_shared<H264VideoEncoder>(
            h264Logger, bufferFactory_, payloadFactory_, identifier,
            std::make_shared<H264VideoEncodingStrategySingleThreadedDecorator>(strategy, h264Logger),
            options.aspectRatio, options.bitRate, pipeline::FramesPerSecond::from_value(kH264FramesPerSecond),
            options.generateRtpTimeStamps)};
    }
    TAVRIN_FAIL_IN_OPERATION("No encoder available for protocol [" << output << "]");
}

// All scaling filters made here share frameScaler_ and i420Converter_, also the two of a detail
// reduction pair and those of different pipelines. Neither shared object may therefore keep data
// about one stream.
CodecFiltersFactory::Filter CodecFiltersFactory::CreateScalingFilter(uint64_t resolution,
                                                                     const EncoderOptions& options) const {
    return std::make_shared<ScalingFilter>(logger_, bufferFactory_, payloadFactory_, frameScaler_, i420Converter_,
                                           resolution, options.aspectRatio);
}

// Counterpart of CreateDefragmentizerFilters, with one difference: raw protocols have no quiet
// exit here and run into the debug assert, so callers should ask for codec protocols.
CodecFiltersFactory::Filters CodecFiltersFactory::CreateFragmentizerFilters(const MediaProtocol& protocol) const {
    if (protocol == MediaProtocol::kVp8 || protocol == MediaProtocol::kVp9) {
        return {std::make_shared<VideoPayloadFragmentizer>(payloadFactory_, bufferFactory_,
                                                           GetPayloadFragmentationStrategy(protocol))};
    }
    if (protocol == MediaProtocol::kH264) {
        return {std::make_shared<H264PayloadFragmentizer>(payloadFactory_, bufferFactory_)};
    }
    TAVRIN_DEBUG_ASSERT(false, "Fragmentizer filters are not available for [" << protocol << "]");
    return {};
}

// The analyzer map was built once in the constructor and is shared by the marker filters made
// here. It has entries for VP8, VP9 and H.264, so a payload type mapped to another protocol finds
// no analyzer in it.
CodecFiltersFactory::Filter CodecFiltersFactory::CreateFragmentMarkerGeneratorFilter(
    const std::unordered_map<protocol::sdp::SdpRtpPayloadType, MediaProtocol>& payloadTypes,
    const boost::optional<protocol::rtp::fec::FecOptions>& fecOptions) const {
    return std::make_shared<FragmentMarkerGeneratorFilter>(bufferFactory_, payloadFactory_, payloadTypes,
                                                           fragmentAnalyzers_, fecOptions, logger_);
}

// MPEG transport stream is the one output supported. The list of inputs repeats the cases of
// CreateTransportProtocolPackagingStrategy, so a new input format has to be added in both places.
CodecFiltersFactory::Filter CodecFiltersFactory::CreateTransportProtocolPacketizerFilter(MediaProtocol input,
                                                                                         MediaProtocol output) const {
    if (output != MediaProtocol::kMp2t) {
        TAVRIN_FAIL_IN_OPERATION("No packetizer available for output protocol [" << output << "]");
    }
    if (input != MediaProtocol::kH264 && input != MediaProtocol::kOpus && input != MediaProtocol::kMp4aLatm) {
        TAVRIN_FAIL_IN_OPERATION("No packetizer available for input protocol [" << input << "]");
    }
    return std::make_shared<mpegts::PacketizerFilter>(CreateTransportProtocolPackagingStrategy(input), logger_,
                                                      bufferFactory_);
}

std::unique_ptr<mpegts::IPackagingStrategy> CodecFiltersFactory::CreateTransportProtocolPackagingStrategy(
    const MediaProtocol& input) const {
    // Packet identifiers tell the streams inside a transport stream apart, so video and audio must
    // differ. The format gives them 13 bits, which caps them at 8191. AAC and Opus share the audio
    // identifier, as a packetizer carries one input format.
    constexpr uint16_t kVideoPid = 32;
    constexpr uint16_t kAudioPid = 33;
    using mpegts::parsing::psi::pmt::ElementaryStream;
    switch (input) {
        case MediaProtocol::kH264:
            return std::make_unique<mpegts::H264PackagingStrategy>(
                kVideoPid, h264ParserFactory_->Create(), bufferFactory_, logger_,
                std::make_shared<H264AnnexBParsingIteratorFactory>(bufferFactory_));
        case MediaProtocol::kMp4aLatm:
            return std::make_unique<mpegts::BasicPackagingStrategy>(kAudioPid, ElementaryStream::kAdtsAac,
                                                                    bufferFactory_, logger_);
        case MediaProtocol::kOpus:
            return std::make_unique<mpegts::BasicPackagingStrategy>(kAudioPid, ElementaryStream::kOpus, bufferFactory_,
                                                                    logger_);
        default:
            break;
    }
    TAVRIN_FAIL_IN_OPERATION("No packaging strategy available for protocol [" << input << "]");
    return nullptr;
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
