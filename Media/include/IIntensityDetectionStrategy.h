#pragma once

#include "Pipeline/Payload.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace media {

// Measures how loud (audio) or how much in motion (video) a payload's media is.
class IIntensityDetectionStrategy {
public:
    static constexpr uint8_t kLoud = 0;
    static constexpr uint8_t kQuiet = 1;
    static constexpr uint8_t kVeryQuiet = 2;

    virtual ~IIntensityDetectionStrategy() = default;

    // kLoud, kQuiet or kVeryQuiet.
    virtual uint8_t GetIntensityLevel(const std::shared_ptr<pipeline::Payload>& payload) const = 0;
};

}  // namespace media
}  // namespace tavrin
