#pragma once

#include "Pipeline/Threading/ProducerConsumerThreadFilterMessage.h"

#include <vector>

namespace tavrin {
namespace pipeline {
namespace threading {

// Admits every message: a queue without a bound.
class AlwaysAllowingBufferSizeManager : public IProducerConsumerThreadFilterBufferSizeManager {
public:
    bool CanBufferMessage(const ProducerConsumerThreadFilterMessage& /*message*/, std::ostream* /*reason*/) override {
        return true;
    }
    void OnMessagesRemovedFromBuffer(const std::vector<ProducerConsumerThreadFilterMessage>& /*removed*/) override {}
    void Print(std::ostream* stream) const override { *stream << "AlwaysAllowingBufferSizeManager[]"; }
};

}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
