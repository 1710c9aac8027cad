#pragma once

#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Express/KovraExpressOptions.h"
#include "Sdk/Kovra/KovraInitializeOptions.h"

#include "Common/Logging/LogLevel.h"
#include "Common/System/IPrintable.h"
#include "Common/System/Uri.h"

#include <boost/optional.hpp>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// The session Express options; immutable. Six fields become option strings, the rest go to the admin client
// and the authentication service. The printed form shows no credential.
class KovraExpressOptions final : public tavrin::express::KovraExpressOptions, public system::IPrintable {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;
    using UnrecoverableErrorCallback = std::function<void(const tavrin::common::RequestStatus&, const std::string&)>;

    KovraExpressOptions(boost::optional<system::Uri> kovraUri, boost::optional<system::Uri> backendUri,
                        boost::optional<std::string> authenticationData, Headers authenticationHeaders,
                        boost::optional<std::string> authenticationToken,
                        boost::optional<std::string> authenticationRouteOverride,
                        boost::optional<std::string> streamRouteOverride,
                        boost::optional<tavrin::kovra::KovraInitializeOptions> kovraInitializationOptions,
                        boost::optional<UnrecoverableErrorCallback> onUnrecoverableError,
                        boost::optional<logging::LogLevel> minimumConsoleLogLevel,
                        boost::optional<std::chrono::seconds> adminApiRequestTimeout,
                        boost::optional<std::chrono::seconds> kovraConnectionTimeout);

    void Print(std::ostream* stream) const override;
    // "--<option>", value pairs for the set fields among the URIs, the token, the console level and the
    // two time-outs.
    std::vector<std::string> ConvertToProgramOptions() const;

    const boost::optional<system::Uri> KovraUri;
    const boost::optional<system::Uri> BackendUri;
    const boost::optional<std::string> AuthenticationData;
    const Headers AuthenticationHeaders;
    const boost::optional<std::string> AuthenticationToken;
    const boost::optional<std::string> AuthenticationRouteOverride;
    const boost::optional<std::string> StreamRouteOverride;
    const boost::optional<tavrin::kovra::KovraInitializeOptions> KovraInitializationOptions;
    const boost::optional<UnrecoverableErrorCallback> OnUnrecoverableError;
    const boost::optional<logging::LogLevel> MinimumConsoleLogLevel;
    const boost::optional<std::chrono::seconds> AdminApiRequestTimeout;
    const boost::optional<std::chrono::seconds> KovraConnectionTimeout;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
