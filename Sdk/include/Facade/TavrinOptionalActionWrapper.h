#pragma once

#include "Sdk/Common/OptionalAction.h"

#include <memory>

namespace tavrin {
namespace facade {

// An action offered to the application, which it may take once or decline.
class TavrinOptionalActionWrapper {
public:
    // Throws TavrinException for an empty pointer.
    explicit TavrinOptionalActionWrapper(const std::shared_ptr<common::OptionalAction>& optionalAction);

    bool isPresent() const;
    void perform();
    void dismiss();

    std::shared_ptr<common::OptionalAction> wrappedOptionalAction() const { return wrappedOptionalAction_; }

private:
    const std::shared_ptr<common::OptionalAction> wrappedOptionalAction_;
};

}  // namespace facade
}  // namespace tavrin
