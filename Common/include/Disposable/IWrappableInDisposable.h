#pragma once

namespace tavrin {
namespace disposable {

// Marks objects that a DisposableWrapper may keep alive for as long as a registration lasts.
class IWrappableInDisposable {
public:
    virtual ~IWrappableInDisposable() = default;
};

}  // namespace disposable
}  // namespace tavrin
