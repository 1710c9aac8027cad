#pragma once

#include "Media/INativeFrameNotification.h"

#include <cstdint>
#include <functional>

namespace tavrin {
namespace media {

// The notification of one payload, made on the stack of the stage that raises it: Read, Write and Drop
// only call the stage's request functions.
class NativeFrameNotification final : public INativeFrameNotification {
public:
    using ReadCallback = std::function<void(const NativeFrameHolder&)>;
    using ReadRequest = std::function<void(const ReadCallback&, const boost::optional<pipeline::MediaProtocol>&)>;
    using WriteRequest = std::function<void(const NativeFrameHolder&)>;
    using DropRequest = std::function<void()>;

    // Fails with TavrinException when a request function is empty.
    NativeFrameNotification(pipeline::MediaType mediaType, uint64_t identifier, ReadRequest readRequest,
                            WriteRequest writeRequest, DropRequest dropRequest);

    pipeline::MediaType GetMediaType() const override { return mediaType_; }
    uint64_t GetIdentifier() const override { return identifier_; }
    void Read(const ReadCallback& onFrame,
              const boost::optional<pipeline::MediaProtocol>& desiredFormat) const override {
        readRequest_(onFrame, desiredFormat);
    }
    void Write(const NativeFrameHolder& frame) const override { writeRequest_(frame); }
    void Drop() const override { dropRequest_(); }

private:
    const pipeline::MediaType mediaType_;
    const uint64_t identifier_;
    const ReadRequest readRequest_;
    const WriteRequest writeRequest_;
    const DropRequest dropRequest_;
};

}  // namespace media
}  // namespace tavrin
