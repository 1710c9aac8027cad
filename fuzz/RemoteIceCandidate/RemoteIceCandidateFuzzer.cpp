// Remote candidates are trickled by the application from the far peer. The agent either refuses a text
// and leaves the output alone, or gives a candidate value that survives being written and read again.
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Random/UuidGenerator.h"
#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpCandidateAttributeValue.h"
#include "Protocol/Sdp/SdpObjectFactory.h"
#include "Webrtc/IceAgentFactory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace tavrin;

// Offers each input to one long-lived ICE agent as a candidate text and checks both outcomes. A
// valid candidate parsed at start-up serves as a marker in the output pointer, showing whether the
// agent wrote to it. An accepted text is also read and written by the line codecs, and the result
// goes back to the same agent, which must accept it and print the same value.
struct Fixture {
    Fixture() {
        using namespace protocol::sdp;
        const auto disposables = std::make_shared<disposable::DisposableFactory>();
        const auto lineFactory = std::make_shared<const SdpLineFactory>();
        const SdpObjectFactory objects(std::make_shared<const SdpBuilderFactory>(disposables),
                                       std::make_shared<const SdpMediaBuilderFactory>(disposables), lineFactory,
                                       std::make_shared<logging::Logger>("CandidateFuzz", boost::none, false));
        // Kept beside the agent, which is built with the same codecs, so the entry point can read
        // and write lines itself.
        codecs = objects.GetLineValueCodecFactory();
        const auto utilities = std::make_shared<const SdpDefaultBuilderUtilities>(
            lineFactory, std::make_shared<const SdpAttributeValueFactory>(), std::make_shared<random::UuidGenerator>(),
            nullptr);
        const webrtc::IceAgentFactory factory(nullptr, nullptr, codecs, utilities, nullptr,
                                              std::make_shared<const event::EventHandlerFactory>(disposables));
        agent = factory.CreateIceAgent(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       std::make_shared<logging::Logger>("CandidateFuzz", boost::none, false));
        agent->AddIceCandidate(std::make_shared<webrtc::RtcIceCandidate>(
                                   "candidate:1 1 udp 2130379007 192.0.2.1 1 typ host", boost::none, 0),
                               &sentinel);
        // Without a marker, an untouched output and a cleared one would look the same, so a failed
        // setup stops at once.
        if (!sentinel) {
            std::abort();
        }
    }

    std::shared_ptr<const protocol::sdp::SdpLineValueCodecFactory> codecs;
    std::shared_ptr<webrtc::IIceAgent> agent;
    std::shared_ptr<protocol::sdp::SdpCandidateAttributeValue> sentinel;
};

// Turns a value into text, so two separately parsed candidates can be compared by content, not by
// address.
std::string Printed(const protocol::sdp::SdpCandidateAttributeValue& value) {
    std::ostringstream stream;
    value.Print(&stream);
    return stream.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Fixture fixture;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto sentinel = fixture.sentinel;
    auto out = sentinel;
    if (!fixture.agent->AddIceCandidate(std::make_shared<webrtc::RtcIceCandidate>(text, boost::none, 0), &out)) {
        // After a refusal the output may still be the marker or may have been cleared to null;
        // another value aborts.
        if (out != sentinel && out != nullptr) {
            std::abort();
        }
        return 0;
    }
    // Acceptance must replace the marker with a new, non-null value.
    if (out == nullptr || out == sentinel) {
        std::abort();
    }
    // Written and read again, the candidate is the same.
    std::shared_ptr<protocol::sdp::ISdpLineValue> line;
    const auto type = protocol::sdp::SdpLineValueType::kAttribute;
    std::string written;
    // Works from the input text, not from the agent's value. The || makes sure line is set by a
    // successful read before it is dereferenced.
    if (!fixture.codecs->GetReader(type).TryRead(type, text, &line) ||
        !fixture.codecs->GetWriter(type).TryWrite(*line, &written)) {
        std::abort();
    }
    std::shared_ptr<protocol::sdp::SdpCandidateAttributeValue> again;
    // Null at first, again is printed only if the agent accepted the text. That agent has already
    // taken this candidate once, so a repeat must be accepted too.
    if (!fixture.agent->AddIceCandidate(std::make_shared<webrtc::RtcIceCandidate>(written, boost::none, 0), &again) ||
        Printed(*again) != Printed(*out)) {
        std::abort();
    }
    return 0;
}
