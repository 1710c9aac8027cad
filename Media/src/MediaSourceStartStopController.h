#pragma once

#include "Media/IMediaSourceControl.h"
#include "Media/MediaStatus.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace tavrin {
namespace media {

// Makes start and stop of a source idempotent: the first Start starts it and later ones return that
// result (waiting while it runs) until a Stop; likewise for Stop. A Stop before any Start returns OK
// without touching the source. TSource holds the source as its member `source`.
template <typename TSource>
class MediaSourceStartStopController final
    : public IMediaSourceControl,
      public std::enable_shared_from_this<MediaSourceStartStopController<TSource>> {
public:
    explicit MediaSourceStartStopController(std::shared_ptr<TSource> source) : source_(std::move(source)) {}

    MediaStatus Start() override {
        if (startRequested_.exchange(true)) {
            std::unique_lock<std::mutex> lock(mutex_);
            condition_.wait(lock, [this] { return started_.load(); });
            return startResult_;
        }
        starting_ = true;
        const auto result = source_->source->Start();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            startResult_ = result;
            started_ = true;
            starting_ = false;
            stopping_ = false;
            stopRequested_ = false;
        }
        condition_.notify_all();
        return result;
    }

    MediaStatus Stop() override {
        if (stopRequested_.exchange(true)) {
            std::unique_lock<std::mutex> lock(mutex_);
            condition_.wait(lock, [this] { return !started_.load(); });
            return stopResult_;
        }
        stopping_ = true;
        const auto result = source_->source->Stop();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopResult_ = result;
            starting_ = false;
            started_ = false;
            stopping_ = false;
            startRequested_ = false;
        }
        condition_.notify_all();
        return result;
    }

    void RecoverSignal() override {}

    std::shared_ptr<IMediaSourceControl> Unwrap() override { return this->shared_from_this(); }

private:
    const std::shared_ptr<TSource> source_;
    std::atomic<bool> stopRequested_{true};
    std::atomic<bool> startRequested_{false};
    std::atomic<bool> starting_{false};
    std::atomic<bool> started_{false};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable condition_;
    MediaStatus startResult_ = MediaStatus::OK;
    MediaStatus stopResult_ = MediaStatus::OK;
};

}  // namespace media
}  // namespace tavrin
