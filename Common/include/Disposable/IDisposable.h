#pragma once

#include <memory>

namespace tavrin {
namespace disposable {

// The handle of a registration: disposing it, or destroying it undisposed, ends the registration.
// Clones share the registration; what sharing means is chosen when the disposable is made.
class IDisposable {
public:
    virtual ~IDisposable() = default;

    virtual std::unique_ptr<IDisposable> Clone() const = 0;
    virtual void Dispose() = 0;
};

}  // namespace disposable
}  // namespace tavrin
