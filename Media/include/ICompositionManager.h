#pragma once

#include "Media/CompositionIdentifier.h"
#include "Media/Video/IComposition.h"

namespace tavrin {
namespace media {

// Keeps the running video compositions by identifier.
class ICompositionManager {
public:
    virtual ~ICompositionManager() = default;

    virtual CompositionIdentifier CreateComposition(const video::IComposition::Options& options) = 0;
};

}  // namespace media
}  // namespace tavrin
