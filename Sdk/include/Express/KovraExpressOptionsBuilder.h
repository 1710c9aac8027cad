#pragma once

#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Express/KovraExpressOptions.h"
#include "Sdk/Kovra/KovraInitializeOptions.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace express {

// Collects session Express options for one build; every operation but the build returns the builder.
class KovraExpressOptionsBuilder {
public:
    using UnrecoverableErrorCallback = std::function<void(const common::RequestStatus&, const std::string&)>;

    virtual ~KovraExpressOptionsBuilder() = default;

    // An empty text clears the URI; a text that is not a URI throws TavrinException.
    virtual KovraExpressOptionsBuilder& WithBackendUri(const std::string& uri) = 0;
    virtual KovraExpressOptionsBuilder& WithKovraUri(const std::string& uri) = 0;
    virtual KovraExpressOptionsBuilder& WithAuthenticationData(const std::string& data) = 0;
    virtual KovraExpressOptionsBuilder& AddAuthenticationHeader(const std::string& name, const std::string& value) = 0;
    // Trimmed of surrounding white space.
    virtual KovraExpressOptionsBuilder& WithAuthenticationToken(const std::string& token) = 0;
    virtual KovraExpressOptionsBuilder& WithAuthenticationRouteOverride(const std::string& route) = 0;
    virtual KovraExpressOptionsBuilder& WithStreamRouteOverride(const std::string& route) = 0;
    virtual KovraExpressOptionsBuilder& WithKovraInitializationOptions(
        const kovra::KovraInitializeOptions& options) = 0;
    // Throws TavrinException for an empty callback.
    virtual KovraExpressOptionsBuilder& WithUnrecoverableErrorCallback(const UnrecoverableErrorCallback& callback) = 0;
    // A level name in any case; throws TavrinException for another text.
    virtual KovraExpressOptionsBuilder& WithMinimumConsoleLogLevel(const std::string& level) = 0;
    virtual KovraExpressOptionsBuilder& WithAdminApiRequestTimeout(const std::chrono::seconds& timeout) = 0;
    virtual KovraExpressOptionsBuilder& WithKovraConnectionTimeout(const std::chrono::seconds& timeout) = 0;
    virtual std::shared_ptr<const KovraExpressOptions> BuildKovraExpressOptions() = 0;
};

}  // namespace express
}  // namespace tavrin
