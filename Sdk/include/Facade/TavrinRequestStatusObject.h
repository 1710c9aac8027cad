#pragma once

#include "Sdk/Facade/TavrinRequestStatus.h"

#include "Sdk/Common/RequestStatus.h"

namespace tavrin {
namespace facade {

// A request status as a value object.
class TavrinRequestStatusObject {
public:
    TavrinRequestStatusObject() = default;
    // Throws TavrinException for a status the public interface does not know.
    explicit TavrinRequestStatusObject(const common::RequestStatus* cppRequestStatus);
    // Taken unchecked.
    explicit TavrinRequestStatusObject(TavrinRequestStatus tavrinRequestStatus);

    TavrinRequestStatus status() const { return status_; }
    void setStatus(TavrinRequestStatus status) { status_ = status; }

    // Throws TavrinException for a status the core does not know.
    common::RequestStatus getCppRequestStatus() const;

private:
    TavrinRequestStatus status_ = static_cast<TavrinRequestStatus>(0);
};

}  // namespace facade
}  // namespace tavrin
