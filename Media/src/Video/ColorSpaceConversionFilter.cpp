/*
 * Turns video frames from one pixel format into another with libyuv, plus two hand-written
 * routines for YV12 and V210. ApplyFilter hands a payload to Convert, which returns it untouched
 * if it is not video or already acceptable, and otherwise tries the preferred target and then the
 * others through TryConvertTo. That method picks a routine by input format and wraps the new
 * buffer in a payload with updated dimensions. A routine returns an empty result when it has no
 * route to the target, so the search goes on, while bad sizes and libyuv errors fail a check and
 * end it.
 */
#include "Media/Video/ColorSpaceConversionFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/Checks.h"
#include "Media/Video/YuvFrame.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>
#include <libyuv/convert_from.h>
#include <libyuv/convert_from_argb.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ostream>
#include <sstream>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::MediaProtocol;

// Calls a libyuv function and fails unless it returns 0. The do and while(false) wrapping makes
// the macro a single statement, so it can stand in the if and else chains below. The # operator
// puts the function's name into the message, and the long variable name avoids clashes with names
// used in the arguments.
#define TAVRIN_LIBYUV(routine, ...)                                                                              \
    do {                                                                                                         \
        const int tavrinLibyuvResult_ = libyuv::routine(__VA_ARGS__);                                            \
        TAVRIN_CHECK(                                                                                            \
            tavrinLibyuvResult_ == 0,                                                                            \
            "libyuv::" #routine " failed while converting color spaces. Return value: " << tavrinLibyuvResult_); \
    } while (false)

// Same as TAVRIN_LIBYUV except that the return value is printed in brackets. It serves the routes
// from NV12 and NV21 to ABGR, which make two libyuv calls in a row.
#define TAVRIN_LIBYUV_BRACKETED(routine, ...)                                                     \
    do {                                                                                          \
        const int tavrinLibyuvResult_ = libyuv::routine(__VA_ARGS__);                             \
        TAVRIN_CHECK(tavrinLibyuvResult_ == 0,                                                    \
                     "libyuv::" #routine " failed while converting color spaces. Return value: [" \
                         << tavrinLibyuvResult_ << "]");                                          \
    } while (false)

// Formats that may be named as output. An entry here lets a format pass the constructor check, but
// whether a given input can reach it is settled per frame by the conversion routines. Input
// formats such as kNv21, kYv12 and kV210 are absent because no routine writes them.
const ColorSpaceConversionFilter::ColorSpaces kSupportedOutputs = {
    MediaProtocol::kI420, MediaProtocol::kNv12, MediaProtocol::kUyvy, MediaProtocol::kYuy2,
    MediaProtocol::kBgra, MediaProtocol::kRgba, MediaProtocol::kArgb, MediaProtocol::kAbgr};

// For a list the preferred format is the one the caller wrote first. The fallback for an empty
// list avoids reading a missing element: this runs in the member initializers, before the
// constructor body rejects the empty case.
MediaProtocol FirstOf(std::initializer_list<MediaProtocol> list) {
    return list.size() == 0 ? MediaProtocol::kI420 : *list.begin();
}

// For a set the preferred format is the first in the set's own order, which need not be the order
// the caller had in mind. The empty case is handled as above.
MediaProtocol FirstOf(const ColorSpaceConversionFilter::ColorSpaces& set) {
    return set.empty() ? MediaProtocol::kI420 : *set.begin();
}

// Plane pointers of a planar or two-plane 4:2:0 frame laid out as YuvFrame describes.
struct Planes {
    // Two-plane formats use the first two entries: luma, then the interleaved chroma.
    uint8_t* plane[3];
    // Distance in bytes from one row to the next, as libyuv expects it. For a two-plane frame,
    // entry 1 must therefore cover a full row of interleaved chroma pairs and not half of it.
    int stride[3];
};

// Finds the planes by adding up their sizes, on the assumption that they follow one another
// without gaps. With plane sizes 307200, 76800 and 76800, as for I420 at 640x480, they start at
// offsets 0, 307200 and 384000. The const is cast away so that one struct serves reading and
// writing; callers must write through it only when the frame is a buffer they have just created.
Planes PlanesOf(const uint8_t* frame, const YuvDimensions& layout) {
    Planes planes{};
    auto* start = const_cast<uint8_t*>(frame);
    for (size_t i = 0; i < 3; ++i) {
        planes.plane[i] = start;
        planes.stride[i] = static_cast<int>(layout.planeWidths[i]);
        start += layout.planeSizes[i];
    }
    return planes;
}

// Dimensions are 64-bit here, while libyuv takes widths, heights and strides as int. Values passed
// in have to fit, including products such as four times the width.
int Int(uint64_t value) {
    return static_cast<int>(value);
}

// A frame whose data is shorter than its layout, or whose picture exceeds its storage, would be
// read past its end.
void CheckSource(const std::shared_ptr<const memory::DirectPointer>& source, uint64_t layoutSize,
                 const pipeline::video::Dimensions& picture, const pipeline::video::Dimensions& storage) {
    // The source rows are spaced by the storage size, but as many pixels as the picture has are
    // read from them. A picture larger than the storage would run into the next row or past the
    // last one.
    TAVRIN_CHECK(picture.width <= storage.width && picture.height <= storage.height,
                 "Display dimensions " << picture << " exceed storage dimensions " << storage);
    // A longer payload is accepted and its tail ignored; only a shorter one fails.
    TAVRIN_CHECK(source->GetLength() >= layoutSize,
                 "Video payload of [" << source->GetLength() << "] bytes is shorter than its frame layout of ["
                                      << layoutSize << "] bytes");
}

}  // namespace

