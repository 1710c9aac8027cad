#pragma once

#include "Common/Memory/IBuffer.h"
#include "Media/Video/IVpxPayloadDescriptor.h"
#include "Pipeline/MediaMarker.h"
#include "Pipeline/MediaProtocol.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace media {
namespace video {

// The codec-specific half of splitting VPx frames into RTP payloads and joining them again: writes,
// measures, strips and reads the payload descriptor. Holds no changing state; one instance is shared
// by every filter of its codec on any thread. Received data is the payload's media data, descriptor
// included. No operation throws on malformed input: the Try operations return false and leave their
// out-parameters unwritten.
class IVideoPayloadFragmentationStrategy {
public:
    virtual ~IVideoPayloadFragmentationStrategy() = default;

    virtual pipeline::MediaProtocol GetMediaProtocol() const = 0;
    // The descriptor for one outgoing fragment; one shared buffer per pair of flags.
    virtual const std::shared_ptr<const memory::IBuffer>& GetPayloadDescriptor(bool beginsFrame,
                                                                               bool endsFrame) const = 0;
    // The length of the descriptor at the start of the data; it may exceed the data.
    virtual bool TryGetPayloadDescriptorSize(const std::shared_ptr<const memory::IBuffer>& data,
                                             size_t* size) const = 0;
    // A view of the codec data after the descriptor.
    virtual bool TryRemovePayloadDescriptor(const std::shared_ptr<const memory::IBuffer>& data,
                                            std::shared_ptr<const memory::IBuffer>* withoutDescriptor) const = 0;
    virtual bool TryParseAndRemovePayloadDescriptor(const std::shared_ptr<const memory::IBuffer>& data,
                                                    std::shared_ptr<const memory::IBuffer>* withoutDescriptor,
                                                    std::shared_ptr<IVpxPayloadDescriptor>* descriptor) const = 0;
    // Whether the payload begins and whether it ends its frame.
    virtual bool TryExtractPayloadDescriptorFirstLastFlags(const std::shared_ptr<const memory::IBuffer>& data,
                                                           pipeline::MediaMarker marker, bool* beginsFrame,
                                                           bool* endsFrame) const = 0;
    virtual bool IsFirstFragmentOfKeyFrame(const std::shared_ptr<const memory::IBuffer>& data) const = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
