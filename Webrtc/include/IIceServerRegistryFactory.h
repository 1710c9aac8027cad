#pragma once

#include "Webrtc/IIceServerRegistry.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// A new ICE server registry for each ICE agent.
class IIceServerRegistryFactory {
public:
    virtual ~IIceServerRegistryFactory() = default;

    virtual std::shared_ptr<IIceServerRegistry> CreateIceServerRegistry() const = 0;
};

}  // namespace webrtc
}  // namespace tavrin
