/*
 * Collects the parts that depackagers are made from and makes them through the generic factory
 * interface. The constructor stores fifteen shared collaborators and adds a logger; Create
 * combines them with the stream identifier and options of the call. Two collaborators are
 * themselves generic factories without arguments, so the H.264 bit stream parser and the SDP media
 * builder are asked for when needed instead of being handed in ready-made. The pointers stay the
 * same for the factory's lifetime, but many of the objects behind them are non-const and shared,
 * so a change made through one depackager's collaborators can be seen by other holders.
 */
#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Meta/TypeList.h"
#include "Media/Stream/Exporting/IDepackager.h"
#include "Pipeline/PayloadFlows.h"
#include "Protocol/Rtp/StreamIdentifier.h"

#include <memory>

namespace tavrin {
namespace disposable {
// The collaborators are only named behind pointers in this header, so declarations do and a change
// in their headers does not recompile the users of this one. The source that implements Create has
// to include the headers of those it calls.
class DisposableFactory;
}  // namespace disposable
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class ControlPacketFactory;
class PayloadFactory;
// Must keep the same template parameters as the definition. Only a shared_ptr to one
// specialization is stored, which does not need the template's body.
template <typename T>
class PayloadPipelineFactory2;
}  // namespace pipeline
namespace protocol {
namespace sdp {
class SdpBuilderFactory;
class SsrcGenerator;
}  // namespace sdp
}  // namespace protocol
namespace webrtc {
class IStreamManager;
}  // namespace webrtc
namespace media {
class PayloadPipelineParametersFactory;
class ProcessedStreamFactory;

namespace video {
class CodecFiltersFactory;
class H264AnnexBParsingIteratorFactory;
// Appears here only as the product type in a generic::IFactory, not as an object or pointer of its
// own.
class H264BitStreamParser;
}  // namespace video
namespace stream {
// Declared in media::stream, before exporting is opened, because the declaration has to sit in the
// class's own namespace; inside exporting it would introduce a different, unrelated class.
class ProcessedStreamSdpMediaBuilder;

namespace exporting {
// Makes depackagers; logs under a logger of its own named after its stage.
class DepackagerFactory final
    : public generic::IFactory<IDepackager,
                               meta::TypeList<const protocol::rtp::StreamIdentifier&, const IDepackager::Options&>> {
public:
    using CreationArguments = meta::TypeList<const protocol::rtp::StreamIdentifier&, const IDepackager::Options&>;
    using Interface = generic::IFactory<IDepackager, CreationArguments>;

    // The arguments differ in type, so two of them given in the wrong order do not compile unless
    // one pointer type converts to the other. Where such a conversion takes place, for example
    // from a shared_ptr to a non-const BufferFactory, the reference binds to a temporary; the copy
    // kept in the member is what holds the object after the constructor returns. The order differs
    // from that of DemuxerFactory, which starts with the processed stream factory.
    DepackagerFactory(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<media::ProcessedStreamFactory>& processedStreamFactory,
        const std::shared_ptr<media::video::CodecFiltersFactory>& codecFiltersFactory,
        const std::shared_ptr<media::PayloadPipelineParametersFactory>& payloadPipelineParametersFactory,
        const std::shared_ptr<protocol::sdp::SsrcGenerator>& ssrcGenerator,
        const std::shared_ptr<webrtc::IStreamManager>& streamManager,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<pipeline::ControlPacketFactory>& controlPacketFactory,
        const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
            payloadPipelineFactory,
        const std::shared_ptr<media::video::H264AnnexBParsingIteratorFactory>& h264AnnexBParsingIteratorFactory,
        const std::shared_ptr<generic::IFactory<media::video::H264BitStreamParser, meta::TypeList<>>>&
            h264BitStreamParserFactory,
        const std::shared_ptr<protocol::sdp::SdpBuilderFactory>& sdpBuilderFactory,
        const std::shared_ptr<generic::IFactory<media::stream::ProcessedStreamSdpMediaBuilder, meta::TypeList<>>>&
            processedStreamSdpMediaBuilderFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider)
        : bufferFactory_(bufferFactory),
          disposableFactory_(disposableFactory),
          processedStreamFactory_(processedStreamFactory),
          codecFiltersFactory_(codecFiltersFactory),
          payloadPipelineParametersFactory_(payloadPipelineParametersFactory),
          ssrcGenerator_(ssrcGenerator),
          streamManager_(streamManager),
          payloadFactory_(payloadFactory),
          controlPacketFactory_(controlPacketFactory),
          payloadPipelineFactory_(payloadPipelineFactory),
          h264AnnexBParsingIteratorFactory_(h264AnnexBParsingIteratorFactory),
          h264BitStreamParserFactory_(h264BitStreamParserFactory),
          sdpBuilderFactory_(sdpBuilderFactory),
          processedStreamSdpMediaBuilderFactory_(processedStreamSdpMediaBuilderFactory),
          timeProvider_(timeProvider),
          logger_(std::make_shared<logging::Logger>("Depackager", boost::none, false)) {}

    // Throws ProcessedStreamException on invalid options or an unknown input, TavrinException when a
    // generated description does not parse; nothing is registered then.
    std::shared_ptr<IDepackager> Create(const protocol::rtp::StreamIdentifier& input,
                                        const IDepackager::Options& options) const override;

    // Shared by the factory and whoever takes it from here; it belongs to this factory, not to a
    // single depackager.
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

    // The reference points at the member itself. A caller that may outlive the factory must copy
    // the shared_ptr, which adds an owner, instead of keeping the reference.
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<media::ProcessedStreamFactory>& GetProcessedStreamFactory() const {
        return processedStreamFactory_;
    }
    const std::shared_ptr<media::video::CodecFiltersFactory>& GetCodecFiltersFactory() const {
        return codecFiltersFactory_;
    }
    const std::shared_ptr<media::PayloadPipelineParametersFactory>& GetPayloadPipelineParametersFactory() const {
        return payloadPipelineParametersFactory_;
    }
    const std::shared_ptr<protocol::sdp::SsrcGenerator>& GetSsrcGenerator() const { return ssrcGenerator_; }
    // The manager is non-const here, so code that has only a const DepackagerFactory can still
    // call its modifying methods.
    const std::shared_ptr<webrtc::IStreamManager>& GetStreamManager() const { return streamManager_; }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<pipeline::ControlPacketFactory>& GetControlPacketFactory() const {
        return controlPacketFactory_;
    }
    // Const pointee: the pipeline factory can be used through its const methods but not
    // reconfigured through this pointer.
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
    GetPayloadPipelineFactory() const {
        return payloadPipelineFactory_;
    }
    const std::shared_ptr<media::video::H264AnnexBParsingIteratorFactory>& GetH264AnnexBParsingIteratorFactory() const {
        return h264AnnexBParsingIteratorFactory_;
    }
    // Returns the factory of parsers, not a parser. Its empty type list means that a parser is
    // requested without arguments, so anything specific to a stream has to be given to the parser
    // afterwards.
    const std::shared_ptr<generic::IFactory<media::video::H264BitStreamParser, meta::TypeList<>>>&
    GetH264BitStreamParserFactory() const {
        return h264BitStreamParserFactory_;
    }
    const std::shared_ptr<protocol::sdp::SdpBuilderFactory>& GetSdpBuilderFactory() const { return sdpBuilderFactory_; }
    // As with the parser, this is the source of media builders and not a builder; the empty type
    // list means that no stream data goes into the request.
    const std::shared_ptr<generic::IFactory<media::stream::ProcessedStreamSdpMediaBuilder, meta::TypeList<>>>&
    GetProcessedStreamSdpMediaBuilderFactory() const {
        return processedStreamSdpMediaBuilderFactory_;
    }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }

private:
    // Members are initialized from top to bottom. None of the initializers reads another member,
    // so a new one can go anywhere as long as the constructor's list keeps the same order.
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<media::ProcessedStreamFactory> processedStreamFactory_;
    const std::shared_ptr<media::video::CodecFiltersFactory> codecFiltersFactory_;
    const std::shared_ptr<media::PayloadPipelineParametersFactory> payloadPipelineParametersFactory_;
    const std::shared_ptr<protocol::sdp::SsrcGenerator> ssrcGenerator_;
    const std::shared_ptr<webrtc::IStreamManager> streamManager_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<media::video::H264AnnexBParsingIteratorFactory> h264AnnexBParsingIteratorFactory_;
    // Held by its interface type, so any implementation that produces H264BitStreamParser without
    // arguments can be supplied, for example a substitute in a test.
    const std::shared_ptr<generic::IFactory<media::video::H264BitStreamParser, meta::TypeList<>>>
        h264BitStreamParserFactory_;
    const std::shared_ptr<protocol::sdp::SdpBuilderFactory> sdpBuilderFactory_;
    // The full product type is part of this type: a factory for another builder class is a
    // different, incompatible interface even though its type list is empty too.
    const std::shared_ptr<generic::IFactory<media::stream::ProcessedStreamSdpMediaBuilder, meta::TypeList<>>>
        processedStreamSdpMediaBuilderFactory_;
    // Time is reached through an interface, so the clock can be replaced from outside by passing
    // another ITimeProvider.
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    // Built with the fixed name "Depackager", so separate factories each have a logger object of
    // their own but use the same name.
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
