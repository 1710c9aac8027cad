#pragma once

namespace tavrin {
namespace threading {

// Run by a future when its promise is settled. Futures hold continuations only weakly: whoever
// registers one keeps it alive for as long as it is wanted.
class IFutureContinuation {
public:
    virtual ~IFutureContinuation() = default;

    virtual void Invoke() = 0;
};

}  // namespace threading
}  // namespace tavrin
