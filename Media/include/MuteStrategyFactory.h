#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Media/IMuteStrategy.h"
#include "Pipeline/MediaType.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <utility>

namespace tavrin {
namespace media {

// Hands out mute strategies by media type, from a table of strategy factories fixed at construction.
class MuteStrategyFactory final {
public:
    using StrategyFactory = generic::IFactory<IMuteStrategy, meta::TypeList<>>;
    using Entry = std::pair<const pipeline::MediaType, std::shared_ptr<const StrategyFactory>>;

    // A media type listed twice keeps its first entry.
    explicit MuteStrategyFactory(std::initializer_list<Entry> strategyFactories);

    // A new strategy from the entry of the media type; a null strategy, which changes nothing, for a
    // media type without an entry.
    std::shared_ptr<IMuteStrategy> CreateMuteStrategy(pipeline::MediaType mediaType) const;

    const std::map<pipeline::MediaType, std::shared_ptr<const StrategyFactory>>& GetStrategyFactories() const {
        return strategyFactories_;
    }

private:
    const std::map<pipeline::MediaType, std::shared_ptr<const StrategyFactory>> strategyFactories_;
};

}  // namespace media
}  // namespace tavrin