// The list is used twice: to fill the set of acceptable formats, which loses the caller's order,
// and to remember its first entry as the preferred one. That is why the preferred format is a
// separate member.
ColorSpaceConversionFilter::ColorSpaceConversionFilter(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<logging::Logger>& logger, std::initializer_list<MediaProtocol> acceptableOutputColorSpaces)
    : bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      acceptableOutputColorSpaces_(acceptableOutputColorSpaces),
      preferredOutputColorSpace_(FirstOf(acceptableOutputColorSpaces)),
      logger_(logger) {
    AssertColorSpaceIsSupported();
}

// Differs from the constructor above in the preferred format alone, which here follows the order
// of the set.
ColorSpaceConversionFilter::ColorSpaceConversionFilter(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<logging::Logger>& logger, const ColorSpaces& acceptableOutputColorSpaces)
    : bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      acceptableOutputColorSpaces_(acceptableOutputColorSpaces),
      preferredOutputColorSpace_(FirstOf(acceptableOutputColorSpaces)),
      logger_(logger) {
    AssertColorSpaceIsSupported();
}

// Both constructors call this last, so a filter that exists has at least one target and knows each
// of them as an output. {kI420, kNv21} is refused, for example, because NV21 can be read but not
// written.
void ColorSpaceConversionFilter::AssertColorSpaceIsSupported() const {
    TAVRIN_CHECK(!acceptableOutputColorSpaces_.empty(), "Need to provide at least one acceptable color space");
    for (const auto colorSpace : acceptableOutputColorSpaces_) {
        TAVRIN_CHECK(kSupportedOutputs.count(colorSpace) != 0,
                     "Output color space [" << colorSpace << "] is not supported for conversion");
    }
}

void ColorSpaceConversionFilter::Print(std::ostream* stream) const {
    *stream << "ColorSpaceConversionFilter[]";
}

// Sends exactly one payload on for each one received, on the calling thread. Payloads other than
// video pass through as well, so the filter can sit in a mixed flow.
void ColorSpaceConversionFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                             const pipeline::SharedPayloadSinkHandler& sink) {
    sink(Convert(payload));
}

// Tries the preferred target first, then the remaining ones in set order. Take a V210 frame with
// NV12 preferred and UYVY also accepted: NV12 has no route and gives an empty result, then UYVY
// succeeds and is returned. If no target works, the check fails with the accepted formats in its
// message.
std::shared_ptr<pipeline::Payload> ColorSpaceConversionFilter::Convert(
    const std::shared_ptr<pipeline::Payload>& payload) const {
    // An accepted format is left alone even when it is not the preferred one, which saves a
    // conversion per frame. With I420 and NV12 accepted, an NV12 frame goes on as the same payload
    // object.
    if (payload->GetMediaType() != pipeline::MediaType::kVideo ||
        acceptableOutputColorSpaces_.count(payload->GetMediaProtocol()) != 0) {
        return payload;
    }
    if (auto result = TryConvertTo(payload, preferredOutputColorSpace_)) {
        return *result;
    }
    for (const auto colorSpace : acceptableOutputColorSpaces_) {
        // The preferred target has already been tried above, and trying it again would give the
        // same empty result.
        if (colorSpace == preferredOutputColorSpace_) {
            continue;
        }
        if (auto result = TryConvertTo(payload, colorSpace)) {
            return *result;
        }
    }
    // The list of names is put together here, on the failing path, so normal frames do not pay for
    // it.
    std::ostringstream names;
    const char* separator = "";
    for (const auto colorSpace : acceptableOutputColorSpaces_) {
        names << separator << colorSpace;
        separator = ", ";
    }
    TAVRIN_CHECK(false, "Unable to convert payload [" << *payload << "]. Acceptable output color spaces ["
                                                      << names.str() << "]");
    return payload;
}

