#include "Media/Video/VideoIntensityDetectionStrategy.h"

#include "Media/Video/YuvDimensions.h"
#include "Media/Video/YuvFrame.h"

#include "Common/Memory/BufferUtilities.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/Checks.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

namespace tavrin {
namespace media {
namespace video {

using pipeline::MediaProtocol;

uint8_t VideoIntensityDetectionStrategy::GetIntensityLevel(const std::shared_ptr<pipeline::Payload>& payload) const {
    if (payload->GetMediaType() != pipeline::MediaType::kVideo) {
        TAVRIN_DEBUG_ASSERT(false, "Cannot process non-video packets, received: [" << payload->GetMediaType() << "]");
        return kLoud;
    }
    const MediaProtocol protocol = payload->GetMediaProtocol();
    if (protocol != MediaProtocol::kI420 && protocol != MediaProtocol::kNv12 && protocol != MediaProtocol::kNv21 &&
        protocol != MediaProtocol::kYv12) {
        TAVRIN_DEBUG_ASSERT(false, "Input format cannot be processed: [" << protocol << "]");
        return kLoud;
    }
    const auto& info = payload->GetPayloadInfo().GetVideoInfo();
    const YuvDimensions layout =
        YuvFrame::CalculateYuv420PlaneDimensions(protocol, info.storageDimensions.width, info.storageDimensions.height);
    const auto& data = payload->GetMediaData();
    if (data->GetSize() < layout.totalSize) {
        TAVRIN_DEBUG_ASSERT(false, "Image buffer size[" << data->GetSize() << "] is less than computed yuv size["
                                                        << layout.totalSize << "]");
        return kLoud;
    }
    const uint64_t rows = layout.planeHeights[0];
    const uint64_t sampledWidth = info.displayDimensions.width / 4 * 4;
    if (rows == 0 || sampledWidth == 0) {
        return kLoud;
    }
    const auto frame = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(data, 0, data->GetSize());
    const uint8_t* row = frame->GetPointer();
    double sumOfRowMeans = 0;
    for (uint64_t index = 0; index < rows; ++index, row += layout.planeWidths[0]) {
        uint64_t sum = 0;
        for (uint64_t column = 0; column < sampledWidth; ++column) {
            sum += row[column];
        }
        sumOfRowMeans += static_cast<double>(sum) / static_cast<double>(sampledWidth);
    }
    const double mean = sumOfRowMeans / static_cast<double>(rows);
    if (mean < kVeryQuietBelow) {
        return kVeryQuiet;
    }
    return mean < kQuietBelow ? kQuiet : kLoud;
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
