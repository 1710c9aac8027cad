#include "Media/CompositionManager.h"

#include "Media/Video/CompositionFactory.h"

namespace tavrin {
namespace media {

CompositionIdentifier CompositionManager::CreateComposition(const video::IComposition::Options& options) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "CreateComposition");
    const CompositionIdentifier identifier(nextIdentifier_++);
    compositions_.emplace(identifier.GetValue(), compositionFactory_->CreateComposition(identifier, options));
    return identifier;
}

}  // namespace media
}  // namespace tavrin
