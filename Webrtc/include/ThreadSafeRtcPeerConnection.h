/*
 * Puts a thread boundary in front of a peer connection. Calls that return a value go through
 * WaitForResult and block the caller, work without a result goes through DispatchToInner, and
 * callbacks pass through WrapCallback on the way. In the other direction, the relays listen to the
 * inner connection and raise the same events from handlers owned here. Instances come from the
 * static creation method, which needs a running dispatcher, since construction of the inner
 * connection happens there.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Threading/WaitableDispatcher.h"
#include "Webrtc/IRtcPeerConnection.h"
#include "Webrtc/IRtcPeerConnectionBuilder.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {

// The peer connection as every thread but its own uses it: the calls that touch the inner
// connection run on the connection's dispatcher (at once when called there), getters wait for their
// result, events are relayed with the facade as the connection. The inner connection is built and
// released on that dispatcher.
class ThreadSafeRtcPeerConnection : public IRtcPeerConnection,
                                    public std::enable_shared_from_this<ThreadSafeRtcPeerConnection> {
public:
    // 10'000'000 microseconds are 10 seconds. The limit applies to the creation and is also kept
    // in the connection for its later calls.
    static constexpr std::chrono::microseconds kDefaultCallTimeout{10'000'000};

    // Builds the inner connection with the builder on the dispatcher and waits for it up to
    // callTimeout. False with the builder's reason, or with the time-out's.
    static bool TryCreateThreadSafeRtcPeerConnection(
        const std::shared_ptr<const IRtcPeerConnectionBuilder>& builder,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<threading::IDispatcherFactory>& dispatcherFactory,
        const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<ThreadSafeRtcPeerConnection>* connection,
        std::string* errorMessage, std::chrono::microseconds callTimeout = kDefaultCallTimeout);

    // The last holder may let go on any thread, whereas the inner connection must be released on
    // its dispatcher. peerConnection_ is not const, which allows it to be moved out of this object
    // for that.
    ~ThreadSafeRtcPeerConnection() override;

    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;
    // Fixed once the inner connection is built: answered without a thread hop.
    RtcPeerConnectionIdType GetPeerConnectionId() const override;
    // The outcome arrives only through one of the callbacks. A caller on another thread must not
    // assume that either has run when this returns, and whatever the callbacks capture has to stay
    // valid until then.
    void CreateOffer(const RtcSessionDescriptionCallback& onSuccess,
                     const RtcPeerConnectionErrorCallback& onError) override;
    void CreateOffer(const RtcSessionDescriptionCallback& onSuccess, const RtcPeerConnectionErrorCallback& onError,
                     const std::shared_ptr<RtcOfferOptions>& options) override;
    void CreateAnswer(const RtcSessionDescriptionCallback& onSuccess,
                      const RtcPeerConnectionErrorCallback& onError) override;
    void CreateAnswer(const RtcSessionDescriptionCallback& onSuccess, const RtcPeerConnectionErrorCallback& onError,
                      const std::shared_ptr<RtcOfferOptions>& options) override;
    // Changes to the descriptions depend on their order, so start a step that needs this one from
    // onSuccess and not from the line after the call.
    void SetLocalDescription(const std::shared_ptr<RtcSessionDescription>& description,
                             const RtcPeerConnectionSuccessCallback& onSuccess,
                             const RtcPeerConnectionErrorCallback& onError) override;
    void SetLocalDescription(const std::shared_ptr<RtcSessionDescription>& description,
                             const RtcPeerConnectionSuccessCallback& onSuccess,
                             const RtcPeerConnectionErrorCallback& onError,
                             const std::shared_ptr<protocol::sdp::SdpMediaAndSocketsCollection>& collection) override;
    // The waited getters throw TavrinException "Timed out while calling <name>" when the dispatcher
    // does not answer in time.
    std::shared_ptr<RtcSessionDescription> GetLocalDescription() const override;
    void SetRemoteDescription(const std::shared_ptr<RtcSessionDescription>& description,
                              const RtcPeerConnectionSuccessCallback& onSuccess,
                              const RtcPeerConnectionErrorCallback& onError) override;
    std::shared_ptr<RtcSessionDescription> GetRemoteDescription() const override;
    // Each state getter is a separate trip to the dispatcher. Called from another thread, two in a
    // row are no snapshot: the connection may change between GetSignalingState and
    // GetIceConnectionState.
    RtcSignalingStateType GetSignalingState() const override;
    RtcIceGatheringStateType GetIceGatheringState() const override;
    RtcIceConnectionStateType GetIceConnectionState() const override;
    // Has neither callbacks nor a result, so the signature gives the caller no word on the
    // outcome.
    void UpdateIce(const std::shared_ptr<RtcConfiguration>& configuration) override;
    void AddIceCandidate(const std::shared_ptr<RtcIceCandidate>& candidate,
                         const RtcPeerConnectionSuccessCallback& onSuccess,
                         const RtcPeerConnectionErrorCallback& onError) override;
    // Returns a reference, not a copy, and this class has no such list of its own. Keep the
    // connection alive while using it, and expect the contents to change as candidates are
    // gathered.
    const container::ThreadsafeList<std::shared_ptr<RtcIceCandidate>>& GetLocalIceCandidates() const override;
    // The stream getters return vectors by value: the caller owns the vector, its shared pointers
    // keep the streams alive, and later additions or removals do not show in it.
    std::vector<std::shared_ptr<IMediaStream>> GetStreams() const override;
    std::vector<std::shared_ptr<IMediaStream>> GetLocalStreams() const override;
    std::vector<std::shared_ptr<IMediaStream>> GetRemoteStreams() const override;
    std::vector<std::shared_ptr<IMediaStream>> GetDestinationPipelineHeadMediaStreams() const override;
    // May be out of date on arrival in another thread. Take the size of one GetLocalStreams result
    // when count and contents have to agree.
    uint32_t GetNumberOfLocalStreams() const override;
    uint32_t GetNumberOfRemoteStreams() const override;
    std::shared_ptr<IMediaStream> GetStreamById(MediaStreamIdType id) const override;
    void AddStream(const std::shared_ptr<IMediaStream>& stream) override;
    void AddStream(const std::vector<std::shared_ptr<IStream>>& streams) override;
    void RemoveStream(const std::shared_ptr<IMediaStream>& stream) override;
    // Gives no sign of completion. Use Cleanup and its future when the end of the work matters,
    // but do not wait for that future on the connection's dispatcher.
    void Close() override;
    // This registration and the six after it have an event handler field each in this object,
    // raised by the matching OnRegister method. Listeners thus receive the facade and can call
    // back into it from any thread.
    std::unique_ptr<disposable::IDisposable> RegisterOnNegotiationNeededHandler(
        const ConnectionEventHandler::InternalDelegateType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterOnSignalingStateChangeHandler(
        const ConnectionEventHandler::InternalDelegateType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterOnAddStreamHandler(
        const StreamEventHandler::InternalDelegateType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterOnRemoveStreamHandler(
        const StreamEventHandler::InternalDelegateType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterOnIceCandidateHandler(
        const ConnectionEventHandler::InternalDelegateType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterOnIceConnectionStateChangeHandler(
        const ConnectionEventHandler::InternalDelegateType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterOnIceGatheringStateChangeHandler(
        const ConnectionEventHandler::InternalDelegateType& handler) override;
    // The inner connection's statistics, subscribed on the connection's dispatcher.
    std::shared_ptr<StatsObservable> GetStats() const override;
    std::shared_ptr<const RtpTimeSeriesBuilderFactory> GetRtpTimeSeriesBuilderFactory() const override;
    // The four readiness events have no handler field here and no relay method, unlike the seven
    // connection events above.
    std::unique_ptr<disposable::IDisposable> RegisterReadyToSendRtpPacketsEventHandler(
        const PlainEventHandler::InternalDelegateType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterReadyToReceiveRtpPacketsEventHandler(
        const PlainEventHandler::InternalDelegateType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterReadyToSendRtcpPacketsEventHandler(
        const PlainEventHandler::InternalDelegateType& handler) override;
    // Takes a socket event delegate where its three neighbours take a plain one, so handlers are
    // not interchangeable between them.
    std::unique_ptr<disposable::IDisposable> RegisterReadyToReceiveRtcpPacketsEventHandler(
        const SocketEventHandler::InternalDelegateType& handler) override;
    network::IServer::DispatcherTagType GetDispatcherTag() const override;
    network::SocketId GetSocketId() const override;
    // Returns at once; completes with the inner connection's own clean-up (or with the failure that
    // kept the clean-up from running).
    std::shared_ptr<threading::IFuture<void>> Cleanup() override;
    // Never waits for the dispatcher.
    void Print(std::ostream* stream) const override;
    // Whether the caller runs on the connection's dispatcher, where waiting for the connection deadlocks.
    bool IsOnConnectionThread() const;

    // Public only for std::make_shared; use TryCreateThreadSafeRtcPeerConnection.
    ThreadSafeRtcPeerConnection(
        std::shared_ptr<IRtcPeerConnection> peerConnection,
        std::shared_ptr<threading::ThreadsafeDispatcher> threadsafeDispatcher,
        std::shared_ptr<threading::WaitableDispatcher<threading::ThreadsafeDispatcher>> waitableDispatcher,
        std::shared_ptr<logging::Logger> logger, const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
        std::chrono::microseconds callTimeout);

private:
    // The getter sees a const connection and can only read. T is returned by value, so it should
    // be something that stays valid away from the connection's thread. Capture by value in the
    // getter: a caller that times out leaves its stack frame, and references into it would dangle
    // if the getter ran afterwards.
    template <typename T>
    T WaitForResult(std::function<T(const IRtcPeerConnection&)>&& getter, const char* description,
                    const char* name) const;
    // Gets a mutable connection and returns nothing, so results have to travel through callbacks.
    // The work may run after the caller has returned and must own, by value or shared pointer,
    // everything it uses.
    void DispatchToInner(std::function<void(IRtcPeerConnection&)>&& work, const char* description);
    // The overload is picked by callback type: description, plain success or error. A callback
    // handed to the inner connection without this step bypasses the facade's handling.
    RtcSessionDescriptionCallback WrapCallback(const RtcSessionDescriptionCallback& callback);
    RtcPeerConnectionSuccessCallback WrapCallback(const RtcPeerConnectionSuccessCallback& callback);
    RtcPeerConnectionErrorCallback WrapCallback(const RtcPeerConnectionErrorCallback& callback);
    // Separate from the constructor because relays that refer to this object through
    // shared_from_this need an owning shared pointer first.
    void RegisterRelays();

    // In all seven relay methods the connection parameter is the inner one. It must not be passed
    // on to listeners, who could then call it from a foreign thread without going through the
    // dispatcher.
    void OnRegisterOnNegotiationNeededHandler(const std::shared_ptr<IRtcPeerConnection>& connection);
    void OnRegisterOnSignalingStateChangeHandler(const std::shared_ptr<IRtcPeerConnection>& connection);
    void OnRegisterOnAddStreamHandler(const std::shared_ptr<IRtcPeerConnection>& connection,
                                      const std::shared_ptr<IMediaStream>& stream);
    void OnRegisterOnRemoveStreamHandler(const std::shared_ptr<IRtcPeerConnection>& connection,
                                         const std::shared_ptr<IMediaStream>& stream);
    void OnRegisterOnIceCandidateHandler(const std::shared_ptr<IRtcPeerConnection>& connection);
    void OnRegisterOnIceConnectionStateChangeHandler(const std::shared_ptr<IRtcPeerConnection>& connection);
    void OnRegisterOnIceGatheringStateChangeHandler(const std::shared_ptr<IRtcPeerConnection>& connection);

    // Released last, on the connection's dispatcher (see the destructor).
    std::shared_ptr<IRtcPeerConnection> peerConnection_;
    // Used for work nobody waits for, while waitableDispatcher_ serves the calls that block for an
    // answer.
    const std::shared_ptr<threading::ThreadsafeDispatcher> threadsafeDispatcher_;
    const std::shared_ptr<threading::WaitableDispatcher<threading::ThreadsafeDispatcher>> waitableDispatcher_;
    const std::shared_ptr<logging::Logger> logger_;
    // Set at construction and const, so any thread can read it without locking.
    const RtcPeerConnectionIdType peerConnectionId_;
    // Applies to each waited call separately: with the default, three getters in a row on a stuck
    // dispatcher can block for up to 30 seconds before the third gives up, if the caller catches
    // the first two exceptions.
    const std::chrono::microseconds callTimeout_;
    // The seven handlers are created once and never replaced, so a registration made early stays
    // attached to the handler that the relays raise.
    const std::shared_ptr<ConnectionEventHandler> negotiationNeededEventHandler_;
    const std::shared_ptr<ConnectionEventHandler> signalingStateChangeEventHandler_;
    const std::shared_ptr<StreamEventHandler> addStreamEventHandler_;
    const std::shared_ptr<StreamEventHandler> removeStreamEventHandler_;
    const std::shared_ptr<ConnectionEventHandler> iceCandidateEventHandler_;
    const std::shared_ptr<ConnectionEventHandler> iceConnectionStateChangeEventHandler_;
    const std::shared_ptr<ConnectionEventHandler> iceGatheringStateChangeEventHandler_;
    // As the last member it is destroyed before the event handlers above, so registrations it
    // holds end while their targets still exist. Keep new handler fields above it.
    std::unique_ptr<disposable::DisposableList> disposables_;
};

}  // namespace webrtc
}  // namespace tavrin