// An empty result means that this input has no route to the target and the caller may try another.
// Damaged input is a different matter: it fails a check inside the routine and the remaining
// targets are not tried.
boost::optional<std::shared_ptr<pipeline::Payload>> ColorSpaceConversionFilter::TryConvertTo(
    const std::shared_ptr<pipeline::Payload>& payload, MediaProtocol target) const {
    if (payload->GetMediaType() != pipeline::MediaType::kVideo || payload->GetMediaProtocol() == target) {
        return payload;
    }
    const auto& data = payload->GetMediaData();
    // The routines below need the frame as one continuous block of memory. The returned pointer
    // object must be kept for the whole conversion, because it may own a copy of the data.
    const auto source = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(data, 0, data->GetSize());
    Dimensions output;
    BufferResult buffer;
    // Selects the routine by input format. Each routine that returns a buffer also fills in the
    // storage dimensions of the result, which are used further down, so a new routine has to do
    // the same.
    switch (payload->GetMediaProtocol()) {
        case MediaProtocol::kI420:
            buffer = TryConvertFromYUV420ProgressivePlanar(source, *payload, target, &output);
            break;
        case MediaProtocol::kNv12:
            buffer = TryConvertFromYUV420ProgressiveBiPlanar(source, *payload, target, &output);
            break;
        case MediaProtocol::kNv21:
            buffer = TryConvertFromYUV420ProgressiveBiPlanarNV21(source, *payload, target, &output);
            break;
        case MediaProtocol::kArgb:
            buffer = TryConvertFromARGBProgressivePacked(source, *payload, target, &output);
            break;
        case MediaProtocol::kUyvy:
        case MediaProtocol::kYuy2:
        case MediaProtocol::kBgra:
        case MediaProtocol::kAbgr:
            buffer = TryConvertFromPacked(source, *payload, target, &output);
            break;
        case MediaProtocol::kYv12:
            // YV12 is brought to I420 and nothing else. For another target the buffer stays empty,
            // which counts as having no route.
            if (target == MediaProtocol::kI420) {
                buffer = SwapYv12Planes(source, *payload, &output);
            }
            break;
        case MediaProtocol::kV210:
            // V210 has a single route, to UYVY, since the unpacking keeps the order of the samples
            // and lowers their depth.
            if (target == MediaProtocol::kUyvy) {
                buffer = UnpackV210(source, *payload, &output);
            }
            break;
        default:
            // An input format without a case is an error and does not lead to the next target,
            // because no target could help. This includes kRgba, which can be written but not
            // read.
            TAVRIN_CHECK(false,
                         "Invalid input color space detected for conversion: [" << payload->GetMediaProtocol() << "]");
    }
    if (!buffer) {
        return boost::none;
    }
    const auto& inputInfo = payload->GetPayloadInfo().GetVideoInfo();
    // The video info is built anew and receives the fields listed here, so a field added to
    // VideoPayloadInfo later is lost in conversion unless it is copied too. The storage dimensions
    // come from the routine, since the rows of the new buffer are usually spaced differently from
    // those of the source.
    pipeline::video::VideoPayloadInfo info;
    info.marker = inputInfo.marker;
    info.displayDimensions = inputInfo.displayDimensions;
    info.sourceDeviceFacingMode = inputInfo.sourceDeviceFacingMode;
    info.frameNumber = inputInfo.frameNumber;
    info.interlacingMode = inputInfo.interlacingMode;
    info.storageDimensions = output;
    // The builder starts from the original payload and replaces the data, the protocol and the
    // video info, so the payload passed in is left as it was.
    pipeline::PayloadBuilder builder(payload);
    builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(*buffer))
        .WithMediaProtocol(target)
        .WithPayloadInfo(pipeline::PayloadInfo(info));
    return builder.BuildPayloadWithMoving();
}

// The requested size is the exact length of the frame. The capacity is left to the factory and may
// be larger, so code must take the length from the size.
std::shared_ptr<memory::Buffer> ColorSpaceConversionFilter::NewBuffer(size_t size) const {
    return bufferFactory_->CreateBuffer(size, bufferFactory_->CalculateBufferCapacity(size));
}

// Reads the source by its storage dimensions and writes a frame of the display dimensions. With
// 1920x1088 stored and 1920x1080 displayed, the planes are located with 1088 rows in mind, but
// 1080 are converted and the 8 padding rows are dropped.
ColorSpaceConversionFilter::BufferResult ColorSpaceConversionFilter::TryConvertFromYUV420ProgressivePlanar(
    const Source& source, const pipeline::Payload& payload, MediaProtocol target, Dimensions* output) const {
    const auto& info = payload.GetPayloadInfo().GetVideoInfo();
    const Dimensions picture = info.displayDimensions;
    const auto layout = YuvFrame::CalculateYuv420PlaneDimensions(MediaProtocol::kI420, info.storageDimensions.width,
                                                                 info.storageDimensions.height);
    // Sorts out the target before looking at the data, so a target without a route gives an empty
    // result even for a short payload. The targets that break out of the switch share the size
    // check and the plane set-up below.
    switch (target) {
        case MediaProtocol::kUyvy:
            return ConvertFromYUV420ProgressivePlanarToYUV422ProgressivePacked(source, layout, picture, output);
        case MediaProtocol::kRgba:
            return ConvertFromYUV420ProgressivePlanarToRGBAProgressivePacked(source, layout, picture, output);
        case MediaProtocol::kNv12:
        case MediaProtocol::kBgra:
        case MediaProtocol::kArgb:
        case MediaProtocol::kAbgr:
            break;
        default:
            return boost::none;
    }
    CheckSource(source, layout.totalSize, picture, info.storageDimensions);
    const Planes in = PlanesOf(source->GetPointer(), layout);
    const int w = Int(picture.width);
    const int h = Int(picture.height);
    *output = picture;
    if (target == MediaProtocol::kNv12) {
        // The target layout uses the picture size, not the storage size, so the new frame has no
        // padding beyond what the format itself needs.
        const auto outLayout =
            YuvFrame::CalculateYuv420PlaneDimensions(MediaProtocol::kNv12, picture.width, picture.height);
        auto buffer = NewBuffer(static_cast<size_t>(outLayout.totalSize));
        const Planes out = PlanesOf(buffer->GetDirectPointer()->GetPointer(), outLayout);
        TAVRIN_LIBYUV(I420ToNV12, in.plane[0], in.stride[0], in.plane[1], in.stride[1], in.plane[2], in.stride[2],
                      out.plane[0], out.stride[0], out.plane[1], out.stride[1], w, h);
        return buffer;
    }
    // The three remaining targets take four bytes per pixel, so 640x480 needs 1228800 bytes with
    // rows of 2560 bytes.
    auto buffer = NewBuffer(static_cast<size_t>(4 * picture.width * picture.height));
    uint8_t* out = buffer->GetDirectPointer()->GetPointer();
    if (target == MediaProtocol::kBgra) {
        TAVRIN_LIBYUV(I420ToBGRA, in.plane[0], in.stride[0], in.plane[1], in.stride[1], in.plane[2], in.stride[2], out,
                      4 * w, w, h);
    } else if (target == MediaProtocol::kArgb) {
        TAVRIN_LIBYUV(I420ToARGB, in.plane[0], in.stride[0], in.plane[1], in.stride[1], in.plane[2], in.stride[2], out,
                      4 * w, w, h);
    } else {
        // ABGR is what is left at this point, because the switch above let through no further
        // target. A new four-byte target needs its own branch, or it would be written as ABGR.
        TAVRIN_LIBYUV(I420ToABGR, in.plane[0], in.stride[0], in.plane[1], in.stride[1], in.plane[2], in.stride[2], out,
                      4 * w, w, h);
    }
    return buffer;
}

