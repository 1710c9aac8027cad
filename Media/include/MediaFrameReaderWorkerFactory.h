#pragma once

#include <chrono>
#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace threading {
class ThreadFactory;
}  // namespace threading
namespace media {

class IPayloadProvider;
class MediaFrameReaderWorker;

// Makes the workers that read the frames of generated sources; used read-only.
class MediaFrameReaderWorkerFactory final {
public:
    static constexpr std::chrono::microseconds kDefaultReadAheadTime{0};

    MediaFrameReaderWorkerFactory(const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                                  const std::shared_ptr<tavrin::threading::ThreadFactory>& threadFactory)
        : timeProvider_(timeProvider), threadFactory_(threadFactory) {}

    // A worker without filter that paces the payloads by their time stamps.
    std::shared_ptr<MediaFrameReaderWorker> Create(const std::shared_ptr<IPayloadProvider>& provider,
                                                   const std::chrono::microseconds& readAheadTime) const;

    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<tavrin::threading::ThreadFactory>& GetThreadFactory() const { return threadFactory_; }

private:
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<tavrin::threading::ThreadFactory> threadFactory_;
};

}  // namespace media
}  // namespace tavrin
