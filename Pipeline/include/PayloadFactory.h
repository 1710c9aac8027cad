#pragma once

#include "PayloadBuilder.h"

#include <memory>

namespace tavrin {
namespace pipeline {

// Hands out payload builders; stateless.
class PayloadFactory {
public:
    std::shared_ptr<PayloadBuilder> CreatePayloadBuilder() const { return std::make_shared<PayloadBuilder>(); }
};

}  // namespace pipeline
}  // namespace tavrin
