#include "Network/UdpSocketOptionsOverrides.h"

#include "Common/Environment/EnvironmentVariable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"

#include <cctype>
#include <chrono>
#include <climits>
#include <optional>
#include <string>

#include <boost/lexical_cast/try_lexical_convert.hpp>

namespace tavrin {
namespace network {
namespace {

constexpr auto kOverrideLogWindow = std::chrono::seconds(2);
// SO_SNDBUF and SO_RCVBUF take an int: a larger count would wrap round.
constexpr uint64_t kLargestBufferSize = static_cast<uint64_t>(INT_MAX);

// The override's value, or nothing when the variable is unset or its text is refused.
std::optional<uint64_t> TryReadOverride(const char* variable, const std::shared_ptr<logging::Logger>& logger) {
    std::string text;
    if (!environment::EnvironmentVariable(variable).TryGet(&text, true)) {
        return std::nullopt;
    }
    uint64_t value = 0;
    // Digits only: a sign would make the conversion wrap a negative count round.
    bool digitsOnly = !text.empty();
    for (const char c : text) {
        digitsOnly = digitsOnly && std::isdigit(static_cast<unsigned char>(c)) != 0;
    }
    if (!digitsOnly || !boost::conversion::try_lexical_convert(text, value)) {
        TAVRIN_LOG(logger, Error) << "Unable to convert string [" << text << "] to [unsigned long] while reading "
                                  << "environment variable [" << variable << "]; keeping the default";
        return std::nullopt;
    }
    if (value > kLargestBufferSize) {
        TAVRIN_LOG(logger, Error) << "Value [" << value << "] of environment variable [" << variable
                                  << "] is larger than the largest buffer size [" << kLargestBufferSize
                                  << "]; keeping the default";
        return std::nullopt;
    }
    return value;
}

}  // namespace

uint64_t UdpSocketOptionsOverrides::GetSendBufferSizeInBytes(uint64_t defaultBytes,
                                                             const std::shared_ptr<logging::Logger>& logger) {
    const std::optional<uint64_t> value = TryReadOverride(kSendBufferOverrideVariable, logger);
    if (!value || *value == defaultBytes) {
        return defaultBytes;
    }
    TAVRIN_LOG_THROTTLED_SITE(logger, Info, kOverrideLogWindow)
        << "Overriding UDP send buffer size in bytes default [" << defaultBytes << "] with [" << *value << "]";
    return *value;
}

uint64_t UdpSocketOptionsOverrides::GetReceiveBufferSizeInBytes(uint64_t defaultBytes,
                                                                const std::shared_ptr<logging::Logger>& logger) {
    const std::optional<uint64_t> value = TryReadOverride(kReceiveBufferOverrideVariable, logger);
    if (!value || *value == defaultBytes) {
        return defaultBytes;
    }
    TAVRIN_LOG_THROTTLED_SITE(logger, Info, kOverrideLogWindow)
        << "Overriding UDP receive buffer size in bytes default [" << defaultBytes << "] with [" << *value << "]";
    return *value;
}

}  // namespace network
}  // namespace tavrin
