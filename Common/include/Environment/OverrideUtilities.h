#pragma once

#include "Common/Environment/EnvironmentVariable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace tavrin {
namespace environment {

// Values that an environment variable may override. Defined for unsigned long and milliseconds.
class OverrideUtilities {
public:
    // The variable's value when set (logged at Info when it replaces a different default), otherwise
    // the default. A variable set to the empty text is ignored with a warning; any other text that is
    // not a number throws TavrinException.
    template <typename T>
    static std::optional<T> GetOverrideOrDefault(const std::string& name, const std::optional<T>& defaultValue,
                                                 const std::shared_ptr<logging::Logger>& logger);
};

extern template std::optional<unsigned long> OverrideUtilities::GetOverrideOrDefault<unsigned long>(
    const std::string& name, const std::optional<unsigned long>& defaultValue,
    const std::shared_ptr<logging::Logger>& logger);
extern template std::optional<std::chrono::milliseconds> OverrideUtilities::GetOverrideOrDefault<
    std::chrono::milliseconds>(const std::string& name, const std::optional<std::chrono::milliseconds>& defaultValue,
                               const std::shared_ptr<logging::Logger>& logger);

}  // namespace environment
}  // namespace tavrin
