/*
 * Keeps compositions under numeric identifiers and creates, finds and deletes them. The methods
 * that use the map and the counter take no lock and instead assert that they run on one thread.
 */
#include "Media/CompositionManager.h"

#include "Media/Video/CompositionFactory.h"

namespace tavrin {
namespace media {

CompositionIdentifier CompositionManager::CreateComposition(const video::IComposition::Options& options) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "CreateComposition");
    const CompositionIdentifier identifier(TakeIdentifier());
    compositions_.emplace(identifier.GetValue(), compositionFactory_->CreateComposition(identifier, options));
    return identifier;
}

bool CompositionManager::TryDeleteComposition(const CompositionIdentifier& identifier) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "TryDeleteComposition");
    // Drops just the manager's reference, so a caller that got the composition earlier can still
    // use it. An unknown identifier gives false.
    return compositions_.erase(identifier.GetValue()) != 0;
}

bool CompositionManager::TryGetComposition(const CompositionIdentifier& identifier,
                                           std::shared_ptr<video::IComposition>* composition) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "TryGetComposition");
    const auto found = compositions_.find(identifier.GetValue());
    if (found == compositions_.end()) {
        // The output pointer is left untouched on a miss.
        return false;
    }
    *composition = found->second;
    return true;
}

uint32_t CompositionManager::TakeIdentifier() {
    // Only after the counter wrapped can an identifier be taken, or 0 come up.
    uint32_t identifier = nextIdentifier_++;
    // After 4294967295 comes 0, which is skipped, then 1, unless a composition still holds it.
    while (identifier == 0 || compositions_.count(identifier) != 0) {
        identifier = nextIdentifier_++;
    }
    return identifier;
}

}  // namespace media
}  // namespace tavrin
