/*
 * Lets a test drive the numbering, FEC, state and mute code of the common base directly, with no
 * real input streams behind it. Payloads go in through Forward and RepairFec and run the base's
 * own code, while the Raise methods and BreakStretch call its handlers as if an input had changed.
 * Calls in the other direction land in overrides that count them or answer from public fields,
 * which a test can set beforehand and read afterwards.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Stream/Switching/BaseSwitchingStreamStrategy.h"

#include <functional>
#include <memory>
#include <utility>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace test {

// The common base with its numbering opened up, the inputs and their state played by the test.
class SwitchingTestStrategy final : public BaseSwitchingStreamStrategy {
public:
    // Numbering state of one simulated input. Forward hands the base pointers to both fields, so
    // keep one Input per simulated input and reuse it for its successive payloads.
    struct Input {
        uint64_t firstFragmentSequenceNumber = 0;
        boost::optional<uint64_t> firstFragmentOriginSequenceNumber;
    };

    explicit SwitchingTestStrategy(const boost::optional<protocol::rtp::fec::FecOptions>& fecOptions = boost::none)
        : SwitchingTestStrategy(std::make_shared<const memory::BufferFactory>(), fecOptions) {}

    // The rewriter and the base share the one buffer factory passed in.
    SwitchingTestStrategy(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                          const boost::optional<protocol::rtp::fec::FecOptions>& fecOptions)
        : BaseSwitchingStreamStrategy(std::make_shared<const event::EventHandlerFactory>(
                                          std::make_shared<const disposable::DisposableFactory>()),
                                      std::make_shared<const pipeline::PayloadFactory>(),
                                      std::make_shared<const protocol::rtp::RenumberingPayloadRewriter>(bufferFactory),
                                      fecOptions, bufferFactory,
                                      std::make_shared<logging::Logger>("SwitchingTest", boost::none, false)) {}

    // The payload as it leaves the output when it comes from the input.
    std::shared_ptr<pipeline::Payload> Forward(Input* input, const std::shared_ptr<pipeline::Payload>& payload,
                                               bool isAudioStream = false) {
        // Numbers come first because the update below needs them; the base can also change the
        // Input here, so the order of Forward calls matters.
        GeneratedSequenceNumbers numbers = GenerateSequenceNumbers(
            isAudioStream, payload, &input->firstFragmentSequenceNumber, &input->firstFragmentOriginSequenceNumber);
        pipeline::PayloadBuilder builder;
        // The origin information is moved out, so numbers.originSequenceNumberInfo must not be
        // read after this call.
        UpdateSequenceNumbers(payload, numbers.sequenceNumber, std::move(numbers.originSequenceNumberInfo), &builder);
        return builder.BuildPayloadWithMoving();
    }
    std::shared_ptr<pipeline::Payload> RepairFec(const std::shared_ptr<pipeline::Payload>& payload,
                                                 uint64_t sequenceNumber) const {
        // Takes the new number straight from the caller, with no Input involved.
        return EnsureFecPropertiesAreCorrectForNewSequenceNumber(payload, sequenceNumber);
    }
    void RaiseInputState(webrtc::StreamStateType state) { OnStateChanged(state); }
    void BreakStretch() { StartNewStretch(); }
    // Reports kMuted to the base but leaves inputMuteState alone; a test that needs both to agree
    // sets the field too.
    void RaiseInputMute() { OnMuteStateChange(webrtc::StreamMuteState::kMuted); }

    std::shared_ptr<webrtc::ISwitchingStreamStrategy> CloneSwitchingStreamStrategy(
        const boost::uuids::uuid&, const std::shared_ptr<threading::ThreadsafeDispatcher>&,
        const std::shared_ptr<logging::Logger>&) const override {
        // Clones are null here, so a test must not use the result.
        return nullptr;
    }
    void CreateBitRateController(
        const std::shared_ptr<webrtc::IStreamOrigin>&,
        const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>&) const override {}
    void ProcessTmmbn(const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification&) override {}
    void RequestKeyFrame() override {}
    std::shared_ptr<protocol::sdp::Sdp> GetSdp() const override { return nullptr; }
    std::pair<system::BitsPerSecond, system::BitsPerSecond> GetBitRateRange() const override {
        return {system::BitsPerSecond(), system::BitsPerSecond()};
    }

    // Starts as an empty lambda and not an empty std::function, which would throw when
    // RegisterOnEventsOfStreams calls it.
    std::function<void()> onRegister = [] {};
    webrtc::StreamMuteState inputMuteState = webrtc::StreamMuteState::kUnmuted;
    int closeInternalCalls = 0;
    int registerCalls = 0;

protected:
    void CloseInternal() override { ++closeInternalCalls; }
    webrtc::StreamMuteState GetMuteStateInternal() const override { return inputMuteState; }
    void RegisterOnEventsOfStreams() override {
        // Counted before the callback, so onRegister already sees its own call in registerCalls.
        ++registerCalls;
        onRegister();
    }
};

}  // namespace test
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
