#pragma once

#include "Sdk/Facade/TavrinMediaFormat.h"
#include "Sdk/Kovra/FrameNotification.h"
#include "Sdk/Media/NativeFrame.h"

#include <atomic>
#include <functional>
#include <thread>

namespace tavrin {
namespace facade {

// The frame a frame-ready function is handed: it reads the frame (as it is, or in a pixel format), replaces it
// or drops it. One object serves every frame of a registration and refers to a frame only while the
// function runs, on the thread it runs on; every call outside that (another thread included) throws
// TavrinException "No frame notification object set".
class TavrinFrameNotificationWrapper {
public:
    // The frame, valid during the call.
    using ReadCallback = std::function<void(media::NativeFrame* frame)>;

    // An empty function throws the invalid-argument exception.
    void read(const ReadCallback& callback) const;
    // A format without core counterpart throws TavrinException, after the check for a current frame.
    void readWithFormat(TavrinMediaFormat format, const ReadCallback& callback) const;
    // The frame is passed on unretained.
    void write(media::NativeFrame* frame) const;
    void drop() const;

    // The current frame's notification, borrowed; null between frames. Set and cleared by the thread that
    // delivers the frame, which alone may use it.
    const tavrin::kovra::FrameNotification* frameNotification() const { return frameNotification_.load(); }
    void setFrameNotification(const tavrin::kovra::FrameNotification* frameNotification) {
        deliveringThread_.store(frameNotification != nullptr ? std::this_thread::get_id() : std::thread::id());
        frameNotification_.store(frameNotification);
    }

private:
    const tavrin::kovra::FrameNotification& Current() const;

    std::atomic<const tavrin::kovra::FrameNotification*> frameNotification_{nullptr};
    std::atomic<std::thread::id> deliveringThread_{};
};

}  // namespace facade
}  // namespace tavrin
