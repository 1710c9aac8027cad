#pragma once

#include "PayloadFlows.h"

namespace tavrin {
namespace pipeline {

// A filter that ends a pipeline by handing payloads to an outside handler that can be set.
class IDynamicSinkFilter : public ISharedPayloadFilter {
public:
    virtual void SetSinkHandler(const SharedPayloadSinkHandler& handler) = 0;
};

}  // namespace pipeline
}  // namespace tavrin
