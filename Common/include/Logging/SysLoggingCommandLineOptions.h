#pragma once

#include "Common/Environment/ICommandLineOptions.h"
#include "Common/Logging/LogLevel.h"
#include "Common/Network/IpAddressPortPair.h"

#include <functional>
#include <memory>
#include <string>

#include <boost/optional.hpp>

namespace tavrin {
namespace logging {

// The "Syslog Logging Options" group: the level of the syslog sink and the server it sends to.
// Both options are taken from the command line only, never from environment variables, since
// this sink sends records off the machine.
class SysLoggingCommandLineOptions : public environment::ICommandLineOptions {
public:
    struct Options {
        Options();

        boost::optional<LogLevel> logLevel{LogLevel::Off};
        std::shared_ptr<network::IpAddressPortPair> server;
    };

    static constexpr const char* kLogLevel = "syslog";
    static constexpr const char* kServer = "syslog-server";

    explicit SysLoggingCommandLineOptions(const std::function<void(Options*)>& initializer = {});

    void CreateOptions(
        const std::shared_ptr<environment::CommandLineOptionsDescriptionBuilder>& builder) const override;
    bool ValidateOptions(const boost::program_options::variables_map& variables, std::string* error) const override;

    std::shared_ptr<const Options> GetOptions() const;

    // "ip:port", split at the first colon; the port is 0 to 65535 without a sign.
    static bool TryReadIpAddressAndPort(const std::string& text, std::shared_ptr<network::IpAddressPortPair>* result,
                                        std::string* error);
    static bool TryWriteIpAddressAndPort(const std::shared_ptr<network::IpAddressPortPair>& pair, std::string* text,
                                         std::string* error);

private:
    static std::shared_ptr<Options> options_;
};

}  // namespace logging
}  // namespace tavrin
