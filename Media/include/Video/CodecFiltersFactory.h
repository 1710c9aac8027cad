/*
 * Builds the shared payload filters of a video pipeline in both directions. On the receiving side
 * one call joins reassembly, decoding and frame counting; on the sending side the encoder filters
 * and the fragmentizer filters come from two separate calls, and the caller puts them in sequence
 * behind its encoder thread. The collaborators passed to the constructor can be read back through
 * getters, while the codec helpers behind the filters stay private apart from the VP8 and VP9
 * strategies and the fragment analyzers. The Create methods are const, so building a chain leaves
 * the factory's own members as they were.
 */
#pragma once

#include "Media/Video/DecoderOptions.h"
#include "Media/Video/EncoderOptions.h"
#include "Media/Video/VideoStreamInfo.h"

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadIdentifier.h"
#include "Protocol/Rtp/Fec/FecOptions.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"

#include <boost/optional.hpp>

#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tavrin {
namespace environment {
// A name is enough for the shared pointers this header passes around, so the definitions are not
// pulled in here. Code that calls through one of the getters has to include the header of the type
// it gets.
class IDeviceInfoProvider;
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace math {
class ThroughputCalculatorsFactory;
}  // namespace math
namespace memory {
class BufferFactory;
}  // namespace memory
namespace os {
namespace event {
class IApplicationStatusChangeNotifier;
}  // namespace event
}  // namespace os
namespace pipeline {
class ControlPacketFactory;
class PayloadFactory;
namespace threading {
class ProducerConsumerThreadFilter;
}  // namespace threading
namespace video {
class KeyFrameRequestThrottlingPayloadFilterFactory;
}  // namespace video
}  // namespace pipeline
namespace threading {
class IDispatcherFactory;
}  // namespace threading
namespace media {
namespace mpegts {
// Returned below in a std::unique_ptr with the default deleter, so the code that destroys the
// result must see the full definition, unlike with the shared pointers.
class IPackagingStrategy;
}  // namespace mpegts
class IFragmentAnalyzer;
class IPayloadToNativeFrameConverterStrategy;
namespace video {
class ColorSpaceConversionFilter;
class FrameScaler;
class H264BitStreamParser;
class H264StapASubNalUnitsVisitor;
class H264StrategyFactory;
class H264VideoEncodingUtilities;
class IHardwareH264StrategyFactory;
class IVideoPayloadFragmentationStrategy;
class IVpxVideoCodecStrategy;

// Assembles the codec filter chains of video pipelines: RTP reassembly and decoding to raw frames,
// and raw frames through conversion and encoding to RTP fragments. Immutable once made; every call
// builds new filters, which share the factory's parsers, strategies, converter and scaler. Without a
// hardware H.264 factory, H.264 is encoded and decoded by OpenH264.
class CodecFiltersFactory final {
public:
    using Filter = std::shared_ptr<pipeline::ISharedPayloadFilter>;
    using Filters = std::vector<Filter>;
    using Protocols = std::unordered_set<pipeline::MediaProtocol>;
    using H264ParserFactory = generic::IFactory<H264BitStreamParser, meta::TypeList<>>;
    using FragmentAnalyzers = std::map<pipeline::MediaProtocol, std::shared_ptr<const IFragmentAnalyzer>>;

    // Both sets are filled during dynamic initialisation, whose order between translation units is
    // not fixed. Reading them from the initialiser of another file's static object could find them
    // still empty.
    static const Protocols kSupportedRawVideoProtocols;
    static const Protocols kSupportedCodecProtocols;

    // The hardware factory comes last with a null default, so a platform without a hardware codec
    // just leaves it out. It has no member of its own: what later calls need to know from it has
    // to be worked out here, as h264EncodesInSoftwareOnly_ is.
    CodecFiltersFactory(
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
        const std::shared_ptr<const IHardwareH264StrategyFactory>& hardwareH264StrategyFactory = nullptr);
    // Declaring the destructor turns off the implicit move, and the const members rule out
    // assignment. Copying still works and is shallow: both factories then use the same parsers,
    // strategies, analyzers and converter.
    ~CodecFiltersFactory();

