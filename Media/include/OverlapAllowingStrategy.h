#pragma once

#include "Media/IOverlapHandlingStrategy.h"

namespace tavrin {
namespace media {

// Lets the time spans of successive payloads overlap: every payload is passed on as it is.
class OverlapAllowingStrategy final : public IOverlapHandlingStrategy {
public:
    bool TryHandleOverlap(const std::shared_ptr<pipeline::Payload>& payload,
                          std::shared_ptr<pipeline::Payload>* output) override {
        *output = payload;
        return true;
    }

    void Print(std::ostream* stream) const override { *stream << "OverlapAllowingStrategy[]"; }
};

}  // namespace media
}  // namespace tavrin
