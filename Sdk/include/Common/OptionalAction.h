#pragma once

namespace tavrin {
namespace common {

// An action offered to the application: performed at most once, or dismissed.
class OptionalAction {
public:
    virtual ~OptionalAction() = default;

    virtual bool IsPresent() const = 0;
    virtual void Perform() = 0;
    virtual void Dismiss() = 0;
};

}  // namespace common
}  // namespace tavrin
