#pragma once

#include "Media/Audio/IAudioPullSource.h"

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace media {
namespace audio {

// The live pull sources of the shared audio device, held weakly, with an event on every change.
// Must be owned by a std::shared_ptr: registrations hold it.
class AudioPullSourceRegistry final : public std::enable_shared_from_this<AudioPullSourceRegistry> {
public:
    static constexpr uint32_t kBucketCount = 19;

    AudioPullSourceRegistry(const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                            const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    // Disposing the result removes the source; a source already registered gets a result that does
    // nothing.
    std::unique_ptr<disposable::IDisposable> RegisterPullSource(const std::shared_ptr<IAudioPullSource>& source);
    // In table order; references to sources already gone included.
    std::vector<std::weak_ptr<IAudioPullSource>> GetRegisteredPullSources() const;

    const std::shared_ptr<event::EventHandler<>> pullSourcesChangedEvent;

private:
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    container::ThreadsafeLookupTable<void*, std::weak_ptr<IAudioPullSource>> sources_{kBucketCount};
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
