#pragma once

#include "Common/System/IPrintable.h"
#include "Pipeline/Payload.h"

#include <memory>

namespace tavrin {
namespace media {

// Judges whether a payload's RTP time stamp follows its sequence number; learns from each call.
class IInvalidRtpTimeStampDetector : public system::IPrintable {
public:
    ~IInvalidRtpTimeStampDetector() override = default;

    virtual bool IsRtpTimeStampValid(const std::shared_ptr<pipeline::Payload>& payload) = 0;
};

}  // namespace media
}  // namespace tavrin
