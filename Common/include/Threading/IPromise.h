#pragma once

#include "Common/System/IPrintable.h"
#include "Common/Threading/IUniqueFuture.h"

#include <exception>
#include <memory>
#include <string>

namespace tavrin {
namespace threading {

template <typename T>
class IPromiseBase : public system::IPrintable {
public:
    // Settles with the failure, unless already settled; the future rethrows the exception itself.
    virtual void Fail(const std::exception_ptr& failure) = 0;
    // Settles with a std::runtime_error holding the text.
    virtual void Fail(const std::string& text) = 0;
    // The one future of the promise; a second call is a programming error.
    virtual std::unique_ptr<IUniqueFuture<T>> GetFuture() = 0;
};

// The writing end of one result. Only the first Resolve or Fail counts; later ones are ignored.
template <typename T>
class IPromise : public IPromiseBase<T> {
public:
    virtual void Resolve(T value) = 0;
};

template <>
class IPromise<void> : public IPromiseBase<void> {
public:
    virtual void Resolve() = 0;
};

}  // namespace threading
}  // namespace tavrin
