#pragma once

#include "Sdk/Facade/TavrinKovraExpressOptions.h"
#include "Sdk/Facade/TavrinKovraInitializeOptions.h"
#include "Sdk/Facade/TavrinRequestStatus.h"
#include "Sdk/Facade/TavrinString.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace facade {

// Configures the session Express object. Every setter returns this builder.
class TavrinKovraExpressOptionsBuilder {
public:
    using UnrecoverableErrorCallback = std::function<void(TavrinRequestStatus status, const TavrinString& description)>;

    virtual ~TavrinKovraExpressOptionsBuilder() = default;

    // Texts: an absent text is "null"; the core ignores an empty URI and throws for one it cannot read.
    virtual std::shared_ptr<TavrinKovraExpressOptionsBuilder> withBackendUri(const TavrinString& backendUri) = 0;
    virtual std::shared_ptr<TavrinKovraExpressOptionsBuilder> withKovraUri(const TavrinString& kovraUri) = 0;
    virtual std::shared_ptr<TavrinKovraExpressOptionsBuilder> withAuthenticationData(
        const TavrinString& authenticationData) = 0;
    // Throws TavrinInvalidArgumentException for an absent name; an absent value is the empty text.
    virtual std::shared_ptr<TavrinKovraExpressOptionsBuilder> addAuthenticationHeader(
        const TavrinString& headerName, const TavrinString& headerValue) = 0;
    virtual std::shared_ptr<TavrinKovraExpressOptionsBuilder> withAuthenticationToken(
        const TavrinString& authenticationToken) = 0;
    virtual std::shared_ptr<TavrinKovraExpressOptionsBuilder> withAuthenticationRouteOverride(
        const TavrinString& authenticationRouteOverride) = 0;
    virtual std::shared_ptr<TavrinKovraExpressOptionsBuilder> withStreamRouteOverride(
        const TavrinString& streamRouteOverride) = 0;
    // Absent options change nothing.
    virtual std::shared_ptr<TavrinKovraExpressOptionsBuilder> withKovraInitializationOptions(
        const std::shared_ptr<TavrinKovraInitializeOptions>& options) = 0;
    // Throws TavrinInvalidArgumentException for an empty callback. It runs on the core's thread.
    virtual std::shared_ptr<TavrinKovraExpressOptionsBuilder> withUnrecoverableErrorCallback(
        const UnrecoverableErrorCallback& callback) = 0;
    // A level name in any letter case; the core throws for another.
    virtual std::shared_ptr<TavrinKovraExpressOptionsBuilder> withMinimumConsoleLogLevel(
        const TavrinString& minimumConsoleLogLevel) = 0;
    virtual std::shared_ptr<TavrinKovraExpressOptions> buildKovraExpressOptions() = 0;
};

}  // namespace facade
}  // namespace tavrin
