#pragma once

#include "Media/IFrameRateConversionStrategy.h"
#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace media {

// Hands every media payload to a frame rate conversion strategy; control payloads pass unchanged.
class FrameRateConversionFilter final : public pipeline::ISharedPayloadFilter {
public:
    // A null strategy fails with TavrinException.
    explicit FrameRateConversionFilter(const std::shared_ptr<IFrameRateConversionStrategy>& strategy);

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<IFrameRateConversionStrategy> strategy_;
};

}  // namespace media
}  // namespace tavrin
