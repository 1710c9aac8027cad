#pragma once

#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace threading {
class ThreadFactory;
}  // namespace threading
namespace media {

// Makes the workers that read the frames of generated sources; used read-only.
class MediaFrameReaderWorkerFactory final {
public:
    MediaFrameReaderWorkerFactory(const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                                  const std::shared_ptr<tavrin::threading::ThreadFactory>& threadFactory)
        : timeProvider_(timeProvider), threadFactory_(threadFactory) {}

    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<tavrin::threading::ThreadFactory>& GetThreadFactory() const { return threadFactory_; }

private:
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<tavrin::threading::ThreadFactory> threadFactory_;
};

}  // namespace media
}  // namespace tavrin
