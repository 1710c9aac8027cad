/*
 * Adds processed streams and the audio and video transcoder factories to the video conversion
 * services. Everything is wired by default member initializers, which run in declaration order
 * once the base is complete. A member must therefore stay below those it uses: moved above them it
 * still compiles, but receives pointers that are not yet constructed.
 */
#pragma once

#include "Media/ProcessedStreamFactory.h"
#include "Media/Stream/Transcoder/AudioFactory.h"
#include "Media/Stream/Transcoder/Factory.h"
#include "Media/Stream/Transcoder/VideoFactory.h"
#include "MediaTest/VideoConversionTestServices.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Protocol/Sdp/SdpStringReaderWriter.h"
#include "Protocol/Sdp/SsrcGenerator.h"

#include <memory>

namespace tavrin {
namespace media {
namespace test {

// The processed stream factory and the transcoder factories as the media object factory wires them,
// over the software codecs and the stream layer of the conversion tests.
struct TranscoderTestServices : VideoConversionTestServices {
    std::shared_ptr<pipeline::ControlPacketFactory> controlPackets =
        std::make_shared<pipeline::ControlPacketFactory>(bufferFactory, payloadFactory, timeProvider);
    // The string reader and writer pair is made anew as a non-const object, since the base holds
    // its own as pointer to const. The four null arguments are collaborators this setup leaves
    // out; arguments go by position, so keep their places when the list changes.
    std::shared_ptr<ProcessedStreamFactory> processedStreams = std::make_shared<ProcessedStreamFactory>(
        streams.streamFactory, streamAdapterFactory, threading.dispatcherFactory, threadDispatchedStreamManager,
        streams.disposableFactory,
        std::make_shared<protocol::sdp::SdpStringReaderWriter>(streams.sdpSupport.factory.GetReader(),
                                                               streams.sdpSupport.factory.GetWriter()),
        bitRateControllers, bitRateMonitors, timeProvider, payloadFactory, controlPackets, payloadPipelineFactory,
        renderDeviceFactory, codecs, bufferFactory, eventHandlerFactory, parameters, observers, threads,
        threading.threadFactory, nullptr, nullptr, nullptr, nullptr, logger);
    std::shared_ptr<protocol::sdp::SsrcGenerator> ssrcGenerator = std::make_shared<protocol::sdp::SsrcGenerator>();

    // Works for any T that takes this argument list. The initializers below call it during
    // construction, so processedStreams and ssrcGenerator, which it reads, have to be declared
    // above them.
    template <typename T>
    std::shared_ptr<T> MakeTranscoderFactory() const {
        // These SDP factories are held as pointers to const while T takes them non-const. The
        // casts share ownership of the same objects and copy nothing.
        const auto& sdp = streams.sdpSupport.objects;
        return std::make_shared<T>(
            processedStreams, streams.streamFactory, streams.disposableFactory, payloadPipelineFactory, parameters,
            std::const_pointer_cast<protocol::sdp::SdpBuilderFactory>(sdp.sdpBuilderFactory),
            std::const_pointer_cast<protocol::sdp::SdpAttributeValueFactory>(sdp.attributeValueFactory),
            std::const_pointer_cast<protocol::sdp::SdpLineFactory>(sdp.lineFactory), ssrcGenerator, logger);
    }

    std::shared_ptr<stream::transcoder::VideoFactory> videoFactory =
        MakeTranscoderFactory<stream::transcoder::VideoFactory>();
    std::shared_ptr<stream::transcoder::AudioFactory> audioFactory =
        MakeTranscoderFactory<stream::transcoder::AudioFactory>();
    // Declared last because it combines the two factories above; they are the same instances a
    // test reaches through the members.
    std::shared_ptr<stream::transcoder::Factory> transcoders =
        std::make_shared<stream::transcoder::Factory>(videoFactory, audioFactory);
};

}  // namespace test
}  // namespace media
}  // namespace tavrin
