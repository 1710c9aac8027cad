/*
 * Declares the concrete bit-rate controller factory. Its three public overrides take the same
 * parameter list, and the private Create takes that list with a Kind in front, so the kind of
 * control is the one input that tells the cases apart. Collaborators come in once through the
 * constructor, while whatever belongs to a single stream (media section, SSRC, controls, origin,
 * event handler, logger) arrives with each call. Anything that must outlive a call therefore
 * belongs in the returned object, which the caller has to keep.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Protocol/Rtcp/IBitRateControllerFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The three kinds of bit-rate control: relayed streams (strategies for the receivers' feedback),
// streams this process encodes (with increase throttling) and multi-bit-rate layers (with threshold
// switching). Keeps nothing between calls; any thread.
class BitRateControllerFactory final : public IBitRateControllerFactory {
public:
    // Above which a TMMBR counts as unlimited and restarts the strategies: 131071 x 2^15.
    static constexpr uint64_t kUnlimitedTmmbrBitRate = 4294934528u;

    // Each pointer ends up in a const member, so the collaborators are fixed here for the
    // factory's lifetime and cannot be supplied or exchanged later.
    BitRateControllerFactory(
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier);

    std::shared_ptr<disposable::IWrappableInDisposable> CreateBitRateControllerForRelay(
        const std::shared_ptr<sdp::SdpMedia>& media, const rtp::parsing::RtpSsrc& ssrc,
        const bitrate::BitRateControlsType& controls, const std::shared_ptr<IRtcpDestinationOrigin>& origin,
        const std::shared_ptr<bitrate::IBitRateControllerEventHandler>& eventHandler,
        const std::shared_ptr<logging::Logger>& logger) const override;
    // Has the same signature as the relay and multi-bit-rate variants, so calling the wrong one
    // still compiles. The word Origin here means that this process encodes the stream; the origin
    // parameter is passed for all three kinds.
    std::shared_ptr<disposable::IWrappableInDisposable> CreateBitRateControllerForOrigin(
        const std::shared_ptr<sdp::SdpMedia>& media, const rtp::parsing::RtpSsrc& ssrc,
        const bitrate::BitRateControlsType& controls, const std::shared_ptr<IRtcpDestinationOrigin>& origin,
        const std::shared_ptr<bitrate::IBitRateControllerEventHandler>& eventHandler,
        const std::shared_ptr<logging::Logger>& logger) const override;
    std::shared_ptr<disposable::IWrappableInDisposable> CreateBitRateControllerForMbr(
        const std::shared_ptr<sdp::SdpMedia>& media, const rtp::parsing::RtpSsrc& ssrc,
        const bitrate::BitRateControlsType& controls, const std::shared_ptr<IRtcpDestinationOrigin>& origin,
        const std::shared_ptr<bitrate::IBitRateControllerEventHandler>& eventHandler,
        const std::shared_ptr<logging::Logger>& logger) const override;

private:
    // One enumerator for each public Create method. A further kind also needs a method in
    // IBitRateControllerFactory, as callers cannot name this private type.
    enum class Kind { kRelay, kOrigin, kMbr };

    std::shared_ptr<disposable::IWrappableInDisposable> Create(
        Kind kind, const std::shared_ptr<sdp::SdpMedia>& media, const rtp::parsing::RtpSsrc& ssrc,
        const bitrate::BitRateControlsType& controls, const std::shared_ptr<IRtcpDestinationOrigin>& origin,
        const std::shared_ptr<bitrate::IBitRateControllerEventHandler>& eventHandler,
        const std::shared_ptr<logging::Logger>& logger) const;

    // The const members rule out assigning one factory to another; a copy-constructed factory
    // shares the same collaborators.
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
