/*
 * Hands creation to the factory registered for the media type. A type without an entry is no
 * error: it gets a new NullMuteStrategy, so callers need no special case.
 */
#include "Media/MuteStrategyFactory.h"

#include "Media/NullMuteStrategy.h"

namespace tavrin {
namespace media {

MuteStrategyFactory::MuteStrategyFactory(std::initializer_list<Entry> strategyFactories)
    : strategyFactories_(strategyFactories) {}

std::shared_ptr<IMuteStrategy> MuteStrategyFactory::CreateMuteStrategy(pipeline::MediaType mediaType) const {
    const auto entry = strategyFactories_.find(mediaType);
    if (entry == strategyFactories_.end()) {
        return std::make_shared<NullMuteStrategy>();
    }
    return entry->second->Create();
}

}  // namespace media
}  // namespace tavrin
