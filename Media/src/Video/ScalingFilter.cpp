/*
 * Crops and scales video payloads to a configured resolution, and passes other media straight to
 * the sink. For video, ApplyFilter converts the color space, then derives a crop from the picture
 * and aspectRatio_ and a target size that also depends on resolution_, and hands all three to the
 * frame scaler. The sink is called from within ApplyFilter with the scaled payload.
 */
#include "Media/Video/ScalingFilter.h"

#include "Media/Video/ColorSpaceConversionFilter.h"
#include "Media/Video/FrameScaler.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <chrono>
#include <cmath>
#include <ostream>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::video::Dimensions;

// The ceiling of v made even by clearing its lowest bit, kept within 0 and 2^64 - 2.
uint64_t Even(double v) {
    const double ceiling = std::ceil(v);
    // Written as a negation so that NaN also gives 0.
    if (!(ceiling > 0)) {
        return 0;
    }
    if (ceiling >= 18446744073709551616.0) {
        return UINT64_MAX - 1;
    }
    // Clearing the bit can take the result below v: 606.2 becomes 607 and then 606.
    return static_cast<uint64_t>(ceiling) & ~uint64_t{1};
}

// Holds a reference, so it must not outlive the optional it prints.
struct PrintedAspectRatio {
    const boost::optional<Dimensions>& value;
};

std::ostream& operator<<(std::ostream& stream, const PrintedAspectRatio& ratio) {
    if (ratio.value) {
        return stream << *ratio.value;
    }
    return stream << "N/A";
}

}  // namespace

ScalingFilter::ScalingFilter(const std::shared_ptr<logging::Logger>& logger,
                             const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                             const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                             const std::shared_ptr<const FrameScaler>& frameScaler,
                             const std::shared_ptr<const ColorSpaceConversionFilter>& colorSpaceConversionFilter,
                             uint64_t resolution, const boost::optional<Dimensions>& aspectRatio)
    : logger_(logger),
      bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      frameScaler_(frameScaler),
      colorSpaceConversionFilter_(colorSpaceConversionFilter),
      resolution_(resolution),
      aspectRatio_(aspectRatio) {}

// Finds the part of the picture that has the wanted shape, cutting one side only.
// Cross-multiplying compares the ratios without division: for 1920x1080 and 4:3, 3 * 1920 exceeds
// 4 * 1080, so the width is cut to 1440 and the height stays. A matching ratio, none at all, or
// one with a zero side keeps the whole picture.
Dimensions ScalingFilter::CalculateCrop(const Dimensions& picture) const {
    const uint64_t w = picture.width;
    const uint64_t h = picture.height;
    if (!aspectRatio_ || aspectRatio_->width == 0 || aspectRatio_->height == 0) {
        return picture;
    }
    const uint64_t a = aspectRatio_->width;
    const uint64_t b = aspectRatio_->height;
    if (b * w > a * h) {
        return {Even(static_cast<double>(h) * static_cast<double>(a) / static_cast<double>(b)), h};
    }
    if (b * w < a * h) {
        return {w, Even(static_cast<double>(w) * static_cast<double>(b) / static_cast<double>(a))};
    }
    return picture;
}

// resolution_ becomes the shorter side and the other follows from aspectRatio_, or from the
// picture if none is set: 720 with 16:9 gives 1280x720, with 9:16 it gives 720x1280. Only the
// computed side is made even. A zero side has no usable ratio and could end up as the divisor, so
// it gives a square instead.
Dimensions ScalingFilter::CalculateTarget(const Dimensions& picture) const {
    const uint64_t r = resolution_;
    const auto ratio = [r](uint64_t longer, uint64_t shorter) {
        return Even(static_cast<double>(longer) * static_cast<double>(r) / static_cast<double>(shorter));
    };
    if (aspectRatio_) {
        const uint64_t a = aspectRatio_->width;
        const uint64_t b = aspectRatio_->height;
        if (a == 0 || b == 0) {
            return {r, r};
        }
        return a > b ? Dimensions{ratio(a, b), r} : Dimensions{r, ratio(b, a)};
    }
    const uint64_t w = picture.width;
    const uint64_t h = picture.height;
    if (w == 0 || h == 0) {
        return {r, r};
    }
    return w > h ? Dimensions{ratio(w, h), r} : Dimensions{r, ratio(h, w)};
}

void ScalingFilter::ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() != pipeline::MediaType::kVideo) {
        sink(payload);
        return;
    }
    const auto converted = colorSpaceConversionFilter_->Convert(payload);
    // The dimensions come from the original payload, not from the converted one that is scaled.
    const Dimensions picture = payload->GetPayloadInfo().GetVideoInfo().displayDimensions;
    const Dimensions crop = CalculateCrop(picture);
    const Dimensions target = CalculateTarget(picture);
    TAVRIN_LOG_THROTTLED_SITE(logger_, Info, std::chrono::seconds(2))
        << "[" << *this << "] Scaling original frame [" << picture << "] with crop [" << crop << "] to [" << target
        << "] with aspect ratio [" << PrintedAspectRatio{aspectRatio_} << "] for SSRC ["
        << payload->GetPayloadIdentifier().GetValue() << "]";
    sink(frameScaler_->ScaleFramePayload(converted, crop, target));
}

void ScalingFilter::Print(std::ostream* stream) const {
    *stream << "ScalingFilter[resolution=[" << resolution_ << "],aspectRatio=[" << PrintedAspectRatio{aspectRatio_}
            << "]]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
