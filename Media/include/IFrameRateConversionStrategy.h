#pragma once

#include "Common/System/IPrintable.h"
#include "Pipeline/Payload.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace media {

// Decides which frames of a stream are kept to reach a frame rate.
class IFrameRateConversionStrategy : public system::IPrintable {
public:
    using EmitFunction = std::function<void(const std::shared_ptr<pipeline::Payload>&)>;

    ~IFrameRateConversionStrategy() override = default;

    // Calls emit for each payload let through: none, the one given, or others.
    virtual void ProcessFrame(const std::shared_ptr<pipeline::Payload>& payload, const EmitFunction& emit) = 0;
};

}  // namespace media
}  // namespace tavrin
