#pragma once

#include "Common/System/IPrintable.h"
#include "Payload.h"

#include <memory>

namespace tavrin {
namespace pipeline {

// Decides which payloads a sifting filter lets through.
class IPayloadSiftingStrategy : public system::IPrintable {
public:
    virtual bool ShouldAllowPayload(const std::shared_ptr<Payload>& payload) const = 0;
};

}  // namespace pipeline
}  // namespace tavrin
