#pragma once

#include "Sdk/Common/Disposable.h"

#include "Common/Disposable/IDisposable.h"

#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace common {

// An internal registration handle as the public handle: destroying the adapter ends the registration.
class CommonToSdkDisposableAdapter : public tavrin::common::Disposable {
public:
    explicit CommonToSdkDisposableAdapter(std::unique_ptr<disposable::IDisposable> disposable)
        : disposable_(std::move(disposable)) {}

    ~CommonToSdkDisposableAdapter() override = default;

private:
    std::unique_ptr<disposable::IDisposable> disposable_;
};

}  // namespace common
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