// Takes a layout instead of a payload so that it can also convert the temporary I420 frame made on
// the way from NV12 to UYVY. UYVY stores two bytes per pixel: a row of 640 pixels takes 1280
// bytes, and 480 rows take 614400.
std::shared_ptr<memory::Buffer> ColorSpaceConversionFilter::ConvertFromYUV420ProgressivePlanarToYUV422ProgressivePacked(
    const Source& source, const YuvDimensions& layout, const Dimensions& picture, Dimensions* output) const {
    TAVRIN_CHECK(source->GetLength() >= layout.totalSize,
                 "Video payload of [" << source->GetLength() << "] bytes is shorter than its frame layout of ["
                                      << layout.totalSize << "] bytes");
    // No storage dimensions are passed in, so the luma plane of the layout stands in for them.
    TAVRIN_CHECK(picture.width <= layout.planeWidths[0] && picture.height <= layout.planeHeights[0],
                 "Display dimensions " << picture << " exceed the frame layout");
    const Planes in = PlanesOf(source->GetPointer(), layout);
    auto buffer = NewBuffer(static_cast<size_t>(2 * picture.width * picture.height));
    TAVRIN_LIBYUV(I420ToUYVY, in.plane[0], in.stride[0], in.plane[1], in.stride[1], in.plane[2], in.stride[2],
                  buffer->GetDirectPointer()->GetPointer(), Int(2 * picture.width), Int(picture.width),
                  Int(picture.height));
    *output = picture;
    return buffer;
}

std::shared_ptr<memory::Buffer> ColorSpaceConversionFilter::ConvertFromYUV420ProgressivePlanarToRGBAProgressivePacked(
    const Source&, const YuvDimensions&, const Dimensions&, Dimensions*) const {
    TAVRIN_CHECK(false, "Converting from YUV420 Progressive to RGBA Progressive is currently not supported");
    return nullptr;
}

// NV12 has direct libyuv routes to I420 and ARGB. The other targets go through one of these two as
// a temporary frame, which costs a second pass over the picture and a second buffer.
ColorSpaceConversionFilter::BufferResult ColorSpaceConversionFilter::TryConvertFromYUV420ProgressiveBiPlanar(
    const Source& source, const pipeline::Payload& payload, MediaProtocol target, Dimensions* output) const {
    const auto& info = payload.GetPayloadInfo().GetVideoInfo();
    const Dimensions picture = info.displayDimensions;
    const auto layout = YuvFrame::CalculateYuv420PlaneDimensions(MediaProtocol::kNv12, info.storageDimensions.width,
                                                                 info.storageDimensions.height);
    switch (target) {
        case MediaProtocol::kI420:
            return ConvertFromYUV420ProgressiveBiPlanarToYUV420ProgressivePlanar(source, layout, picture, output);
        case MediaProtocol::kArgb:
            return ConvertFromYUV420ProgressiveBiPlanarToARGBProgressivePacked(source, layout, picture, output);
        case MediaProtocol::kUyvy: {
            const auto temporary =
                ConvertFromYUV420ProgressiveBiPlanarToYUV420ProgressivePlanar(source, layout, picture, output);
            // The temporary frame was written at picture size, so its layout must be computed from
            // the picture. Using the layout of the source here would place the chroma planes
            // wrongly when the source has padding.
            const auto i420 =
                YuvFrame::CalculateYuv420PlaneDimensions(MediaProtocol::kI420, picture.width, picture.height);
            // The temporary buffer is a local variable and outlives this call, so its direct
            // pointer can serve as a source. The output dimensions are written a second time with
            // the same value.
            return ConvertFromYUV420ProgressivePlanarToYUV422ProgressivePacked(temporary->GetDirectPointer(), i420,
                                                                               picture, output);
        }
        case MediaProtocol::kBgra: {
            // The warning is throttled with a period of five seconds because this code runs for
            // each frame and would otherwise flood the log.
            TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(5))
                << "Color space conversion from NV12 to BGRA is not very efficient. Consider alternatives.";
            const auto temporary =
                ConvertFromYUV420ProgressiveBiPlanarToARGBProgressivePacked(source, layout, picture, output);
            return ConvertFromARGBProgressivePackedToBGRAProgressivePacked(temporary->GetDirectPointer(), picture,
                                                                           output);
        }
        case MediaProtocol::kAbgr: {
            // This route calls libyuv directly and not through the helper methods, so it has to do
            // the size check itself before the planes are used.
            CheckSource(source, layout.totalSize, picture, info.storageDimensions);
            const Planes in = PlanesOf(source->GetPointer(), layout);
            const auto i420 =
                YuvFrame::CalculateYuv420PlaneDimensions(MediaProtocol::kI420, picture.width, picture.height);
            const auto temporary = NewBuffer(static_cast<size_t>(i420.totalSize));
            // The middle frame is described once and used twice: as the destination of the first
            // call and as the source of the second. Its strides must match in both, which sharing
            // the struct guarantees.
            const Planes mid = PlanesOf(temporary->GetDirectPointer()->GetPointer(), i420);
            TAVRIN_LIBYUV_BRACKETED(NV12ToI420, in.plane[0], in.stride[0], in.plane[1], in.stride[1], mid.plane[0],
                                    mid.stride[0], mid.plane[1], mid.stride[1], mid.plane[2], mid.stride[2],
                                    Int(picture.width), Int(picture.height));
            auto buffer = NewBuffer(static_cast<size_t>(4 * picture.width * picture.height));
            TAVRIN_LIBYUV_BRACKETED(I420ToABGR, mid.plane[0], mid.stride[0], mid.plane[1], mid.stride[1], mid.plane[2],
                                    mid.stride[2], buffer->GetDirectPointer()->GetPointer(), Int(4 * picture.width),
                                    Int(picture.width), Int(picture.height));
            *output = picture;
            return buffer;
        }
        default:
            return boost::none;
    }
}

