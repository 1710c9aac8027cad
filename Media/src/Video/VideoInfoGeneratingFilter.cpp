#include "VideoInfoGeneratingFilter.h"

#include "Common/Memory/BufferUtilities.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/Checks.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"

#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>

namespace tavrin {
namespace media {
namespace video {

void VideoInfoGeneratingFilter::Print(std::ostream* stream) const {
    *stream << "VideoInfoGeneratingFilter[]";
}

void VideoInfoGeneratingFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                            const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() != pipeline::MediaType::kVideo) {
        sink(payload);
        return;
    }
    if (!reader_->IsSupported(payload->GetMediaProtocol())) {
        TAVRIN_DEBUG_ASSERT(false, "Video protocol type [" << payload->GetMediaProtocol()
                                                           << "] is not supported. Full payload: " << *payload);
        sink(payload);
        return;
    }
    const auto& data = payload->GetMediaData();
    pipeline::video::VideoPayloadInfo info;
    bool read = false;
    {
        const auto frame = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(data, 0, data->GetSize());
        read = reader_->TryGetVideoInfo(frame, &info);
    }
    if (!read) {
        std::ostringstream printed;
        printed << *payload;
        char message[1024];
        std::snprintf(message, sizeof(message), "Unable to retrieve video payload info from [%s]",
                      printed.str().c_str());
        TAVRIN_DEBUG_ASSERT(false, message);
        return;
    }
    pipeline::PayloadBuilder builder(payload);
    sink(builder.WithPayloadInfo(pipeline::PayloadInfo(info)).BuildPayload());
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