    // Defragmentizer, decoding filters, then a frames-per-second detector.
    Filters CreateDecoderPipelineFilters(const pipeline::MediaProtocol& input, const Protocols& acceptedOutputs,
                                         const DecoderOptions& options) const;
    // These have to run before any decoder, because one encoded frame may be spread over several
    // RTP packets and a decoder needs it whole.
    Filters CreateDefragmentizerFilters(const pipeline::MediaProtocol& protocol) const;
    // Starts from whole encoded frames, so a caller who does not use CreateDecoderPipelineFilters
    // has to put the defragmentizer in front.
    Filters CreateVideoDecoderFilters(const pipeline::MediaProtocol& input, const Protocols& acceptedOutputs,
                                      const DecoderOptions& options) const;
    Filter CreateVideoInfoGeneratingFilter(const pipeline::MediaProtocol& protocol) const;
    Filter CreateGapDetector(const pipeline::MediaProtocol& protocol) const;
    Filter CreateRawMediaProtocolsSiftingFilter() const;
    // An unordered set carries no preference the caller can control. Pass a single protocol when
    // converted frames must come out in one definite format.
    Filter CreateColorSpaceConversionFilter(const Protocols& acceptedOutputs) const;
    // The decoder pipeline puts this filter last, where it sees decoded frames and not RTP
    // packets: a frame that came in five packets is one frame there.
    Filter CreateFramesPerSecondDetectorFilter() const;

    // Raw frames to encoded payloads. The VP8 and VP9 encoders are set up and torn down on the
    // consumer thread of encoderThread, which the caller places in front of the chain.
    Filters CreateVideoEncoderFilters(
        const std::shared_ptr<pipeline::threading::ProducerConsumerThreadFilter>& encoderThread,
        const pipeline::MediaProtocol& input, const pipeline::MediaProtocol& output,
        const pipeline::PayloadIdentifier& identifier, const EncoderOptions& options,
        const boost::optional<VideoStreamInfo>& streamInfo) const;
    // Encoded frames to RTP-sized fragments.
    Filters CreateFragmentizerFilters(const pipeline::MediaProtocol& protocol) const;
    // Marks the fragments of an RTP stream whose payload types carry the given protocols, with the
    // factory's own analyzers.
    Filter CreateFragmentMarkerGeneratorFilter(
        const std::unordered_map<protocol::sdp::SdpRtpPayloadType, pipeline::MediaProtocol>& payloadTypes,
        const boost::optional<protocol::rtp::fec::FecOptions>& fecOptions) const;
    // Encoded H.264 (Annex B), Opus or AAC into a single-program MPEG transport stream; output MP2T only.
    // Throws TavrinException for any other pair.
    Filter CreateTransportProtocolPacketizerFilter(pipeline::MediaProtocol input, pipeline::MediaProtocol output) const;

    // The analyzers of received VP8, VP9 and H.264 RTP payloads, shared by every filter that reads them.
    const std::shared_ptr<const FragmentAnalyzers>& GetFragmentAnalyzers() const { return fragmentAnalyzers_; }

    // The factory holds one strategy for VP8 and one for VP9, and the protocol tells them apart.
    // The pointer is returned by value, so the strategy stays alive even if the factory goes
    // first.
    std::shared_ptr<const IVpxVideoCodecStrategy> GetVpxCodecStrategy(const pipeline::MediaProtocol& protocol) const;
    // VP8 and VP9 are the two codecs with a fragmentation strategy among the members; H.264 has
    // none of this type.
    std::shared_ptr<const IVideoPayloadFragmentationStrategy> GetPayloadFragmentationStrategy(
        const pipeline::MediaProtocol& protocol) const;