std::shared_ptr<memory::Buffer>
ColorSpaceConversionFilter::ConvertFromYUV420ProgressiveBiPlanarToYUV420ProgressivePlanar(const Source& source,
                                                                                          const YuvDimensions& layout,
                                                                                          const Dimensions& picture,
                                                                                          Dimensions* output) const {
    // The helper knows the source by its layout alone, so the width and height of the luma plane
    // are taken as the storage dimensions.
    CheckSource(source, layout.totalSize, picture, {layout.planeWidths[0], layout.planeHeights[0]});
    const Planes in = PlanesOf(source->GetPointer(), layout);
    // The new frame is sized to the picture, which trims padding at the right and bottom edges. A
    // stored width of 704 with a picture width of 640 gives output luma rows of 640 bytes.
    const auto i420 = YuvFrame::CalculateYuv420PlaneDimensions(MediaProtocol::kI420, picture.width, picture.height);
    auto buffer = NewBuffer(static_cast<size_t>(i420.totalSize));
    const Planes out = PlanesOf(buffer->GetDirectPointer()->GetPointer(), i420);
    TAVRIN_LIBYUV(NV12ToI420, in.plane[0], in.stride[0], in.plane[1], in.stride[1], out.plane[0], out.stride[0],
                  out.plane[1], out.stride[1], out.plane[2], out.stride[2], Int(picture.width), Int(picture.height));
    *output = picture;
    return buffer;
}

// Serves as the direct route to ARGB and as the first half of the route to BGRA. The result has no
// padding, with rows of four times the picture width, and the second half depends on that.
std::shared_ptr<memory::Buffer> ColorSpaceConversionFilter::ConvertFromYUV420ProgressiveBiPlanarToARGBProgressivePacked(
    const Source& source, const YuvDimensions& layout, const Dimensions& picture, Dimensions* output) const {
    CheckSource(source, layout.totalSize, picture, {layout.planeWidths[0], layout.planeHeights[0]});
    const Planes in = PlanesOf(source->GetPointer(), layout);
    auto buffer = NewBuffer(static_cast<size_t>(4 * picture.width * picture.height));
    TAVRIN_LIBYUV(NV12ToARGB, in.plane[0], in.stride[0], in.plane[1], in.stride[1],
                  buffer->GetDirectPointer()->GetPointer(), Int(4 * picture.width), Int(picture.width),
                  Int(picture.height));
    *output = picture;
    return buffer;
}

ColorSpaceConversionFilter::BufferResult ColorSpaceConversionFilter::TryConvertFromYUV420ProgressiveBiPlanarNV21(
    const Source& source, const pipeline::Payload& payload, MediaProtocol target, Dimensions* output) const {
    // The target is tested first, so a format without a route leads to the next target and not to
    // a failed size check.
    if (target != MediaProtocol::kI420 && target != MediaProtocol::kArgb && target != MediaProtocol::kAbgr) {
        return boost::none;
    }
    const auto& info = payload.GetPayloadInfo().GetVideoInfo();
    const Dimensions picture = info.displayDimensions;
    const auto layout = YuvFrame::CalculateYuv420PlaneDimensions(MediaProtocol::kNv21, info.storageDimensions.width,
                                                                 info.storageDimensions.height);
    CheckSource(source, layout.totalSize, picture, info.storageDimensions);
    const Planes in = PlanesOf(source->GetPointer(), layout);
    const int w = Int(picture.width);
    const int h = Int(picture.height);
    *output = picture;
    // ARGB has a direct libyuv call. It is handled first, so the I420 buffer below is not
    // allocated for nothing.
    if (target == MediaProtocol::kArgb) {
        auto buffer = NewBuffer(static_cast<size_t>(4 * picture.width * picture.height));
        TAVRIN_LIBYUV(NV21ToARGB, in.plane[0], in.stride[0], in.plane[1], in.stride[1],
                      buffer->GetDirectPointer()->GetPointer(), 4 * w, w, h);
        return buffer;
    }
    const auto i420 = YuvFrame::CalculateYuv420PlaneDimensions(MediaProtocol::kI420, picture.width, picture.height);
    // One buffer with two roles: for an I420 target it is the result, and for ABGR it is the
    // middle frame that is released when the method returns.
    auto i420Buffer = NewBuffer(static_cast<size_t>(i420.totalSize));
    const Planes mid = PlanesOf(i420Buffer->GetDirectPointer()->GetPointer(), i420);
    if (target == MediaProtocol::kI420) {
        TAVRIN_LIBYUV(NV21ToI420, in.plane[0], in.stride[0], in.plane[1], in.stride[1], mid.plane[0], mid.stride[0],
                      mid.plane[1], mid.stride[1], mid.plane[2], mid.stride[2], w, h);
        return i420Buffer;
    }
    TAVRIN_LIBYUV_BRACKETED(NV21ToI420, in.plane[0], in.stride[0], in.plane[1], in.stride[1], mid.plane[0],
                            mid.stride[0], mid.plane[1], mid.stride[1], mid.plane[2], mid.stride[2], w, h);
    auto buffer = NewBuffer(static_cast<size_t>(4 * picture.width * picture.height));
    TAVRIN_LIBYUV_BRACKETED(I420ToABGR, mid.plane[0], mid.stride[0], mid.plane[1], mid.stride[1], mid.plane[2],
                            mid.stride[2], buffer->GetDirectPointer()->GetPointer(), 4 * w, w, h);
    return buffer;
}

