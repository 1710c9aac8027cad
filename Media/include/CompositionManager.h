#pragma once

#include "Common/Threading/ThreadAsserter.h"
#include "Media/ICompositionManager.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace tavrin {
namespace media {
namespace video {
class CompositionFactory;
}  // namespace video

// Issues composition identifiers from 1, one per creation, and has the composition factory build each
// composition. Once the 32-bit counter wraps, identifiers still filed (and 0) are passed over. Confined to one
// thread.
class CompositionManager final : public ICompositionManager {
public:
    explicit CompositionManager(const std::shared_ptr<video::CompositionFactory>& compositionFactory)
        : compositionFactory_(compositionFactory) {}

    // The identifier is used up even when the factory fails.
    CompositionIdentifier CreateComposition(const video::IComposition::Options& options) override;
    bool TryDeleteComposition(const CompositionIdentifier& identifier) override;
    bool TryGetComposition(const CompositionIdentifier& identifier,
                           std::shared_ptr<video::IComposition>* composition) override;

    const std::shared_ptr<video::CompositionFactory>& GetCompositionFactory() const { return compositionFactory_; }

private:
    uint32_t TakeIdentifier();

    threading::ThreadAsserter threadAsserter_;
    const std::shared_ptr<video::CompositionFactory> compositionFactory_;
    std::unordered_map<uint32_t, std::shared_ptr<video::IComposition>> compositions_;
    uint32_t nextIdentifier_ = 1;
};

}  // namespace media
}  // namespace tavrin
