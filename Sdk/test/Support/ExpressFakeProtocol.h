#pragma once

#include "NullProtocol.h"

#include <memory>

namespace tavrin {
namespace sdk {
namespace test {

// A protocol client that sends nothing and whose online event the test raises.
class ExpressFakeProtocol : public NullProtocol {
public:
    void RaiseOnline() const { online_->Trigger(*this); }

    std::unique_ptr<disposable::IDisposable> RegisterOnlineEventHandler(
        const OnlineEventHandler::InternalDelegateType& listener) const override {
        return online_->AddListener(listener, "test");
    }

    void Print(std::ostream* stream) const override { *stream << "ExpressFakeProtocol"; }

private:
    const std::shared_ptr<OnlineEventHandler> online_ = std::make_shared<OnlineEventHandler>(disposables_);
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