// Handles the formats that keep all samples of a pixel row in one plane. The pairs it can convert
// are listed up front, and the code below relies on that list when it treats the last branch of a
// chain as the one format left over.
ColorSpaceConversionFilter::BufferResult ColorSpaceConversionFilter::TryConvertFromPacked(
    const Source& source, const pipeline::Payload& payload, MediaProtocol target, Dimensions* output) const {
    const MediaProtocol input = payload.GetMediaProtocol();
    const bool twoByte = input == MediaProtocol::kUyvy || input == MediaProtocol::kYuy2;
    // The full table of routes. A new pair needs an entry here and a matching branch below; with
    // the entry alone it would fall into the branch of another format.
    const bool known =
        (input == MediaProtocol::kUyvy && (target == MediaProtocol::kI420 || target == MediaProtocol::kArgb)) ||
        (input == MediaProtocol::kYuy2 && target == MediaProtocol::kI420) ||
        ((input == MediaProtocol::kBgra || input == MediaProtocol::kAbgr) &&
         (target == MediaProtocol::kI420 || target == MediaProtocol::kNv12));
    if (!known) {
        return boost::none;
    }
    const auto& info = payload.GetPayloadInfo().GetVideoInfo();
    const Dimensions picture = info.displayDimensions;
    const int w = Int(picture.width);
    const int h = Int(picture.height);
    // Two-byte formats are stored at the storage width, four-byte ones at the display width.
    const uint64_t stride = twoByte ? 2 * info.storageDimensions.width : 4 * picture.width;
    // The size check follows the stride rule above. For UYVY stored at 1924x1080, a row takes 3848
    // bytes and the payload must hold 4155840. For the four-byte formats the picture is passed as
    // the storage too, because their rows are taken to have no padding.
    CheckSource(source, stride * (twoByte ? info.storageDimensions.height : picture.height), picture,
                twoByte ? info.storageDimensions : picture);
    const uint8_t* in = source->GetPointer();
    const int inStride = Int(stride);
    *output = picture;
    // UYVY is the sole input that reaches this point with an ARGB target, since the table allows
    // no other, so the input need not be tested again.
    if (target == MediaProtocol::kArgb) {
        auto buffer = NewBuffer(static_cast<size_t>(4 * picture.width * picture.height));
        TAVRIN_LIBYUV(UYVYToARGB, in, inStride, buffer->GetDirectPointer()->GetPointer(), 4 * w, w, h);
        return buffer;
    }
    // The four inputs share the output layout and differ in the libyuv call alone.
    if (target == MediaProtocol::kI420) {
        const auto i420 = YuvFrame::CalculateYuv420PlaneDimensions(MediaProtocol::kI420, picture.width, picture.height);
        auto buffer = NewBuffer(static_cast<size_t>(i420.totalSize));
        const Planes out = PlanesOf(buffer->GetDirectPointer()->GetPointer(), i420);
        if (input == MediaProtocol::kUyvy) {
            TAVRIN_LIBYUV(UYVYToI420, in, inStride, out.plane[0], out.stride[0], out.plane[1], out.stride[1],
                          out.plane[2], out.stride[2], w, h);
        } else if (input == MediaProtocol::kYuy2) {
            TAVRIN_LIBYUV(YUY2ToI420, in, inStride, out.plane[0], out.stride[0], out.plane[1], out.stride[1],
                          out.plane[2], out.stride[2], w, h);
        } else if (input == MediaProtocol::kBgra) {
            TAVRIN_LIBYUV(BGRAToI420, in, inStride, out.plane[0], out.stride[0], out.plane[1], out.stride[1],
                          out.plane[2], out.stride[2], w, h);
        } else {
            // The input is ABGR here, as the table admits four input formats and the other three
            // are handled above.
            TAVRIN_LIBYUV(ABGRToI420, in, inStride, out.plane[0], out.stride[0], out.plane[1], out.stride[1],
                          out.plane[2], out.stride[2], w, h);
        }
        return buffer;
    }
    // BGRA or ABGR to NV12 through a temporary ARGB frame.
    const auto temporary = NewBuffer(static_cast<size_t>(4 * picture.width * picture.height));
    // This raw pointer is valid as long as the temporary buffer exists, so the buffer must stay in
    // scope until the last libyuv call below.
    uint8_t* argb = temporary->GetDirectPointer()->GetPointer();
    if (input == MediaProtocol::kBgra) {
        TAVRIN_LIBYUV(BGRAToARGB, in, inStride, argb, 4 * w, w, h);
    } else {
        TAVRIN_LIBYUV(ABGRToARGB, in, inStride, argb, 4 * w, w, h);
    }
    // The layout fits the picture, so the luma rows are as wide as the picture and the chroma
    // plane follows directly after them.
    const auto nv12 = YuvFrame::CalculateYuv420PlaneDimensions(MediaProtocol::kNv12, picture.width, picture.height);
    auto buffer = NewBuffer(static_cast<size_t>(nv12.totalSize));
    const Planes out = PlanesOf(buffer->GetDirectPointer()->GetPointer(), nv12);
    TAVRIN_LIBYUV(ARGBToNV12, argb, 4 * w, out.plane[0], out.stride[0], out.plane[1], out.stride[1], w, h);
    return buffer;
}

