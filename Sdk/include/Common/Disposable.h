#pragma once

namespace tavrin {
namespace common {

// The public handle of what the application started: destroying it ends that.
class Disposable {
public:
    virtual ~Disposable() = default;
};

}  // namespace common
}  // namespace tavrin
