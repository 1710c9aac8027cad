#pragma once

#include <memory>

namespace tavrin {
namespace webrtc {

class IRtcPeerConnectionBuilder;

// Source of peer-connection builders; each builder is configured and built once.
class IRtcPeerConnectionBuilderFactory {
public:
    virtual ~IRtcPeerConnectionBuilderFactory() = default;

    virtual std::shared_ptr<IRtcPeerConnectionBuilder> CreatePeerConnectionBuilder() const = 0;
};

}  // namespace webrtc
}  // namespace tavrin
