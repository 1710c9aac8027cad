/*
 * Reads channels, sample rate and sample count straight from an encoded Opus packet by way of
 * OpusUtilities, without decoding it.
 */
#include "Media/Audio/OpusAudioInfoReader.h"

#include "Media/Audio/OpusUtilities.h"

namespace tavrin {
namespace media {
namespace audio {

bool OpusAudioInfoReader::IsSupported(const pipeline::MediaProtocol& protocol) const {
    return protocol == pipeline::MediaProtocol::kOpus;
}

bool OpusAudioInfoReader::TryGetAudioInfo(const std::shared_ptr<const memory::DirectPointer>& data,
                                          pipeline::audio::AudioPayloadInfo* info) const {
    const auto channels = opusUtilities_->TryGetChannelsFromEncodedPacket(data);
    if (!channels.has_value()) {
        return false;
    }
    const auto sampleRate = opusUtilities_->TryGetSampleRateFromEncodedPacket(data);
    if (!sampleRate.has_value()) {
        return false;
    }
    // Needs the rate found above, since the same packet duration gives a different count at each
    // rate.
    const auto samples = opusUtilities_->TryGetNumberOfSamplesFromEncodedPacket(data, *sampleRate);
    if (!samples.has_value()) {
        return false;
    }
    // Written only after all three lookups succeeded, so a failure leaves the caller's info
    // untouched.
    info->channels = *channels;
    info->sampleRate = *sampleRate;
    info->samples = *samples;
    return true;
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
