#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Network/IpAddress.h"
#include "Common/Threading/IDispatcher.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace threading {
template <typename T>
class IFuture;
}  // namespace threading

namespace network {

// Resolves host names to IP addresses asynchronously, each request with a time-out of its own.
class IResolver : public threading::IDispatcher {
public:
    using SuccessCallbackType = std::function<void(const std::vector<std::shared_ptr<IpAddress>>& addresses)>;
    using ErrorCallbackType = std::function<void(const std::string& error)>;
    using ClosedListenerType = std::function<bool(const std::shared_ptr<IResolver>& resolver)>;

    ~IResolver() override = default;

    // Exactly one of the callbacks is called once for every request made while the resolver is open;
    // a closed resolver ignores the request.
    virtual void Resolve(const std::string& hostName, const std::chrono::microseconds& timeout,
                         const SuccessCallbackType& onSuccess, const ErrorCallbackType& onError) = 0;
    // Ends every pending request and raises the closed event, once.
    virtual void Close() = 0;
    // Ends every pending request; the result completes once their time-out timers are gone.
    virtual std::shared_ptr<threading::IFuture<void>> Stop() = 0;
    virtual void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) = 0;
    // The innermost, undecorated resolver.
    virtual std::shared_ptr<IResolver> Unwrap() = 0;
    virtual std::shared_ptr<threading::IFuture<void>> GetDestructionFuture() const = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(const ClosedListenerType& listener) = 0;
};

}  // namespace network
}  // namespace tavrin
