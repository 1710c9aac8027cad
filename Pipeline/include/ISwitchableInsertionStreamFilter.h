#pragma once

#include "PayloadFlows.h"

namespace tavrin {
namespace pipeline {

// The filter of one insertion stream of a switcher. Switching to the stream may be allowed and
// disallowed from any thread.
class ISwitchableInsertionStreamFilter : public ISharedPayloadFilter {
public:
    virtual void AllowSwitchingTo() = 0;
    virtual void DisallowSwitchingTo() = 0;
};

}  // namespace pipeline
}  // namespace tavrin
