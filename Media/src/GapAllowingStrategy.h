#pragma once

#include "Media/IGapHandlingStrategy.h"

namespace tavrin {
namespace media {

// Leaves gaps as they are: every payload leaves the stage unchanged.
class GapAllowingStrategy final : public IGapHandlingStrategy {
public:
    void HandleGap(const std::shared_ptr<pipeline::Payload>& payload, const EmitFunction& emit) override {
        emit(payload);
    }

    void Print(std::ostream* stream) const override { *stream << "GapAllowingStrategy[]"; }
};

}  // namespace media
}  // namespace tavrin
