#pragma once

#include "Media/CompositionIdentifier.h"
#include "Media/Video/IComposition.h"

#include <memory>

namespace tavrin {
namespace media {

// Keeps the running video compositions by identifier.
class ICompositionManager {
public:
    virtual ~ICompositionManager() = default;

    virtual CompositionIdentifier CreateComposition(const video::IComposition::Options& options) = 0;
    // False when no composition is filed under the identifier.
    virtual bool TryDeleteComposition(const CompositionIdentifier& identifier) = 0;
    // False, with *composition untouched, when no composition is filed under the identifier.
    virtual bool TryGetComposition(const CompositionIdentifier& identifier,
                                   std::shared_ptr<video::IComposition>* composition) = 0;
};

}  // namespace media
}  // namespace tavrin
