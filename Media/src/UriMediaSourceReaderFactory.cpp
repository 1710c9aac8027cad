#include "Media/UriMediaSourceReaderFactory.h"

#include "Media/UriMediaSourceReader.h"

#include "Common/System/Checks.h"

#include <sstream>

namespace tavrin {
namespace media {

std::shared_ptr<UriMediaSourceReader> UriMediaSourceReaderFactory::GetReader(
    const std::shared_ptr<const UriMediaSourceCommandLineOptions::Options>& options) const {
    TAVRIN_CHECK(options != nullptr && options->uri, "Uri is not set");
    std::ostringstream key;
    key << *options->uri;
    auto& entry = readers_[key.str()];
    if (auto reader = entry.lock()) {
        return reader;
    }
    auto reader = std::make_shared<UriMediaSourceReader>(options, payloadFactory_, bufferFactory_, timeProvider_,
                                                         controlPacketFactory_, processUtilities_, logger_);
    entry = reader;
    return reader;
}

std::shared_ptr<IUriVideoSourceReader> UriMediaSourceReaderFactory::GetVideoSourceReader(
    const std::shared_ptr<const UriMediaSourceCommandLineOptions::Options>& options,
    const pipeline::PayloadIdentifier& identifier, const pipeline::video::Dimensions& dimensions,
    const pipeline::FramesPerSecond& framesPerSecond) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto reader = GetReader(options);
    if (!reader->IsMediaInfoComplete()) {
        reader->SetVideoMediaInfo(identifier, dimensions.width, dimensions.height, framesPerSecond.value());
    }
    return reader;
}

std::shared_ptr<IUriAudioSourceReader> UriMediaSourceReaderFactory::GetAudioSourceReader(
    const std::shared_ptr<const UriMediaSourceCommandLineOptions::Options>& options,
    const pipeline::PayloadIdentifier& identifier, const pipeline::audio::AudioChannels& channels,
    const pipeline::FramesPerSecond& sampleRate, const pipeline::FramesPerSecond& framesPerSecond) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto reader = GetReader(options);
    if (!reader->IsMediaInfoComplete()) {
        reader->SetAudioMediaInfo(identifier, static_cast<uint8_t>(channels), sampleRate.value(),
                                  framesPerSecond.value());
    }
    return reader;
}

}  // namespace media
}  // namespace tavrin
