#pragma once

#include "Pipeline/Payload.h"

#include <memory>

namespace tavrin {
namespace media {

// Makes the filler payload that a filler insertion trigger stands for.
class IFillerPayloadGenerator {
public:
    virtual ~IFillerPayloadGenerator() = default;

    virtual std::shared_ptr<pipeline::Payload> Generate(const std::shared_ptr<pipeline::Payload>& trigger) const = 0;
};

}  // namespace media
}  // namespace tavrin