// ARGB can reach six targets, each in a single libyuv call. The rows are read at four times the
// display width; the storage dimensions are not used, so an ARGB frame must arrive without
// padding.
ColorSpaceConversionFilter::BufferResult ColorSpaceConversionFilter::TryConvertFromARGBProgressivePacked(
    const Source& source, const pipeline::Payload& payload, MediaProtocol target, Dimensions* output) const {
    const auto& info = payload.GetPayloadInfo().GetVideoInfo();
    const Dimensions picture = info.displayDimensions;
    const int w = Int(picture.width);
    const int h = Int(picture.height);
    switch (target) {
        case MediaProtocol::kI420:
        case MediaProtocol::kNv12:
        case MediaProtocol::kUyvy:
        case MediaProtocol::kRgba:
        case MediaProtocol::kAbgr:
            break;
        case MediaProtocol::kBgra:
            // BGRA has its own method because the route from NV12 to BGRA ends with the same step.
            // That method checks the size itself, so returning before the check below is fine.
            return ConvertFromARGBProgressivePackedToBGRAProgressivePacked(source, picture, output);
        default:
            return boost::none;
    }
    // The picture is given as storage too, which leaves the length as the part of the check that
    // can fail: 640x480 needs at least 1228800 bytes.
    CheckSource(source, 4 * picture.width * picture.height, picture, picture);
    const uint8_t* in = source->GetPointer();
    *output = picture;
    if (target == MediaProtocol::kI420 || target == MediaProtocol::kNv12) {
        // The target is passed into the layout calculation, so one allocation serves both formats.
        // They differ in the chroma: two separate planes for I420, one interleaved plane for NV12.
        const auto layout = YuvFrame::CalculateYuv420PlaneDimensions(target, picture.width, picture.height);
        auto buffer = NewBuffer(static_cast<size_t>(layout.totalSize));
        const Planes out = PlanesOf(buffer->GetDirectPointer()->GetPointer(), layout);
        if (target == MediaProtocol::kI420) {
            TAVRIN_LIBYUV(ARGBToI420, in, 4 * w, out.plane[0], out.stride[0], out.plane[1], out.stride[1], out.plane[2],
                          out.stride[2], w, h);
        } else {
            TAVRIN_LIBYUV(ARGBToNV12, in, 4 * w, out.plane[0], out.stride[0], out.plane[1], out.stride[1], w, h);
        }
        return buffer;
    }
    if (target == MediaProtocol::kUyvy) {
        auto buffer = NewBuffer(static_cast<size_t>(2 * picture.width * picture.height));
        TAVRIN_LIBYUV(ARGBToUYVY, in, 4 * w, buffer->GetDirectPointer()->GetPointer(), 2 * w, w, h);
        return buffer;
    }
    auto buffer = NewBuffer(static_cast<size_t>(4 * picture.width * picture.height));
    if (target == MediaProtocol::kRgba) {
        TAVRIN_LIBYUV(ARGBToRGBA, in, 4 * w, buffer->GetDirectPointer()->GetPointer(), 4 * w, w, h);
    } else {
        // The switch has let through RGBA and ABGR as the remaining four-byte targets, so this
        // branch is ABGR.
        TAVRIN_LIBYUV(ARGBToABGR, in, 4 * w, buffer->GetDirectPointer()->GetPointer(), 4 * w, w, h);
    }
    return buffer;
}

// Expects tightly packed ARGB rows, both from an ARGB payload and from the temporary frame of the
// NV12 route. The output keeps the same size and row length, as just the order of the bytes in a
// pixel changes.
std::shared_ptr<memory::Buffer> ColorSpaceConversionFilter::ConvertFromARGBProgressivePackedToBGRAProgressivePacked(
    const Source& source, const Dimensions& picture, Dimensions* output) const {
    CheckSource(source, 4 * picture.width * picture.height, picture, picture);
    const int w = Int(picture.width);
    auto buffer = NewBuffer(static_cast<size_t>(4 * picture.width * picture.height));
    TAVRIN_LIBYUV(ARGBToBGRA, source->GetPointer(), 4 * w, buffer->GetDirectPointer()->GetPointer(), 4 * w, w,
                  Int(picture.height));
    *output = picture;
    return buffer;
}

