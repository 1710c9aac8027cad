#pragma once

#include "IPayloadFilter2.h"
#include "MediaSinkHandler2.h"
#include "Payload.h"
#include "PayloadContainer.h"

#include <memory>

namespace tavrin {
namespace pipeline {

// The two payload flows: shared immutable payloads, and containers moved along the RTP send path.
using SharedPayloadFlow = const std::shared_ptr<Payload>&;
using ContainerFlow = PayloadContainer&&;

using ISharedPayloadFilter = IPayloadFilter2<SharedPayloadFlow>;
using IContainerFilter = IPayloadFilter2<ContainerFlow>;
using SharedPayloadSinkHandler = MediaSinkHandler2<SharedPayloadFlow>;
using ContainerSinkHandler = MediaSinkHandler2<ContainerFlow>;

}  // namespace pipeline
}  // namespace tavrin
