#pragma once

#include <memory>

namespace tavrin {
namespace disposable {

// The shared function behind a disposable and its clones; decides when the user's function runs.
class IDisposeFunction {
public:
    virtual ~IDisposeFunction() = default;

    virtual std::shared_ptr<IDisposeFunction> Clone() = 0;
    virtual void Dispose() = 0;
};

}  // namespace disposable
}  // namespace tavrin
