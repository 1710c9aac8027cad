/*
 * Brings the video and the audio source of one URI together on a single UriMediaSourceReader,
 * whichever of them asks first. Both getters take the reader from GetReader, which works on a
 * mutex-guarded map from URI text to weak pointer, and return it under their own interface. Each
 * getter knows only half of the media info: the video side has size and frame rate, the audio side
 * channels, sample rate and audio frame rate. That info has to be in the reader before its first
 * read, so ask for both readers before either source starts reading.
 */
#pragma once

#include "Media/UriMediaSourceCommandLineOptions.h"
#include "Pipeline/Audio/AudioChannels.h"
#include "Pipeline/FramesPerSecond.h"
#include "Pipeline/PayloadIdentifier.h"
#include "Pipeline/Video/Dimensions.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tavrin {
namespace environment {
class ITimeProvider;
class ProcessUtilities;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class ControlPacketFactory;
class PayloadFactory;
}  // namespace pipeline
namespace media {
class IUriAudioSourceReader;
class IUriVideoSourceReader;
// The declaration is enough for the signatures and the weak map. Returning the reader as one of
// the two interfaces needs the complete class, since only its definition shows that it derives
// from both.
class UriMediaSourceReader;

// Hands out one reader per URI text, shared by the URI's video and audio sources (and so one probe,
// one decoder and one pair of pipes); it holds the readers weakly. Any thread.
class UriMediaSourceReaderFactory final {
public:
    // Only copies the shared pointers; no reader is made before a getter is called.
    UriMediaSourceReaderFactory(const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
                                const std::shared_ptr<pipeline::ControlPacketFactory>& controlPacketFactory,
                                const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                                const std::shared_ptr<const environment::ProcessUtilities>& processUtilities,
                                const std::shared_ptr<logging::Logger>& logger)
        : payloadFactory_(payloadFactory),
          controlPacketFactory_(controlPacketFactory),
          bufferFactory_(bufferFactory),
          timeProvider_(timeProvider),
          processUtilities_(processUtilities),
          logger_(logger) {}

    // Write their side of the media info until both sides are set. "Uri is not set" without a URI.
    std::shared_ptr<IUriVideoSourceReader> GetVideoSourceReader(
        const std::shared_ptr<const UriMediaSourceCommandLineOptions::Options>& options,
        const pipeline::PayloadIdentifier& identifier, const pipeline::video::Dimensions& dimensions,
        const pipeline::FramesPerSecond& framesPerSecond) const;
    // sampleRate and framesPerSecond have the same type, so swapping them still compiles. The
    // first counts samples per second, the second the audio frames they are cut into: 48000 and 50
    // mean 960 samples per frame.
    std::shared_ptr<IUriAudioSourceReader> GetAudioSourceReader(
        const std::shared_ptr<const UriMediaSourceCommandLineOptions::Options>& options,
        const pipeline::PayloadIdentifier& identifier, const pipeline::audio::AudioChannels& channels,
        const pipeline::FramesPerSecond& sampleRate, const pipeline::FramesPerSecond& framesPerSecond) const;

    // The accessors return references to members, valid only as long as this factory; copy the
    // pointer to keep the object longer.
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<pipeline::ControlPacketFactory>& GetControlPacketFactory() const {
        return controlPacketFactory_;
    }
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<const environment::ProcessUtilities>& GetProcessUtilities() const {
        return processUtilities_;
    }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    // Under the mutex.
    std::shared_ptr<UriMediaSourceReader> GetReader(
        const std::shared_ptr<const UriMediaSourceCommandLineOptions::Options>& options) const;

    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const environment::ProcessUtilities> processUtilities_;
    const std::shared_ptr<logging::Logger> logger_;
    // Mutable because the const getters lock it. Look-up and insertion must stay under one lock:
    // otherwise two first calls for the same URI could each make a reader, and the tracks would
    // come from two decoders.
    mutable std::mutex mutex_;
    // Weak, so the sources alone decide how long a reader lives. An entry may therefore outlast
    // its reader, and a found key proves nothing until lock() returns a non-null pointer. The key
    // is the URI's text, so two spellings of one address count as two inputs.
    mutable std::unordered_map<std::string, std::weak_ptr<UriMediaSourceReader>> readers_;
};

}  // namespace media
}  // namespace tavrin
