#include "Media/Converter/StreamConversionStrategyManager.h"

#include "Common/System/Checks.h"
#include "Media/Converter/NoOperationStreamConversionStrategy.h"

namespace tavrin {
namespace media {
namespace converter {

namespace {

constexpr uint32_t kBucketCount = 19;

// What the table answers for a pair it does not hold: never a registered strategy.
const std::shared_ptr<IStreamConversionStrategy>& AbsentStrategy() {
    static const std::shared_ptr<IStreamConversionStrategy> absent =
        std::make_shared<NoOperationStreamConversionStrategy>();
    return absent;
}

}  // namespace

StreamConversionStrategyManager::StreamConversionStrategyManager() : strategies_(kBucketCount) {}

void StreamConversionStrategyManager::AddStrategy(const pipeline::MediaProtocol& input,
                                                  const pipeline::MediaProtocol& output,
                                                  const std::shared_ptr<IStreamConversionStrategy>& strategy) {
    const bool added = strategies_.Insert(StreamConversionStrategyLookupKey{input, output}, strategy);
    TAVRIN_CHECK(added, "Strategy for [" << input << "]>[" << output << "] already registered");
}

bool StreamConversionStrategyManager::TryResolve(const pipeline::MediaProtocol& input,
                                                 const pipeline::MediaProtocol& output,
                                                 std::shared_ptr<IStreamConversionStrategy>* strategy) const {
    const auto& absent = AbsentStrategy();
    auto found = strategies_.ValueFor(StreamConversionStrategyLookupKey{input, output}, absent);
    if (found == absent) {
        TAVRIN_DEBUG_ASSERT(false, "No strategy defined for [" << input << "]>[" << output << "]");
        return false;
    }
    *strategy = std::move(found);
    return true;
}

}  // namespace converter
}  // namespace media
}  // namespace tavrin
