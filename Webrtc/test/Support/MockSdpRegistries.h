#pragma once

#include "Webrtc/ILocalSdpRegistry.h"
#include "Webrtc/IRemoteSdpRegistry.h"

#include <gmock/gmock.h>

namespace tavrin {
namespace webrtc {
namespace test {

class MockLocalSdpRegistry : public ILocalSdpRegistry {
public:
    using SocketIdToContainers =
        std::unordered_map<network::SocketId, std::vector<std::shared_ptr<protocol::sdp::SdpMediaContainer>>>;

    MOCK_METHOD(std::unique_ptr<disposable::IDisposable>, CreateManagers,
                (const SocketIdToContainers&, const std::shared_ptr<const WebrtcManagersBySocketId>&,
                 const std::shared_ptr<protocol::stun::StunConnectionCollection>&,
                 const std::shared_ptr<protocol::dtls::IDtlsContextManager>&,
                 const std::shared_ptr<network::ITimerFactory>&, const std::shared_ptr<logging::Logger>&),
                (override));
    MOCK_METHOD(bool, TryRegisterLocalSdp,
                (const std::shared_ptr<protocol::sdp::Sdp>&,
                 const std::shared_ptr<const protocol::dtls::IDtlsContextManager>&,
                 const protocol::sdp::SdpMediaAndSocketsCollection&,
                 const std::shared_ptr<const WebrtcManagersBySocketId>&, const std::shared_ptr<logging::Logger>&),
                (override));
};

class MockRemoteSdpRegistry : public IRemoteSdpRegistry {
public:
    MOCK_METHOD(bool, TryInitializeConnectionManagersWithUsernames,
                (const std::shared_ptr<protocol::sdp::Sdp>&,
                 const std::vector<protocol::sdp::SdpMediaAndIceCredentials>&,
                 const protocol::sdp::SdpMediaAndSocketsCollection&, const std::shared_ptr<IIceAgent>&),
                (override));
    MOCK_METHOD(bool, TryRegisterRemoteSdp,
                (const std::shared_ptr<protocol::sdp::Sdp>&,
                 const std::shared_ptr<const protocol::dtls::IDtlsContextManager>&,
                 const protocol::sdp::SdpMediaAndSocketsCollection&,
                 const std::shared_ptr<const WebrtcManagersBySocketId>&, const std::shared_ptr<logging::Logger>&),
                (override));
};

}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
