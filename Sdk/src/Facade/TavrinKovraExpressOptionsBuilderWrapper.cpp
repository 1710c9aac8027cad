/*
 * Turns facade settings for Kovra Express into calls on a core builder. Setters convert strings,
 * initialization options and the error callback to core types, forward them and return this same
 * wrapper for chaining. Control also runs the other way: the registered error callback is wrapped
 * so that a core status is converted before the application sees it. buildKovraExpressOptions
 * wraps the options that the core builder produces.
 */
#include "Facade/TavrinKovraExpressOptionsBuilderWrapper.h"

#include "Sdk/Facade/TavrinRequestStatusConverter.h"
#include "Sdk/Facade/TavrinStringHelper.h"

#include "Facade/TavrinArgumentCheck.h"
#include "Facade/TavrinKovraExpressOptionsWrapper.h"

#include "Sdk/Kovra/KovraInitializeOptions.h"

#include <exception>
#include <string>

namespace tavrin {
namespace facade {

namespace {

// Names this class in argument refusals and in the report of a skipped callback.
constexpr const char* kKovraExpressOptionsBuilderClassName = "TavrinKovraExpressOptionsBuilderWrapper";

}  // namespace

TavrinKovraExpressOptionsBuilderWrapper::TavrinKovraExpressOptionsBuilderWrapper(
    const std::shared_ptr<express::KovraExpressOptionsBuilder>& kovraExpressOptionsBuilder)
    : wrappedKovraExpressOptionsBuilder_(kovraExpressOptionsBuilder) {
    // The setters dereference the builder without a test, so null must not get past this point.
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedKovraExpressOptionsBuilder_, "kovraExpressOptionsBuilder", Error);
}

std::shared_ptr<TavrinKovraExpressOptionsBuilder> TavrinKovraExpressOptionsBuilderWrapper::withBackendUri(
    const TavrinString& backendUri) {
    wrappedKovraExpressOptionsBuilder_->WithBackendUri(TavrinStringHelper::toUtf8(backendUri));
    return shared_from_this();
}

std::shared_ptr<TavrinKovraExpressOptionsBuilder> TavrinKovraExpressOptionsBuilderWrapper::withKovraUri(
    const TavrinString& kovraUri) {
    wrappedKovraExpressOptionsBuilder_->WithKovraUri(TavrinStringHelper::toUtf8(kovraUri));
    return shared_from_this();
}

std::shared_ptr<TavrinKovraExpressOptionsBuilder> TavrinKovraExpressOptionsBuilderWrapper::withAuthenticationData(
    const TavrinString& authenticationData) {
    wrappedKovraExpressOptionsBuilder_->WithAuthenticationData(TavrinStringHelper::toUtf8(authenticationData));
    return shared_from_this();
}

std::shared_ptr<TavrinKovraExpressOptionsBuilder> TavrinKovraExpressOptionsBuilderWrapper::addAuthenticationHeader(
    const TavrinString& headerName, const TavrinString& headerValue) {
    // The name is mandatory, while the value may be missing. This check runs before the core is
    // called, so a refused header adds nothing.
    TavrinArgumentCheck::RequireNotNull(headerName, kKovraExpressOptionsBuilderClassName, "addAuthenticationHeader",
                                        "headerName");
    // A null value is sent as an empty string, so the header is still added: the name "X-Mode"
    // with a null value reaches the core as "X-Mode" and "".
    wrappedKovraExpressOptionsBuilder_->AddAuthenticationHeader(
        TavrinStringHelper::toUtf8(headerName), headerValue ? TavrinStringHelper::toUtf8(headerValue) : std::string());
    return shared_from_this();
}

std::shared_ptr<TavrinKovraExpressOptionsBuilder> TavrinKovraExpressOptionsBuilderWrapper::withAuthenticationToken(
    const TavrinString& authenticationToken) {
    wrappedKovraExpressOptionsBuilder_->WithAuthenticationToken(TavrinStringHelper::toUtf8(authenticationToken));
    return shared_from_this();
}

std::shared_ptr<TavrinKovraExpressOptionsBuilder>
TavrinKovraExpressOptionsBuilderWrapper::withAuthenticationRouteOverride(
    const TavrinString& authenticationRouteOverride) {
    wrappedKovraExpressOptionsBuilder_->WithAuthenticationRouteOverride(
        TavrinStringHelper::toUtf8(authenticationRouteOverride));
    return shared_from_this();
}

std::shared_ptr<TavrinKovraExpressOptionsBuilder> TavrinKovraExpressOptionsBuilderWrapper::withStreamRouteOverride(
    const TavrinString& streamRouteOverride) {
    wrappedKovraExpressOptionsBuilder_->WithStreamRouteOverride(TavrinStringHelper::toUtf8(streamRouteOverride));
    return shared_from_this();
}

std::shared_ptr<TavrinKovraExpressOptionsBuilder>
TavrinKovraExpressOptionsBuilderWrapper::withKovraInitializationOptions(
    const std::shared_ptr<TavrinKovraInitializeOptions>& options) {
    // Null options are skipped without calling the core, so anything set earlier stays in force.
    if (!options) {
        return shared_from_this();
    }
    // Starts from the core's defaults; fields not assigned below keep them.
    tavrin::kovra::KovraInitializeOptions initializeOptions;
    initializeOptions.EnableProcessTerminationSignalHandling = options->enableProcessTerminationSignalHandling();
    // Fixed here rather than read from the facade options, so callers of this method cannot turn
    // it off through them.
    initializeOptions.ConfigureLogging = true;
    const std::shared_ptr<TavrinStreamingSourceMapping>& mapping = options->streamingSourceMapping();
    // The mapping is copied only when both halves are present. With a pattern but no replacement,
    // neither field is set and both keep their defaults.
    if (mapping && mapping->patternToReplace() && mapping->replacement()) {
        initializeOptions.StreamingSourceMapping.PatternToReplace =
            TavrinStringHelper::toUtf8(mapping->patternToReplace());
        initializeOptions.StreamingSourceMapping.Replacement = TavrinStringHelper::toUtf8(mapping->replacement());
    }
    wrappedKovraExpressOptionsBuilder_->WithKovraInitializationOptions(initializeOptions);
    return shared_from_this();
}

std::shared_ptr<TavrinKovraExpressOptionsBuilder>
TavrinKovraExpressOptionsBuilderWrapper::withUnrecoverableErrorCallback(const UnrecoverableErrorCallback& callback) {
    // An empty callback is refused at registration, so the lambda below can call it without a
    // test.
    TavrinArgumentCheck::RequireNotNull(callback, kKovraExpressOptionsBuilderClassName,
                                        "withUnrecoverableErrorCallback", "callback");
    // The lambda holds its own copy of the callback and does not capture this, so it stays usable
    // after this call returns and after the wrapper is gone.
    wrappedKovraExpressOptionsBuilder_->WithUnrecoverableErrorCallback(
        [callback](const common::RequestStatus& status, const std::string& description) {
            // Declared outside the try block because the callback below needs it.
            TavrinRequestStatus converted;
            // A status that the converter rejects with an exception must not throw into the core
            // code that reports the error. The failure is reported and the application callback is
            // skipped for that event.
            try {
                converted = TavrinRequestStatusConverter::fromCppEnum(status);
            } catch (const std::exception& failure) {
                TavrinArgumentCheck::ReportSkippedCallback(kKovraExpressOptionsBuilderClassName,
                                                           "withUnrecoverableErrorCallback", failure);
                return;
            }
            // Runs outside the try block, so an exception thrown by the application's callback is
            // not mistaken for a conversion failure; it passes on to the core.
            callback(converted, TavrinStringHelper::fromUtf8(description));
        });
    return shared_from_this();
}

std::shared_ptr<TavrinKovraExpressOptionsBuilder> TavrinKovraExpressOptionsBuilderWrapper::withMinimumConsoleLogLevel(
    const TavrinString& minimumConsoleLogLevel) {
    // The level travels as text and is not validated here.
    wrappedKovraExpressOptionsBuilder_->WithMinimumConsoleLogLevel(TavrinStringHelper::toUtf8(minimumConsoleLogLevel));
    return shared_from_this();
}

// Each call builds again from the core builder's current settings and returns a new wrapper, the
// type that createKovraExpress unwraps.
std::shared_ptr<TavrinKovraExpressOptions> TavrinKovraExpressOptionsBuilderWrapper::buildKovraExpressOptions() {
    return std::make_shared<TavrinKovraExpressOptionsWrapper>(
        wrappedKovraExpressOptionsBuilder_->BuildKovraExpressOptions());
}

}  // namespace facade
}  // namespace tavrin
