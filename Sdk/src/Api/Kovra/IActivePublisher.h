#pragma once

#include "Sdk/Kovra/Publisher.h"

#include <memory>
#include <string>

namespace tavrin {
namespace threading {
template <typename T>
class IFuture;
}  // namespace threading

namespace sdk {
namespace api {
namespace kovra {

// A publish handle as the streaming session manages it.
class IActivePublisher : public tavrin::kovra::Publisher {
public:
    // The stream is gone: end the publisher with this reason text.
    virtual void End(const std::string& reason) = 0;
    // Completes once everything the handle holds for the stream has been released.
    virtual std::shared_ptr<threading::IFuture<void>> EnsureCleanup() = 0;
    // A detached publisher is left running when the session stops all publishers.
    virtual bool IsDetached() const = 0;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
