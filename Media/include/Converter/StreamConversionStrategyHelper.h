#pragma once

#include <memory>
#include <vector>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
namespace converter {

class StreamConversionStrategyHelper final {
public:
    // False, with a report, for an empty list; true otherwise, with a warning that all elements after
    // the first are ignored when there are several. The name labels the messages.
    template <typename T>
    static bool TestIfVectorNonEmptyAndWarnIfNotOneElement(const std::vector<T>& values, const char* name,
                                                           const std::shared_ptr<logging::Logger>& logger);
};

}  // namespace converter
}  // namespace media
}  // namespace tavrin
