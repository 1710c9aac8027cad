#pragma once

#include "Media/NativeFrame.h"
#include "Media/NativeFrameHolder.h"
#include "Platform/Apple/SampleBuffer.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {

// Native frames of this platform are sample buffers: the holder's frame is the sample buffer and its
// release drops the holder's reference.
class NativeFrameBridge final {
public:
    static NativeFrame* ToNativeFrame(SampleBuffer* sample) { return reinterpret_cast<NativeFrame*>(sample); }
    static SampleBuffer* ToSampleBuffer(NativeFrame* frame) { return reinterpret_cast<SampleBuffer*>(frame); }

    // A holder that keeps the sample buffer retained until it is released.
    static NativeFrameHolder MakeHolder(std::shared_ptr<SampleBuffer> sample) {
        SampleBuffer* frame = sample.get();
        return NativeFrameHolder(ToNativeFrame(frame),
                                 [retained = std::move(sample)](NativeFrame*) mutable { retained.reset(); });
    }

    // Another reference to the holder's sample buffer, or null.
    static std::shared_ptr<SampleBuffer> Retain(const NativeFrameHolder& holder) {
        SampleBuffer* sample = ToSampleBuffer(holder.GetFrame());
        return sample != nullptr ? sample->weak_from_this().lock() : nullptr;
    }
};

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
