#pragma once

#include "Common/Container/ThreadsafeList.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Disposable/IDisposableCollection.h"
#include "Common/Event/EventHandler.h"
#include "Common/Network/IServer.h"
#include "Common/Network/SocketId.h"
#include "Common/Observable/IObservable.h"
#include "Common/Statistics/ITimeSeries.h"
#include "Common/System/IPrintable.h"
#include "Common/Threading/IFuture.h"
#include "Protocol/Rtp/RtpTimeSeriesBuilderFactory.h"
#include "Protocol/Sdp/SdpMediaAndSocketsCollection.h"
#include "Webrtc/IStream.h"
#include "Webrtc/RtcConfiguration.h"
#include "Webrtc/RtcIceCandidate.h"
#include "Webrtc/RtcIceConnectionStateType.h"
#include "Webrtc/RtcIceGatheringStateType.h"

#include <boost/uuid/uuid.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {

class IMediaStream;
class PeerConnectionError;

class RtcOfferOptions;
class RtcSessionDescription;
using protocol::rtp::RtpTimeSeriesBuilderFactory;
enum class RtcSignalingStateType : uint8_t;

// One WebRTC-style peer connection: offer and answer, ICE candidates, media streams, statistics, events
// and teardown. Every callback and listener receives the connection as this interface.
class IRtcPeerConnection : public disposable::IDisposableCollection, public system::IPrintable {
public:
    using RtcPeerConnectionIdType = std::uint64_t;
    using MediaStreamIdType = boost::uuids::uuid;

    using RtcSessionDescriptionCallback =
        std::function<void(const std::shared_ptr<IRtcPeerConnection>& connection,
                           const std::shared_ptr<RtcSessionDescription>& description)>;
    using RtcPeerConnectionSuccessCallback = std::function<void(const std::shared_ptr<IRtcPeerConnection>& connection)>;
    using RtcPeerConnectionErrorCallback = std::function<void(const std::shared_ptr<IRtcPeerConnection>& connection,
                                                              const std::shared_ptr<PeerConnectionError>& error)>;

    using ConnectionEventHandler = event::EventHandler<const std::shared_ptr<IRtcPeerConnection>&>;
    using StreamEventHandler =
        event::EventHandler<const std::shared_ptr<IRtcPeerConnection>&, const std::shared_ptr<IMediaStream>&>;
    using PlainEventHandler = event::EventHandler<>;
    using SocketEventHandler = event::EventHandler<const network::SocketId&>;
    using StatsObservable = observable::IObservable<std::vector<std::shared_ptr<statistics::ITimeSeries>>, std::string>;

