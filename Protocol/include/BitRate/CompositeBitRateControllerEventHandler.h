#pragma once

#include "Protocol/BitRate/IBitRateControllerEventHandler.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace bitrate {

// Tells each handler in order; an exception of one ends the round and reaches the caller.
class CompositeBitRateControllerEventHandler : public IBitRateControllerEventHandler {
public:
    CompositeBitRateControllerEventHandler(
        std::initializer_list<std::shared_ptr<IBitRateControllerEventHandler>> handlers)
        : eventHandlers_(handlers) {}

    void HandleBitRateChange(const BitRateSource& source, uint64_t bitsPerSecond) override {
        for (const auto& handler : eventHandlers_) {
            handler->HandleBitRateChange(source, bitsPerSecond);
        }
    }

private:
    const std::vector<std::shared_ptr<IBitRateControllerEventHandler>> eventHandlers_;
};

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
