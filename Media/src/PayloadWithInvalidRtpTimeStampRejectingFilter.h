/*
 * Declares a pipeline filter that leaves the verdict on each payload to a shared detector and
 * itself only forwards or drops.
 */
#pragma once

#include "Common/Logging/Logger.h"
#include "Media/IInvalidRtpTimeStampDetector.h"
#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace media {

// Drops the payloads whose RTP time stamps the detector judges invalid.
class PayloadWithInvalidRtpTimeStampRejectingFilter final : public pipeline::ISharedPayloadFilter {
public:
    // Neither pointer is checked, here or later: ApplyFilter and Print both dereference the
    // detector, so it must not be null.
    PayloadWithInvalidRtpTimeStampRejectingFilter(const std::shared_ptr<IInvalidRtpTimeStampDetector>& detector,
                                                  const std::shared_ptr<logging::Logger>& logger)
        : detector_(detector), logger_(logger) {}

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<IInvalidRtpTimeStampDetector> detector_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace media
}  // namespace tavrin
