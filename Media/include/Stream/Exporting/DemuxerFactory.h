/*
 * Gathers what a demuxer is built from and makes demuxers on request through the generic factory
 * interface. The constructor takes a share in eleven collaborators and makes one logger; Create
 * receives a stream identifier and options and has all of these at hand, while the getters expose
 * the same pointers to other code. No pointer is reseated after construction, so successive Create
 * calls work with the same collaborators. The type list in the base clause and the
 * CreationArguments alias are written out separately and must change together, or Interface stops
 * naming the real base.
 */
#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Meta/TypeList.h"
#include "Media/Stream/Exporting/IDemuxer.h"
#include "Pipeline/PayloadFlows.h"
#include "Protocol/Rtp/StreamIdentifier.h"

#include <memory>

namespace tavrin {
namespace disposable {
// Declared rather than included: a shared_ptr can be held, copied and released while its type is
// incomplete, because its deleter was fixed when the first owner was made. Code that calls into
// the object needs the full header.
class DisposableFactory;
}  // namespace disposable
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class ControlPacketFactory;
class PayloadFactory;
// Declaring the template is enough to name PayloadPipelineFactory2<SharedPayloadFlow> behind a
// pointer. The parameter list has to agree with the template's definition; SharedPayloadFlow
// itself comes from Pipeline/PayloadFlows.h.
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
namespace webrtc {
// This is tavrin::webrtc. Inside namespace tavrin the name webrtc:: finds this namespace before a
// global one of the same name.
class IStreamManager;
}  // namespace webrtc
namespace media {
class ProcessedStreamFactory;

namespace mpegts {
namespace parsing {
class PacketReader;
}  // namespace parsing
}  // namespace mpegts
namespace stream {
namespace exporting {
// Makes demuxers; logs under a logger of its own named after its stage.
class DemuxerFactory final
    : public generic::IFactory<IDemuxer,
                               meta::TypeList<const protocol::rtp::StreamIdentifier&, const IDemuxer::Options&>> {
public:
    using CreationArguments = meta::TypeList<const protocol::rtp::StreamIdentifier&, const IDemuxer::Options&>;
    using Interface = generic::IFactory<IDemuxer, CreationArguments>;

    // Each argument is copied into its member, so the factory becomes a co-owner and the caller
    // may drop its own pointer. A null argument is stored as it is and comes back as null from its
    // getter. The initializers follow the declaration order of the members, which is the order C++
    // runs them in whatever is written here.
    DemuxerFactory(const std::shared_ptr<media::ProcessedStreamFactory>& processedStreamFactory,
                   const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
                       payloadPipelineFactory,
                   const std::shared_ptr<protocol::sdp::SdpStringReaderWriter>& sdpStringReaderWriter,
                   const std::shared_ptr<webrtc::IStreamManager>& streamManager,
                   const std::shared_ptr<protocol::sdp::SsrcGenerator>& ssrcGenerator,
                   const std::shared_ptr<random::AlphaNumericRandomStringGenerator>& alphaNumericRandomStringGenerator,
                   const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                   const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                   const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
                   const std::shared_ptr<pipeline::ControlPacketFactory>& controlPacketFactory,
                   const std::shared_ptr<media::mpegts::parsing::PacketReader>& mpegTsPacketReader)
        : processedStreamFactory_(processedStreamFactory),
          payloadPipelineFactory_(payloadPipelineFactory),
          sdpStringReaderWriter_(sdpStringReaderWriter),
          streamManager_(streamManager),
          ssrcGenerator_(ssrcGenerator),
          alphaNumericRandomStringGenerator_(alphaNumericRandomStringGenerator),
          bufferFactory_(bufferFactory),
          disposableFactory_(disposableFactory),
          payloadFactory_(payloadFactory),
          controlPacketFactory_(controlPacketFactory),
          mpegTsPacketReader_(mpegTsPacketReader),
          logger_(std::make_shared<logging::Logger>("Demuxer", boost::none, false)) {}

    // Throws ProcessedStreamException on invalid options or an unknown input, TavrinException when a
    // generated description does not parse; nothing is registered then.
    std::shared_ptr<IDemuxer> Create(const protocol::rtp::StreamIdentifier& input,
                                     const IDemuxer::Options& options) const override;

    // The logger is made once in the constructor, so whoever takes it from here shares a single
    // instance with the factory.
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

    // Like the getters below, returns a reference to the member: the call does not touch the
    // reference count, but the reference is valid only while the factory lives. Copy the
    // shared_ptr to keep the collaborator longer.
    const std::shared_ptr<media::ProcessedStreamFactory>& GetProcessedStreamFactory() const {
        return processedStreamFactory_;
    }
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
    GetPayloadPipelineFactory() const {
        return payloadPipelineFactory_;
    }
    const std::shared_ptr<protocol::sdp::SdpStringReaderWriter>& GetSdpStringReaderWriter() const {
        return sdpStringReaderWriter_;
    }
    // Hands out a non-const manager even from a const factory, because the constness of a
    // shared_ptr does not extend to the object it points to. Create, though const, can therefore
    // change the manager's state.
    const std::shared_ptr<webrtc::IStreamManager>& GetStreamManager() const { return streamManager_; }
    const std::shared_ptr<protocol::sdp::SsrcGenerator>& GetSsrcGenerator() const { return ssrcGenerator_; }
    const std::shared_ptr<random::AlphaNumericRandomStringGenerator>& GetAlphaNumericRandomStringGenerator() const {
        return alphaNumericRandomStringGenerator_;
    }
    // The pointee is const here, so only the const methods of BufferFactory can be called through
    // this pointer.
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<pipeline::ControlPacketFactory>& GetControlPacketFactory() const {
        return controlPacketFactory_;
    }
    const std::shared_ptr<media::mpegts::parsing::PacketReader>& GetMpegTsPacketReader() const {
        return mpegTsPacketReader_;
    }

private:
    // Const members rule out assigning one factory to another; different collaborators need a new
    // factory.
    const std::shared_ptr<media::ProcessedStreamFactory> processedStreamFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<protocol::sdp::SdpStringReaderWriter> sdpStringReaderWriter_;
    const std::shared_ptr<webrtc::IStreamManager> streamManager_;
    const std::shared_ptr<protocol::sdp::SsrcGenerator> ssrcGenerator_;
    const std::shared_ptr<random::AlphaNumericRandomStringGenerator> alphaNumericRandomStringGenerator_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<media::mpegts::parsing::PacketReader> mpegTsPacketReader_;
    // The one member that is not passed in. It is declared last, so on destruction it is released
    // first and the collaborators follow in reverse order.
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
