/*
 * Lets a test play the source of RTCP feedback. Code under test registers through the origin
 * interface, its listener lands in one of the public event handlers, and the test fires that
 * handler or reads its listener count. Receiver reports, TMMBRs and bit-rate overrides work this
 * way; the other registrations drop the listener and return null.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "CommonTest/FakeApplicationStatus.h"
#include "Protocol/Rtcp/IRtcpDestinationOrigin.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace test {

// The origin's events as the bit-rate side sees them.
class FakeOrigin final : public IRtcpDestinationOrigin {
public:
    // Listeners receive the event by const reference, and InternalDelegateType is the callable
    // type that the interface passes in.
    template <typename T>
    using Handler = event::EventHandler<const T&>;

    void Print(std::ostream* stream) const override { *stream << "FakeOrigin[]"; }
    std::unique_ptr<disposable::IDisposable> RegisterSenderReportHandler(
        const event::EventHandler<const std::shared_ptr<parsing::RtcpSenderReportPacket>&>::InternalDelegateType&)
        override {
        // No event stands behind this registration, so the caller gets no handle to dispose of.
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterReceiverReportHandler(
        const Handler<ReceiverReport>::InternalDelegateType& listener) override {
        // The caller owns the returned registration, which ties the subscription to the caller's
        // lifetime.
        return reports->AddListener(listener, "reports");
    }
    std::unique_ptr<disposable::IDisposable> RegisterKeyFrameRequestObserver(
        const Handler<KeyFrameRequest>::InternalDelegateType&) override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterNackObserver(
        const Handler<rtp::Nack>::InternalDelegateType&) override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        const Handler<TemporaryMaximumMediaStreamBitRateRequest>::InternalDelegateType& listener) override {
        return tmmbrs->AddListener(listener, "tmmbrs");
    }
    std::unique_ptr<disposable::IDisposable> RegisterNewFrameObserver(
        const Handler<rtp::NewFrame>::InternalDelegateType&) override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterBitRateOverrideObserver(
        const Handler<bitrate::BitRateOverride>::InternalDelegateType& listener) override {
        return overrides->AddListener(listener, "overrides");
    }
    rtp::StreamIdentifier GetIdentifier() const override { return rtp::StreamIdentifier(1); }

    // Must stay above the three handlers: their initialisers call it, and members are initialised
    // in declaration order.
    std::shared_ptr<event::EventHandlerFactory> factory =
        std::make_shared<event::EventHandlerFactory>(std::make_shared<disposable::DisposableFactory>());
    // Public so that a test can trigger reports directly and count who is listening.
    std::shared_ptr<Handler<ReceiverReport>> reports = factory->CreateEventHandler<Handler<ReceiverReport>>();
    std::shared_ptr<Handler<TemporaryMaximumMediaStreamBitRateRequest>> tmmbrs =
        factory->CreateEventHandler<Handler<TemporaryMaximumMediaStreamBitRateRequest>>();
    std::shared_ptr<Handler<bitrate::BitRateOverride>> overrides =
        factory->CreateEventHandler<Handler<bitrate::BitRateOverride>>();
};

// Only the network connection type moves.
using FakeNotifier = tavrin::test::FakeApplicationStatus;

}  // namespace test
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
