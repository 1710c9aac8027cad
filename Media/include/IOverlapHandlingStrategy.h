#pragma once

#include "Common/System/IPrintable.h"
#include "Pipeline/Payload.h"

#include <memory>

namespace tavrin {
namespace media {

// Decides what happens when the time spans of successive payloads overlap.
class IOverlapHandlingStrategy : public system::IPrintable {
public:
    ~IOverlapHandlingStrategy() override = default;

    // True when *output is to be passed on; false when nothing is passed on for this payload.
    virtual bool TryHandleOverlap(const std::shared_ptr<pipeline::Payload>& payload,
                                  std::shared_ptr<pipeline::Payload>* output) = 0;
};

}  // namespace media
}  // namespace tavrin
