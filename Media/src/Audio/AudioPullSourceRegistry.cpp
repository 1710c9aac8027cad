/*
 * Keeps a set of audio pull sources keyed by object address and triggers an event when it changes.
 * Registration returns a disposable that removes the entry again.
 */
#include "Media/Audio/AudioPullSourceRegistry.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/System/Checks.h"

#include <sstream>

namespace tavrin {
namespace media {
namespace audio {

AudioPullSourceRegistry::AudioPullSourceRegistry(
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
    : pullSourcesChangedEvent(eventHandlerFactory->CreateEventHandler<event::EventHandler<>>()),
      disposableFactory_(disposableFactory) {}

std::unique_ptr<disposable::IDisposable> AudioPullSourceRegistry::RegisterPullSource(
    const std::shared_ptr<IAudioPullSource>& source) {
    void* const key = source.get();
    // Only a weak reference is stored, so registering does not keep the source alive. A duplicate
    // gets a disposable that does nothing, so disposing it cannot remove the first registration.
    if (!sources_.Insert(key, std::weak_ptr<IAudioPullSource>(source))) {
        TAVRIN_DEBUG_ASSERT(false, "Attempting to insert same audio pull source more than once");
        return std::make_unique<disposable::NullDisposable>();
    }
    pullSourcesChangedEvent->Trigger();
    // Requires the registry to be owned by a shared_ptr. The disposable then keeps the registry
    // alive, but captures just the address of the source.
    const auto self = shared_from_this();
    return disposableFactory_->CreateAllDisposable([self, key] {
        if (!self->sources_.RemoveMapping(key)) {
            std::ostringstream text;
            text << key;
            TAVRIN_CHECK_AT_LEVEL(false, ::tavrin::logging::LogLevel::Warn,
                                  "Programming error: Unable to locate source with key [" << text.str() << "]");
        }
        self->pullSourcesChangedEvent->Trigger();
    });
}

std::vector<std::weak_ptr<IAudioPullSource>> AudioPullSourceRegistry::GetRegisteredPullSources() const {
    std::vector<std::weak_ptr<IAudioPullSource>> sources;
    // Entries stay until disposed, even if their source has died, so callers must expect expired
    // pointers.
    for (const auto& entry : sources_.GetElementsVector()) {
        sources.push_back(entry.second);
    }
    return sources;
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
