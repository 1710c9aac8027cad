/*
 * Lets callers of the public builder interface fill a core KovraExpressOptionsBuilder without
 * handling core types. Text arrives as TavrinString and a chain of settings ends with
 * buildKovraExpressOptions, which returns the public options type. The wrapper keeps one core
 * builder from construction on, and facade code can reach that builder through the accessor.
 */
#pragma once

#include "Sdk/Facade/TavrinKovraExpressOptionsBuilder.h"

#include "Sdk/Express/KovraExpressOptionsBuilder.h"

#include <memory>

namespace tavrin {
namespace facade {

// Forwards each setting to the core's builder. Made through std::make_shared, as setters return it.
class TavrinKovraExpressOptionsBuilderWrapper final
    : public TavrinKovraExpressOptionsBuilder,
      public std::enable_shared_from_this<TavrinKovraExpressOptionsBuilderWrapper> {
public:
    // Throws TavrinException "kovraExpressOptionsBuilder cannot be null" for an empty pointer.
    explicit TavrinKovraExpressOptionsBuilderWrapper(
        const std::shared_ptr<express::KovraExpressOptionsBuilder>& kovraExpressOptionsBuilder);

    // The return type is the public interface, so calls can be chained without naming this class.
    std::shared_ptr<TavrinKovraExpressOptionsBuilder> withBackendUri(const TavrinString& backendUri) override;
    std::shared_ptr<TavrinKovraExpressOptionsBuilder> withKovraUri(const TavrinString& kovraUri) override;
    std::shared_ptr<TavrinKovraExpressOptionsBuilder> withAuthenticationData(
        const TavrinString& authenticationData) override;
    std::shared_ptr<TavrinKovraExpressOptionsBuilder> addAuthenticationHeader(const TavrinString& headerName,
                                                                              const TavrinString& headerValue) override;
    std::shared_ptr<TavrinKovraExpressOptionsBuilder> withAuthenticationToken(
        const TavrinString& authenticationToken) override;
    std::shared_ptr<TavrinKovraExpressOptionsBuilder> withAuthenticationRouteOverride(
        const TavrinString& authenticationRouteOverride) override;
    std::shared_ptr<TavrinKovraExpressOptionsBuilder> withStreamRouteOverride(
        const TavrinString& streamRouteOverride) override;
    std::shared_ptr<TavrinKovraExpressOptionsBuilder> withKovraInitializationOptions(
        const std::shared_ptr<TavrinKovraInitializeOptions>& options) override;
    std::shared_ptr<TavrinKovraExpressOptionsBuilder> withUnrecoverableErrorCallback(
        const UnrecoverableErrorCallback& callback) override;
    std::shared_ptr<TavrinKovraExpressOptionsBuilder> withMinimumConsoleLogLevel(
        const TavrinString& minimumConsoleLogLevel) override;
    std::shared_ptr<TavrinKovraExpressOptions> buildKovraExpressOptions() override;

    // Hands out the shared builder itself, so a change made through it also shows in this wrapper.
    // The reference is to a member and must not outlive the wrapper.
    const std::shared_ptr<express::KovraExpressOptionsBuilder>& kovraExpressOptionsBuilder() const {
        return wrappedKovraExpressOptionsBuilder_;
    }

private:
    // The pointer is const, so the constructor's null check holds for the wrapper's whole life.
    // The builder it points to stays mutable.
    const std::shared_ptr<express::KovraExpressOptionsBuilder> wrappedKovraExpressOptionsBuilder_;
};

}  // namespace facade
}  // namespace tavrin
