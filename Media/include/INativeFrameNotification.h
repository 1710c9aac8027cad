#pragma once

#include "Media/NativeFrameHolder.h"

#include "Pipeline/MediaProtocol.h"
#include "Pipeline/MediaType.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <functional>

namespace tavrin {
namespace media {

// Raised by a render pipeline for each frame of a track before it sends the frame on: the frame may be
// read, replaced or dropped while the notification is being handled.
class INativeFrameNotification {
public:
    virtual ~INativeFrameNotification() = default;

    virtual pipeline::MediaType GetMediaType() const = 0;
    virtual uint64_t GetIdentifier() const = 0;
    // Calls onFrame on the calling thread with the frame, in the desired format when one is given, or
    // calls nothing when the frame cannot be converted.
    virtual void Read(const std::function<void(const NativeFrameHolder&)>& onFrame,
                      const boost::optional<pipeline::MediaProtocol>& desiredFormat) const = 0;
    // Sends the written frame on in place of the incoming one.
    virtual void Write(const NativeFrameHolder& frame) const = 0;
    // The incoming frame is not sent on.
    virtual void Drop() const = 0;
};

}  // namespace media
}  // namespace tavrin