    // This getter and those below return a reference to the member itself. It is valid only as
    // long as the factory lives, so copy the shared pointer to keep the object longer.
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<pipeline::video::KeyFrameRequestThrottlingPayloadFilterFactory>&
    GetKeyFrameRequestThrottlingPayloadFilterFactory() const {
        return keyFrameRequestThrottlingPayloadFilterFactory_;
    }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<pipeline::ControlPacketFactory>& GetControlPacketFactory() const {
        return controlPacketFactory_;
    }
    const std::shared_ptr<environment::IDeviceInfoProvider>& GetDeviceInfoProvider() const {
        return deviceInfoProvider_;
    }
    const std::shared_ptr<const generic::IFactory<IPayloadToNativeFrameConverterStrategy, meta::TypeList<>>>&
    GetPayloadToNativeFrameConverterStrategyFactory() const {
        return payloadToNativeFrameConverterStrategyFactory_;
    }
    const std::shared_ptr<const math::ThroughputCalculatorsFactory>& GetThroughputCalculatorsFactory() const {
        return throughputCalculatorsFactory_;
    }
    const std::shared_ptr<os::event::IApplicationStatusChangeNotifier>& GetApplicationStatusChangeNotifier() const {
        return applicationStatusChangeNotifier_;
    }
    const std::shared_ptr<threading::IDispatcherFactory>& GetDispatcherFactory() const { return dispatcherFactory_; }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    // Only the input codec decides the strategy, since the public packetizer method accepts no
    // output but MP2T. The unique_ptr hands the strategy over to the caller, and the factory keeps
    // no share in it.
    std::unique_ptr<mpegts::IPackagingStrategy> CreateTransportProtocolPackagingStrategy(
        const pipeline::MediaProtocol& input) const;
    Filter CreateVideoDecoder(const pipeline::MediaProtocol& protocol, const DecoderOptions& options) const;
    // Needs the codec as well as the raw format, because what an encoder can read depends on both
    // the codec and its implementation. For example, NV12 frames bound for H.264 have to become
    // I420 first when h264EncodesInSoftwareOnly_ is set.
    Filters CreateColorSpaceConversionFiltersForEncoder(const pipeline::MediaProtocol& input,
                                                        const pipeline::MediaProtocol& output,
                                                        const EncoderOptions& options) const;
    // The target is one number and not a width and height pair, so by itself it does not settle
    // the shape of the scaled picture.
    Filter CreateScalingFilter(uint64_t resolution, const EncoderOptions& options) const;
    // Told apart from the public overload by its four arguments instead of six. It is given
    // neither the raw input format nor the stream info, so it cannot notice frames the encoder
    // does not take; conversion has to be arranged by code that knows both formats.
    Filters CreateVideoEncoderFilters(
        const std::shared_ptr<pipeline::threading::ProducerConsumerThreadFilter>& encoderThread,
        const pipeline::MediaProtocol& output, const pipeline::PayloadIdentifier& identifier,
        const EncoderOptions& options) const;

    // Members are initialised in the order they stand here, whatever the order of the initialiser
    // list. A helper further down may be built from the members above it, but not the other way
    // round, so keep that in mind before moving a line.
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<pipeline::video::KeyFrameRequestThrottlingPayloadFilterFactory>
        keyFrameRequestThrottlingPayloadFilterFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<environment::IDeviceInfoProvider> deviceInfoProvider_;
    const std::shared_ptr<const generic::IFactory<IPayloadToNativeFrameConverterStrategy, meta::TypeList<>>>
        payloadToNativeFrameConverterStrategyFactory_;
    const std::shared_ptr<const math::ThroughputCalculatorsFactory> throughputCalculatorsFactory_;
    const std::shared_ptr<os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier_;
    const std::shared_ptr<threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<logging::Logger> logger_;

    const std::shared_ptr<const H264ParserFactory> h264ParserFactory_;
    const std::shared_ptr<const H264VideoEncodingUtilities> h264VideoEncodingUtilities_;
    // Without a hardware codec every H.264 encoder is OpenH264, which takes I420 only.
    const bool h264EncodesInSoftwareOnly_;
    const std::shared_ptr<const H264StrategyFactory> h264StrategyFactory_;
    // A STAP-A packet carries several H.264 NAL units in one RTP payload, often the SPS and PPS
    // together, so looking at the packet's first byte alone does not show what is inside.
    const std::shared_ptr<const H264StapASubNalUnitsVisitor> stapAVisitor_;
    const std::shared_ptr<const FrameScaler> frameScaler_;
    // One converter can serve many chains at once because ColorSpaceConversionFilter does not
    // change after construction. The pointee is not const since ApplyFilter is a non-const method.
    const std::shared_ptr<ColorSpaceConversionFilter> i420Converter_;
    const std::shared_ptr<const IVpxVideoCodecStrategy> vp8CodecStrategy_;
    const std::shared_ptr<const IVpxVideoCodecStrategy> vp9CodecStrategy_;
    // VP8 and VP9 put different payload descriptors in front of each RTP fragment, so one strategy
    // cannot stand in for the other.
    const std::shared_ptr<const IVideoPayloadFragmentationStrategy> vp8FragmentationStrategy_;
    const std::shared_ptr<const IVideoPayloadFragmentationStrategy> vp9FragmentationStrategy_;
    // The map is const behind the pointer, so filters on several threads can look things up
    // without a lock. Use find or at, as operator[] would insert and does not compile on a const
    // map.
    const std::shared_ptr<const FragmentAnalyzers> fragmentAnalyzers_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
