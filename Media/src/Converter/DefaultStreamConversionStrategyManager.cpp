#include "Media/Converter/DefaultStreamConversionStrategyManager.h"

namespace tavrin {
namespace media {
namespace converter {

void DefaultStreamConversionStrategyManager::RegisterDefaultStrategies() {}

}  // namespace converter
}  // namespace media
}  // namespace tavrin
