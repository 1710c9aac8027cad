#pragma once

#include "Common/Environment/ICommandLineOptions.h"
#include "Common/Logging/LogLevel.h"
#include "Common/System/BitsPerSecond.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <boost/optional.hpp>

namespace tavrin {
namespace logging {

// The "Common Logging Options" group: log context, synchronous sinks and key-based reduction.
class CommonLoggingCommandLineOptions : public environment::ICommandLineOptions {
public:
    // Lower and upper bound; either may be absent.
    using BitRateBounds = std::pair<boost::optional<system::BitsPerSecond>, boost::optional<system::BitsPerSecond>>;

    struct Options {
        boost::optional<std::string> logContext;
        bool forceSynchronousLogSinks = false;
        uint32_t keyLogReductionFactor = 0;
        BitRateBounds keyLogReductionBitRateBounds{system::BitsPerSecond(100000), system::BitsPerSecond(200000)};
    };

    static constexpr const char* kLogContext = "log-context";
    static constexpr const char* kForceSynchronousLogSinks = "logging-force-synch-log-sinks";
    static constexpr const char* kKeyLogReductionFactor = "key-log-reduction-factor";
    static constexpr const char* kKeyLogReductionBitRateBounds = "key-log-reduction-bit-rate-bounds";

    explicit CommonLoggingCommandLineOptions(const std::function<void(Options*)>& initializer = {});

    void CreateOptions(
        const std::shared_ptr<environment::CommandLineOptionsDescriptionBuilder>& builder) const override;
    bool ValidateOptions(const boost::program_options::variables_map& variables, std::string* error) const override;

    std::shared_ptr<const Options> GetOptions() const;

    // "100000", "(200000, 500000)", "(100000)", "(N/A, 200000)" or the empty text.
    static bool TryReadBitRateBounds(const std::string& text, BitRateBounds* bounds, std::string* error);
    static bool TryWriteBitRateBounds(const BitRateBounds& bounds, std::string* text, std::string* error);

    // One of the eight level names, in any letter case; the converters of every level option.
    static bool TryReadLogLevel(const std::string& text, LogLevel* level, std::string* error);
    static bool TryWriteLogLevel(const LogLevel& level, std::string* text, std::string* error);

private:
    static std::shared_ptr<Options> options_;
};

}  // namespace logging
}  // namespace tavrin