    ~IRtcPeerConnection() override = default;

    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override = 0;
    virtual RtcPeerConnectionIdType GetPeerConnectionId() const = 0;
    virtual void CreateOffer(const RtcSessionDescriptionCallback& onSuccess,
                             const RtcPeerConnectionErrorCallback& onError) = 0;
    virtual void CreateOffer(const RtcSessionDescriptionCallback& onSuccess,
                             const RtcPeerConnectionErrorCallback& onError,
                             const std::shared_ptr<RtcOfferOptions>& options) = 0;
    virtual void CreateAnswer(const RtcSessionDescriptionCallback& onSuccess,
                              const RtcPeerConnectionErrorCallback& onError) = 0;
    virtual void CreateAnswer(const RtcSessionDescriptionCallback& onSuccess,
                              const RtcPeerConnectionErrorCallback& onError,
                              const std::shared_ptr<RtcOfferOptions>& options) = 0;
    virtual void SetLocalDescription(const std::shared_ptr<RtcSessionDescription>& description,
                                     const RtcPeerConnectionSuccessCallback& onSuccess,
                                     const RtcPeerConnectionErrorCallback& onError) = 0;
    virtual void SetLocalDescription(
        const std::shared_ptr<RtcSessionDescription>& description, const RtcPeerConnectionSuccessCallback& onSuccess,
        const RtcPeerConnectionErrorCallback& onError,
        const std::shared_ptr<protocol::sdp::SdpMediaAndSocketsCollection>& collection) = 0;
    // Empty until set.
    virtual std::shared_ptr<RtcSessionDescription> GetLocalDescription() const = 0;
    virtual void SetRemoteDescription(const std::shared_ptr<RtcSessionDescription>& description,
                                      const RtcPeerConnectionSuccessCallback& onSuccess,
                                      const RtcPeerConnectionErrorCallback& onError) = 0;
    virtual std::shared_ptr<RtcSessionDescription> GetRemoteDescription() const = 0;
    virtual RtcSignalingStateType GetSignalingState() const = 0;
    virtual RtcIceGatheringStateType GetIceGatheringState() const = 0;
    virtual RtcIceConnectionStateType GetIceConnectionState() const = 0;
    virtual void UpdateIce(const std::shared_ptr<RtcConfiguration>& configuration) = 0;
    virtual void AddIceCandidate(const std::shared_ptr<RtcIceCandidate>& candidate,
                                 const RtcPeerConnectionSuccessCallback& onSuccess,
                                 const RtcPeerConnectionErrorCallback& onError) = 0;
    virtual const container::ThreadsafeList<std::shared_ptr<RtcIceCandidate>>& GetLocalIceCandidates() const = 0;
    virtual std::vector<std::shared_ptr<IMediaStream>> GetStreams() const = 0;
    virtual std::vector<std::shared_ptr<IMediaStream>> GetLocalStreams() const = 0;
    virtual std::vector<std::shared_ptr<IMediaStream>> GetRemoteStreams() const = 0;
    virtual std::vector<std::shared_ptr<IMediaStream>> GetDestinationPipelineHeadMediaStreams() const = 0;
    virtual uint32_t GetNumberOfLocalStreams() const = 0;
    virtual uint32_t GetNumberOfRemoteStreams() const = 0;
    // Empty when no stream has the id.
    virtual std::shared_ptr<IMediaStream> GetStreamById(MediaStreamIdType id) const = 0;
    virtual void AddStream(const std::shared_ptr<IMediaStream>& stream) = 0;
    virtual void AddStream(const std::vector<std::shared_ptr<IStream>>& streams) = 0;
    virtual void RemoveStream(const std::shared_ptr<IMediaStream>& stream) = 0;
    virtual void Close() = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterOnNegotiationNeededHandler(
        const ConnectionEventHandler::InternalDelegateType& handler) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterOnSignalingStateChangeHandler(
        const ConnectionEventHandler::InternalDelegateType& handler) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterOnAddStreamHandler(
        const StreamEventHandler::InternalDelegateType& handler) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterOnRemoveStreamHandler(
        const StreamEventHandler::InternalDelegateType& handler) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterOnIceCandidateHandler(
        const ConnectionEventHandler::InternalDelegateType& handler) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterOnIceConnectionStateChangeHandler(
        const ConnectionEventHandler::InternalDelegateType& handler) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterOnIceGatheringStateChangeHandler(
        const ConnectionEventHandler::InternalDelegateType& handler) = 0;
    virtual std::shared_ptr<StatsObservable> GetStats() const = 0;
    virtual std::shared_ptr<const RtpTimeSeriesBuilderFactory> GetRtpTimeSeriesBuilderFactory() const = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterReadyToSendRtpPacketsEventHandler(
        const PlainEventHandler::InternalDelegateType& handler) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterReadyToReceiveRtpPacketsEventHandler(
        const PlainEventHandler::InternalDelegateType& handler) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterReadyToSendRtcpPacketsEventHandler(
        const PlainEventHandler::InternalDelegateType& handler) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterReadyToReceiveRtcpPacketsEventHandler(
        const SocketEventHandler::InternalDelegateType& handler) = 0;
    virtual network::IServer::DispatcherTagType GetDispatcherTag() const = 0;
    virtual network::SocketId GetSocketId() const = 0;
    virtual std::shared_ptr<threading::IFuture<void>> Cleanup() = 0;
};

}  // namespace webrtc
}  // namespace tavrin
