/*
 * Declares an abstract builder that gathers the parts of one peer connection call by call and then
 * works on them as a whole. The setters return the interface itself, so a chain can go on without
 * knowing the concrete class. InitializeFromSockets and TryBuildMediaStream take no inputs of
 * their own, so whatever they use must have been stored before they are called.
 */
#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Network/IIpAddressFilter.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Network/SocketId.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/PayloadContainer.h"
#include "Protocol/Rtp/RtpTimeSeriesBuilderFactory.h"
#include "Protocol/Sdp/SdpMediaAndSocketsCollection.h"
#include "Webrtc/IStreamOrigin.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {

class IIceAgent;
class IMediaStream;
class RtcSessionDescription;
using protocol::rtp::RtpTimeSeriesBuilderFactory;
class SharedSocketProxy;
class StunUsernameRegistry;
struct WebrtcManagersBySocketId;

// Turns a connection's negotiated descriptions into its media streams and pipelines. Every With...
// operation and AddLocalMediaStream store their argument and return the builder, so that calls chain.
class IMediaStreamBuilder {
public:
    using PayloadFilterList = std::vector<std::shared_ptr<pipeline::IPayloadFilter2<pipeline::PayloadContainer&&>>>;

    virtual ~IMediaStreamBuilder() = default;

    // The description is held through a shared pointer to a mutable object, so a later change by
    // another holder is seen by the builder too.
    virtual IMediaStreamBuilder& WithLocalSdp(const std::shared_ptr<RtcSessionDescription>& localSdp) = 0;
    virtual IMediaStreamBuilder& WithRemoteSdp(const std::shared_ptr<RtcSessionDescription>& remoteSdp) = 0;
    virtual IMediaStreamBuilder& WithSdpMediaAndSocketsCollection(
        const std::shared_ptr<protocol::sdp::SdpMediaAndSocketsCollection>& collection) = 0;
    virtual IMediaStreamBuilder& WithSharedSocketProxy(const std::shared_ptr<SharedSocketProxy>& proxy) = 0;
    virtual IMediaStreamBuilder& WithTimerFactory(const std::shared_ptr<network::ITimerFactory>& timerFactory) = 0;
    virtual IMediaStreamBuilder& WithThreadSafeDispatcher(
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher) = 0;
    virtual IMediaStreamBuilder& WithRtpTimeSeriesBuilderFactory(
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& factory) = 0;
    virtual IMediaStreamBuilder& WithTimeSeriesBuilderFactory(
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& factory) = 0;
    virtual IMediaStreamBuilder& WithStunUsernameRegistry(const std::shared_ptr<StunUsernameRegistry>& registry) = 0;
    // A stored std::function keeps its captures alive: one that captures a shared_ptr to an object
    // which itself holds this builder forms a cycle, and neither is freed.
    virtual IMediaStreamBuilder& WithRtpPipelineInitializedCallback(const std::function<void()>& callback) = 0;
    virtual IMediaStreamBuilder& WithReadyToReceiveRtpPacketsCallback(const std::function<void()>& callback) = 0;
    virtual IMediaStreamBuilder& WithReadyToSendRtcpPacketsCallback(const std::function<void()>& callback) = 0;
    // Unlike the three callbacks above, this one receives a socket id, so the receiver can tell
    // which socket it concerns.
    virtual IMediaStreamBuilder& WithReadyToReceiveRtcpPacketsCallback(
        const std::function<void(const network::SocketId&)>& callback) = 0;
    virtual IMediaStreamBuilder& WithIceAgent(const std::shared_ptr<IIceAgent>& iceAgent) = 0;
    virtual IMediaStreamBuilder& WithIpAddressFilter(
        const std::shared_ptr<const network::IIpAddressFilter>& filter) = 0;
    virtual IMediaStreamBuilder& AddLocalMediaStream(const std::shared_ptr<IMediaStream>& stream) = 0;
    // The id comes by reference and may be a temporary, so an implementation has to copy the value
    // rather than keep the reference.
    virtual IMediaStreamBuilder& WithPeerConnectionId(const std::uint64_t& peerConnectionId) = 0;
    virtual IMediaStreamBuilder& WithWebrtcManagersBySocketId(
        const std::shared_ptr<const WebrtcManagersBySocketId>& managersBySocketId) = 0;
    virtual IMediaStreamBuilder& WithSteamEndingStreams(const std::vector<std::shared_ptr<IStreamOrigin>>& streams) = 0;
    virtual IMediaStreamBuilder& WithFinalPayloadFilters(const PayloadFilterList& filters) = 0;
    // Prepares the socket side of every media section that ends in a socket, on the sockets' dispatchers.
    virtual bool InitializeFromSockets() = 0;
    // Results go into variables the caller owns. The local stream is a shared_ptr inside an
    // optional, so "not set" and "set to an empty pointer" are distinct states: test the optional
    // before reading the pointer. The unique_ptr hands the list of disposables over to the caller,
    // and the const qualifier means a build may not alter the stored settings.
    virtual bool TryBuildMediaStream(std::shared_ptr<IMediaStream>* mediaStream,
                                     boost::optional<std::shared_ptr<IMediaStream>>* localMediaStream,
                                     std::unique_ptr<disposable::DisposableList>* disposables,
                                     std::string* errorMessage) const = 0;
};

}  // namespace webrtc
}  // namespace tavrin
