/*
 * Defines the syslog command line options, a log level and a server address, and converts the
 * address between text and object. All instances share one static Options object: the constructor
 * passes it to the initializer step, CreateOptions binds the options to its fields, and GetOptions
 * hands it out read-only. Without other input the server is port 514 on the local host.
 */
#include "Common/Logging/SysLoggingCommandLineOptions.h"

#include "Common/Environment/CommandLineArguments.h"
#include "Common/Environment/CommandLineOptionsDescriptionBuilder.h"
#include "Common/Logging/CommonLoggingCommandLineOptions.h"
#include "Common/System/Checks.h"

#include <cctype>

#include <boost/asio/ip/address.hpp>

namespace tavrin {
namespace logging {
namespace {

using Builder = environment::CommandLineOptionsDescriptionBuilder;

// The well-known syslog port.
constexpr uint16_t kDefaultPort = 514;

// Digits after an optional '+'; a '-' is refused rather than wrapped around.
bool TryReadPort(const std::string& text, uint16_t* port) {
    // Skips one leading plus sign, so "+514" reads as 514, while an empty text or a lone "+" is
    // refused below.
    size_t position = !text.empty() && text.front() == '+' ? 1 : 0;
    if (position == text.size()) {
        return false;
    }
    uint32_t value = 0;
    for (; position < text.size(); ++position) {
        // The cast is needed because isdigit is undefined for negative char values.
        if (!std::isdigit(static_cast<unsigned char>(text[position]))) {
            return false;
        }
        value = value * 10 + static_cast<uint32_t>(text[position] - '0');
        // Checking after each digit keeps the value at 65535 or less before the next one, so the
        // multiplication cannot overflow however long the text is. "70000" fails at its fifth
        // digit.
        if (value > 65535) {
            return false;
        }
    }
    *port = static_cast<uint16_t>(value);
    return true;
}

}  // namespace

std::shared_ptr<SysLoggingCommandLineOptions::Options> SysLoggingCommandLineOptions::options_ =
    std::make_shared<SysLoggingCommandLineOptions::Options>();

SysLoggingCommandLineOptions::Options::Options()
    : server(std::make_shared<network::IpAddressPortPair>(
          std::make_shared<network::IpAddress>(boost::asio::ip::make_address("127.0.0.1")),
          network::Port(kDefaultPort))) {}

SysLoggingCommandLineOptions::SysLoggingCommandLineOptions(const std::function<void(Options*)>& initializer) {
    ProtectedInitialize(initializer, &options_);
}

// The builder receives pointers into the Options object held at this moment. If options_ were
// replaced afterwards, parsed values would go to the old object and not show up in GetOptions.
void SysLoggingCommandLineOptions::CreateOptions(const std::shared_ptr<Builder>& builder) const {
    builder->AddSection("Syslog Logging Options")
        .AddOption(
            Builder::OptionInfo<boost::optional<LogLevel>>{
                kLogLevel, "Syslog log level " + environment::CommandLineArguments::GetCliLogLevelsHelp(), {}, {}},
            CommonLoggingCommandLineOptions::TryReadLogLevel, CommonLoggingCommandLineOptions::TryWriteLogLevel,
            &options_->logLevel)
        .AddOption(
            Builder::OptionInfo<std::shared_ptr<network::IpAddressPortPair>>{
                kServer,
                "IP address and port of the remote server to send log records to (ip:port, e.g. "
                "127.0.0.1:514)",
                {},
                {}},
            TryReadIpAddressAndPort, TryWriteIpAddressAndPort, &options_->server);
}

// No rule spans several options; a malformed address is already refused by
// TryReadIpAddressAndPort.
bool SysLoggingCommandLineOptions::ValidateOptions(const boost::program_options::variables_map&, std::string*) const {
    return true;
}

std::shared_ptr<const SysLoggingCommandLineOptions::Options> SysLoggingCommandLineOptions::GetOptions() const {
    TAVRIN_CHECK(options_ != nullptr, "Options requested prior to being initialized");
    return options_;
}

// Splits at the first colon and writes the result only when both halves are valid; otherwise it
// sets the error text and leaves the result alone.
bool SysLoggingCommandLineOptions::TryReadIpAddressAndPort(const std::string& text,
                                                           std::shared_ptr<network::IpAddressPortPair>* result,
                                                           std::string* error) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) {
        *error = "The address [" + text + "] must contain both host and port (e.g. 127.0.0.1:514)";
        return false;
    }
    const std::string host = text.substr(0, colon);
    const std::string portText = text.substr(colon + 1);
    boost::system::error_code addressError;
    // The overload with an error code reports a bad host without throwing.
    const auto address = boost::asio::ip::make_address(host, addressError);
    uint16_t port = 0;
    // The port is judged before the address, so if both are wrong the error names the port.
    if (!TryReadPort(portText, &port)) {
        *error = "The substring [" + portText + "] in [" + text + "] does not specify a valid port";
        return false;
    }
    if (addressError) {
        *error = "The ip address [" + host + "] in [" + text + "] is invalid: [" + addressError.message() + "]";
        return false;
    }
    *result = std::make_shared<network::IpAddressPortPair>(std::make_shared<network::IpAddress>(address),
                                                           network::Port(port));
    return true;
}

bool SysLoggingCommandLineOptions::TryWriteIpAddressAndPort(const std::shared_ptr<network::IpAddressPortPair>& pair,
                                                            std::string* text, std::string*) {
    *text = pair->GetIpAddress()->ToString() + ":" + std::to_string(pair->GetPort().GetValue());
    return true;
}

}  // namespace logging
}  // namespace tavrin
