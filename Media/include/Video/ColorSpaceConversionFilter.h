/*
 * Converts raw video frames between pixel formats so that the next stage gets one it can read. The
 * conversion works in layers: the public methods take a payload and a target, a method for each
 * family of source formats looks for a route to that target, and the innermost methods write the
 * pixels into a new buffer. An empty optional travels back up when there is no route, and the
 * dimensions of the new picture come back through an output pointer beside the buffer. Several
 * conversions can run at once, as the methods share only const members.
 */
#pragma once

#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/Video/Dimensions.h"

#include <boost/optional.hpp>

#include <initializer_list>
#include <memory>
#include <unordered_set>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class Buffer;
class BufferFactory;
class DirectPointer;
}  // namespace memory
namespace pipeline {
class Payload;
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace video {

// Used below only by reference, so the declaration is enough here.
struct YuvDimensions;

// Makes sure raw video leaving it is in one of the acceptable pixel formats: payloads already in one
// (and non-video payloads) pass as the same object, others are converted, the preferred format
// first. Immutable after construction; usable from several threads at once.
class ColorSpaceConversionFilter final : public pipeline::ISharedPayloadFilter {
public:
    using ColorSpaces = std::unordered_set<pipeline::MediaProtocol>;

    // The list's first element is the preferred output.
    ColorSpaceConversionFilter(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                               const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                               const std::shared_ptr<logging::Logger>& logger,
                               std::initializer_list<pipeline::MediaProtocol> acceptableOutputColorSpaces);
    // The set's first element in iteration order is the preferred output.
    ColorSpaceConversionFilter(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                               const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                               const std::shared_ptr<logging::Logger>& logger,
                               const ColorSpaces& acceptableOutputColorSpaces);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;

    // The target is not a parameter: it comes from the filter's own acceptable formats. The result
    // has no empty optional to tell of a missing route, so use TryConvertTo when that case must be
    // handled.
    std::shared_ptr<pipeline::Payload> Convert(const std::shared_ptr<pipeline::Payload>& payload) const;
    // Nothing when no route leads from the payload's format to the target.
    boost::optional<std::shared_ptr<pipeline::Payload>> TryConvertTo(const std::shared_ptr<pipeline::Payload>& payload,
                                                                     pipeline::MediaProtocol target) const;

private:
    using Source = std::shared_ptr<const memory::DirectPointer>;
    using BufferResult = boost::optional<std::shared_ptr<memory::Buffer>>;
    using Dimensions = pipeline::video::Dimensions;

    void AssertColorSpaceIsSupported() const;

    // The converted picture can have another layout than the source, so the caller must describe
    // the new buffer with *output and not with the payload's dimensions. Without padding, a 4x2
    // picture takes 8 + 2 + 2 = 12 bytes in I420, 16 in packed 4:2:2 and 32 in RGBA.
    BufferResult TryConvertFromYUV420ProgressivePlanar(const Source& source, const pipeline::Payload& payload,
                                                       pipeline::MediaProtocol target, Dimensions* output) const;
    BufferResult TryConvertFromYUV420ProgressiveBiPlanar(const Source& source, const pipeline::Payload& payload,
                                                         pipeline::MediaProtocol target, Dimensions* output) const;
    // NV21 stores V before U in its interleaved chroma plane, the reverse of NV12. Reading one as
    // the other keeps the brightness right but swaps the two colour differences.
    BufferResult TryConvertFromYUV420ProgressiveBiPlanarNV21(const Source& source, const pipeline::Payload& payload,
                                                             pipeline::MediaProtocol target, Dimensions* output) const;
    BufferResult TryConvertFromPacked(const Source& source, const pipeline::Payload& payload,
                                      pipeline::MediaProtocol target, Dimensions* output) const;
    BufferResult TryConvertFromARGBProgressivePacked(const Source& source, const pipeline::Payload& payload,
                                                     pipeline::MediaProtocol target, Dimensions* output) const;

    // From here on the route is already chosen, so the result is a plain pointer and not an
    // optional. 4:2:2 has twice as many chroma rows as 4:2:0, so each source chroma row has to
    // serve two picture rows.
    std::shared_ptr<memory::Buffer> ConvertFromYUV420ProgressivePlanarToYUV422ProgressivePacked(
        const Source& source, const YuvDimensions& layout, const Dimensions& picture, Dimensions* output) const;
    std::shared_ptr<memory::Buffer> ConvertFromYUV420ProgressivePlanarToRGBAProgressivePacked(
        const Source& source, const YuvDimensions& layout, const Dimensions& picture, Dimensions* output) const;
    // Both formats need the same number of bytes and have the same luma; only the chroma is
    // rearranged, from U0 V0 U1 V1 to U0 U1 followed by V0 V1.
    std::shared_ptr<memory::Buffer> ConvertFromYUV420ProgressiveBiPlanarToYUV420ProgressivePlanar(
        const Source& source, const YuvDimensions& layout, const Dimensions& picture, Dimensions* output) const;
    std::shared_ptr<memory::Buffer> ConvertFromYUV420ProgressiveBiPlanarToARGBProgressivePacked(
        const Source& source, const YuvDimensions& layout, const Dimensions& picture, Dimensions* output) const;
    // Going from A R G B to B G R A reverses the four bytes of each pixel. Packed pixels lie in a
    // single plane, so no plane layout is passed.
    std::shared_ptr<memory::Buffer> ConvertFromARGBProgressivePackedToBGRAProgressivePacked(const Source& source,
                                                                                            const Dimensions& picture,
                                                                                            Dimensions* output) const;
    // YV12 and I420 differ only in which chroma plane comes first. In an unpadded 4x2 picture,
    // bytes 8 to 9 and bytes 10 to 11 change places.
    std::shared_ptr<memory::Buffer> SwapYv12Planes(const Source& source, const pipeline::Payload& payload,
                                                   Dimensions* output) const;
    // v210 packs 10-bit 4:2:2 samples three to a 32-bit word, so 6 pixels, which are 12 samples,
    // fill four words or 16 bytes. A pixel therefore cannot be addressed on its own without
    // working out its group.
    std::shared_ptr<memory::Buffer> UnpackV210(const Source& source, const pipeline::Payload& payload,
                                               Dimensions* output) const;

    std::shared_ptr<memory::Buffer> NewBuffer(size_t size) const;

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const ColorSpaces acceptableOutputColorSpaces_;
    // Kept apart from the set because an unordered set forgets the order of the list it was filled
    // from. Since it is the first element, both constructors need at least one format.
    const pipeline::MediaProtocol preferredOutputColorSpace_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
