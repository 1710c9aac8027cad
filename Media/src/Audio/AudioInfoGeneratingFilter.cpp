/*
 * Fills in the audio info of a payload by parsing its media data with the reader, then passes the
 * rebuilt payload to the sink. Payloads that are not audio go through unchanged.
 */
#include "Media/Audio/AudioInfoGeneratingFilter.h"

#include "Common/Memory/BufferUtilities.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/Checks.h"
#include "Pipeline/Audio/AudioPayloadInfo.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"

#include <ostream>

namespace tavrin {
namespace media {
namespace audio {

void AudioInfoGeneratingFilter::Print(std::ostream* stream) const {
    *stream << "AudioInfoGeneratingFilter[]";
}

void AudioInfoGeneratingFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                            const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() != pipeline::MediaType::kAudio) {
        sink(payload);
        return;
    }
    // An unsupported protocol is forwarded as it came, unlike a supported one that cannot be
    // parsed, which is dropped further down.
    if (!reader_->IsSupported(payload->GetMediaProtocol())) {
        TAVRIN_DEBUG_ASSERT(false, "Audio protocol type [" << payload->GetMediaProtocol()
                                                           << "] is not supported. Full payload: " << *payload);
        sink(payload);
        return;
    }
    const auto& data = payload->GetMediaData();
    pipeline::audio::AudioPayloadInfo info;
    bool read = false;
    {
        // The inner block limits the lifetime of this pointer, so a possible copy of the data is
        // released before the sink runs.
        const auto packet = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(data, 0, data->GetSize());
        read = reader_->TryGetAudioInfo(packet, &info);
    }
    if (!read) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to retrieve audio payload info from [" << *payload << "]");
        // The sink is not called, so nothing downstream sees a payload whose info could not be
        // read.
        return;
    }
    pipeline::PayloadBuilder builder(payload);
    sink(builder.WithPayloadInfo(pipeline::PayloadInfo(info)).BuildPayload());
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
