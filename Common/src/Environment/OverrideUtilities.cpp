#include "Common/Environment/OverrideUtilities.h"

#include <type_traits>

namespace tavrin {
namespace environment {

namespace {

// Reads the variable as T; false when it is not set.
bool TryRead(const EnvironmentVariable& variable, unsigned long* value) {
    return variable.TryGet(value);
}

bool TryRead(const EnvironmentVariable& variable, std::chrono::milliseconds* value) {
    long long count = 0;
    if (!variable.TryGet(&count)) {
        return false;
    }
    *value = std::chrono::milliseconds(count);
    return true;
}

std::ostream& operator<<(std::ostream& stream, const std::chrono::milliseconds& value) {
    return stream << value.count() << "ms";
}

}  // namespace

template <typename T>
std::optional<T> OverrideUtilities::GetOverrideOrDefault(const std::string& name, const std::optional<T>& defaultValue,
                                                         const std::shared_ptr<logging::Logger>& logger) {
    const EnvironmentVariable variable(name);
    std::string text;
    if (variable.TryGet(&text, true) && text.empty()) {
        TAVRIN_LOG(logger, Warn) << "Ignoring empty override set via [" << name << "]";
        return defaultValue;
    }
    T value{};
    if (!TryRead(variable, &value)) {
        return defaultValue;
    }
    if (defaultValue) {
        if (value == *defaultValue) {
            return defaultValue;
        }
        TAVRIN_LOG(logger, Info) << "Ignoring default value [" << *defaultValue << "]; returning override [" << value
                                 << "] set via [" << name << "]";
        return value;
    }
    TAVRIN_LOG(logger, Info) << "Using override [" << value << "] set via [" << name << "]";
    return value;
}

template std::optional<unsigned long> OverrideUtilities::GetOverrideOrDefault<unsigned long>(
    const std::string& name, const std::optional<unsigned long>& defaultValue,
    const std::shared_ptr<logging::Logger>& logger);
template std::optional<std::chrono::milliseconds> OverrideUtilities::GetOverrideOrDefault<std::chrono::milliseconds>(
    const std::string& name, const std::optional<std::chrono::milliseconds>& defaultValue,
    const std::shared_ptr<logging::Logger>& logger);

}  // namespace environment
}  // namespace tavrin
