/*
 * Guards the audio path by checking that each audio payload has a sample rate Opus accepts, then
 * forwards it unchanged. Payloads of other media types skip the checks. The filter remembers the
 * first audio rate, the last RTP timestamp and the last timestamp step, so that it can report
 * changes between payloads.
 */
#include "Media/Audio/OpusSampleRateCompatibilityCheckFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <ostream>

namespace tavrin {
namespace media {
namespace audio {

namespace {

// These are the input rates libopus supports, and the same set that
// OpusUtilities::GetRtpTimeStampMultiplier handles.
bool IsOpusRate(uint64_t sampleRate) {
    return sampleRate == 8000 || sampleRate == 12000 || sampleRate == 16000 || sampleRate == 24000 ||
           sampleRate == 48000;
}

}  // namespace

void OpusSampleRateCompatibilityCheckFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                                         const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() != pipeline::MediaType::kAudio) {
        sink(payload);
        return;
    }
    const uint64_t sampleRate = payload->GetPayloadInfo().GetAudioInfo().sampleRate;
    // Set once by the first audio payload and not updated later, so every later rate is compared
    // with that first one.
    if (!sampleRate_.has_value()) {
        sampleRate_ = sampleRate;
    }
    TAVRIN_DEBUG_ASSERT(*sampleRate_ == sampleRate, "Alternating sample rates are not supported yet. Change from ["
                                                        << *sampleRate_ << "Hz"
                                                        << " to [" << sampleRate << "Hz"
                                                        << "] is detected.");
    TAVRIN_CHECK(IsOpusRate(sampleRate), "Audio sample rate [" << sampleRate << "Hz"
                                                               << "] found in payload [" << *payload
                                                               << "] is not supported by Opus encoder and current "
                                                                  "sample rate conversion filters.");
    const uint64_t rtpTimeStamp = payload->GetRtpTimeStamp();
    if (lastRtpTimeStamp_.has_value()) {
        // The signed cast makes a backward step readable: 640 followed by 320 gives -320.
        const auto increment = static_cast<int64_t>(rtpTimeStamp - *lastRtpTimeStamp_);
        // Logs only when the step changes, so steady audio stays quiet: after steps of 320, a
        // first 640 is logged and a second is not.
        if (increment != lastRtpTimeStampIncrement_) {
            TAVRIN_LOG(logger_, Debug) << "Most recent audio RTP timestamp increment [" << increment
                                       << "] is different from previous one [" << lastRtpTimeStampIncrement_
                                       << "]. The last payload is [" << *payload << "]. It has RTP timestamp ["
                                       << rtpTimeStamp << "]";
            lastRtpTimeStampIncrement_ = increment;
        }
    }
    lastRtpTimeStamp_ = rtpTimeStamp;
    sink(payload);
}

void OpusSampleRateCompatibilityCheckFilter::Print(std::ostream* stream) const {
    *stream << "OpusSampleRateCompatibilityCheckFilter[]";
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