// YV12 and I420 differ in the order of the chroma planes alone: YV12 stores V before U. The
// routine copies the luma and swaps the other two, with no libyuv call. With 8 luma and 2 chroma
// bytes per plane, output bytes 8 and 9 come from input bytes 10 and 11, and output bytes 10 and
// 11 from input bytes 8 and 9.
std::shared_ptr<memory::Buffer> ColorSpaceConversionFilter::SwapYv12Planes(const Source& source,
                                                                           const pipeline::Payload& payload,
                                                                           Dimensions* output) const {
    const auto& info = payload.GetPayloadInfo().GetVideoInfo();
    const auto layout = YuvFrame::CalculateYuv420PlaneDimensions(MediaProtocol::kYv12, info.storageDimensions.width,
                                                                 info.storageDimensions.height);
    const auto lumaSize = static_cast<size_t>(layout.planeSizes[0]);
    // The size of plane 1 is used for both chroma planes, which holds for 4:2:0, where U and V
    // have equal dimensions.
    const auto chromaSize = static_cast<size_t>(layout.planeSizes[1]);
    // Covers the source side of the three copies below in one go. The checks between the copies
    // guard the destination.
    memory::BufferUtilities::AssertBufferOffset(source->GetLength(), 0, lumaSize + 2 * chromaSize);
    auto buffer = NewBuffer(lumaSize + 2 * chromaSize);
    uint8_t* out = buffer->GetDirectPointer()->GetPointer();
    const uint8_t* in = source->GetPointer();
    const size_t size = buffer->GetSize();
    memory::BufferUtilities::AssertBufferOffset(size, 0, lumaSize);
    std::memcpy(out, in, lumaSize);
    memory::BufferUtilities::AssertBufferOffset(size, lumaSize, chromaSize);
    // The source offset skips the luma and the first chroma plane, so this takes the second plane
    // and puts it first.
    std::memcpy(out + lumaSize, in + lumaSize + chromaSize, chromaSize);
    memory::BufferUtilities::AssertBufferOffset(size, lumaSize + chromaSize, chromaSize);
    std::memcpy(out + lumaSize + chromaSize, in + lumaSize, chromaSize);
    *output = info.displayDimensions;
    return buffer;
}

// Turns 10-bit V210 into 8-bit UYVY. V210 packs three samples into a 32-bit word in the order Cb,
// Y, Cr, Y, which is the byte order of UYVY, so the samples can be written one after another
// without sorting.
std::shared_ptr<memory::Buffer> ColorSpaceConversionFilter::UnpackV210(const Source& source,
                                                                       const pipeline::Payload& payload,
                                                                       Dimensions* output) const {
    const auto& info = payload.GetPayloadInfo().GetVideoInfo();
    const uint64_t width = info.displayDimensions.width;
    const uint64_t height = info.displayDimensions.height;
    // Rounds the output row up to whole groups of six bytes, or three pixels. A width of 1920
    // gives 640 groups and rows of 3840 bytes, with nothing added. A width of 1280 gives 427
    // groups and rows of 2562 bytes, two more than the picture needs.
    const uint64_t groups = (2 * width + 5) / 6;
    const uint64_t rowBytes = 6 * groups;
    // Words in a source row, from the storage width: six pixels take four words, rounded up. A
    // width of 1920 gives 1280 words, or 5120 bytes. If rows are padded, the storage width must
    // include the padding, because the start of each row is computed from this number: 1296 gives
    // 864 words, or 3456 bytes.
    const uint64_t words = (4 * info.storageDimensions.width + 5) / 6;
    auto buffer = NewBuffer(static_cast<size_t>(rowBytes * height));
    *output = {3 * groups, height};
    // There is nothing to read in these cases, so the method returns before the source is checked
    // or touched.
    if (height == 0 || words == 0) {
        return buffer;
    }
    // Checks the whole source once, so the loops need no test on the reading side. At 1920x1080
    // this asks for 5529600 bytes.
    memory::BufferUtilities::AssertBufferOffset(source->GetLength(), 0, static_cast<size_t>(4 * words * height));
    const uint8_t* in = source->GetPointer();
    uint8_t* out = buffer->GetDirectPointer()->GetPointer();
    // Units of four words give twelve bytes; the last unit of a row is cut at the end of the source
    // row and at the end of the output row, so neither is passed.
    for (uint64_t row = 0; row < height; ++row) {
        // Source and output rows are spaced by their own lengths, 5120 and 3840 bytes at a width
        // of 1920, so both starts are computed from the row number.
        const uint8_t* sourceRow = in + 4 * words * row;
        uint8_t* outputRow = out + rowBytes * row;
        for (uint64_t word = 0; word < words; ++word) {
            const uint8_t* bytes = sourceRow + 4 * word;
            // Puts the word together byte by byte, lowest first, which gives the same value on any
            // processor and needs no aligned address. The casts come before the shifts so that the
            // top byte is not shifted into the sign of an int.
            const uint32_t value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                   static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
            for (uint64_t component = 0; component < 3; ++component) {
                // Position of the sample in the output row: word 2, component 1 goes to byte 7.
                const uint64_t column = 3 * word + component;
                // Source rows can hold more samples than the output row. With 864 words and an
                // output row of 2562 bytes, word 853 ends at byte 2561 and word 854 would start at
                // 2562, so it is dropped. The break leaves the inner loop, and the words that
                // follow stop here in the same way.
                if (column >= rowBytes) {
                    break;
                }
                // Component 0 sits in the lowest ten bits, 1 in the next ten and 2 above them. The
                // mask removes the neighbours and the two unused top bits.
                const uint32_t c = (value >> (10 * component)) & 0x3FF;
                // Goes from 10 to 8 bits with rounding: adding 2 before dropping two bits rounds
                // to the nearest value. 64 becomes 16 and 940 becomes 235. Values from 1022 up
                // would round to 256, which does not fit in a byte and would wrap to 0, so the
                // result is capped at 255.
                outputRow[column] = static_cast<uint8_t>(std::min<uint32_t>((c + 2) >> 2, 255));
            }
        }
    }
    return buffer;
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
