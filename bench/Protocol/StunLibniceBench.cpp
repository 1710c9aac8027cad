// STUN Binding requests built and validated as an ICE agent does, against libnice's STUN agent in
// alternating blocks of the same run:
//  - build: an ICE connectivity check (USERNAME, PRIORITY, ICE-CONTROLLING, USE-CANDIDATE) finished
//    with MESSAGE-INTEGRITY and FINGERPRINT, against stun_agent_init_request, the appends and
//    stun_agent_finish_message;
//  - validate: the RFC 5769 sample request of the interoperability corpus (SOFTWARE, PRIORITY,
//    ICE-CONTROLLED, USERNAME, MESSAGE-INTEGRITY, FINGERPRINT) read with both checks, against
//    stun_agent_validate with the short-term password.
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeReaderFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeWriterFactory.h"
#include "Protocol/Stun/Parsing/StunHeaderReader.h"
#include "Protocol/Stun/Parsing/StunIceControllingAttribute.h"
#include "Protocol/Stun/Parsing/StunMessageFactory.h"
#include "Protocol/Stun/Parsing/StunMessageReader.h"
#include "Protocol/Stun/Parsing/StunMessageWriterFactory.h"
#include "Protocol/Stun/Parsing/StunPriorityAttribute.h"
#include "Protocol/Stun/Parsing/StunUseCandidateAttribute.h"
#include "Protocol/Stun/Parsing/StunUsernameAttribute.h"

#include "Support/InteropCorpus.h"
#include "Support/Race.h"

#include <benchmark/benchmark.h>
#include <stun/stunagent.h>
#include <stun/stunmessage.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// libnice's C names (StunMessage, StunTransactionId, ...) stand in the global namespace; ours are qualified.
namespace stunparsing = tavrin::protocol::stun::parsing;
using tavrin::memory::Buffer2;
using tavrin::memory::Buffer2View;

// The values up to the tie-breaker go to both codecs, so the two checks carry attributes of the
// same sizes and can be compared by length.
const std::string kUsername = "Xk3dQ9pLm2Rt7vWz:Yb4eN8sJ";
const std::string kPassword = "aB1tE7fK0iZ7cL1wD2zN3y";  // an ICE password: 22 characters
constexpr uint32_t kPriority = 1853693695;
constexpr uint64_t kTieBreaker = 0x0102030405060708;
// Used by our writer only. libnice makes up an id of its own for each request, so the two messages
// are never equal byte for byte.
const stunparsing::StunTransactionId kTransactionId = {0x5a, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// The password of the RFC 5769 sample request (section 2.1).
const std::string kSamplePassword = "VOgYmcXo6WrTqBz/QlBxDz";

// The codec as the object factories assemble it.
struct Codec {
    // The reader and writer are constructed from the members above them, so the order of
    // declaration is also the order of construction and must be kept.
    std::shared_ptr<tavrin::memory::BufferFactory> bufferFactory = std::make_shared<tavrin::memory::BufferFactory>();
    std::shared_ptr<stunparsing::StunMessageFactory> messageFactory =
        std::make_shared<stunparsing::StunMessageFactory>();
    std::shared_ptr<const stunparsing::StunHeaderReader> headerReader =
        std::make_shared<stunparsing::StunHeaderReader>();
    std::shared_ptr<stunparsing::StunAttributeReaderFactory> attributeReaderFactory =
        std::make_shared<stunparsing::StunAttributeReaderFactory>();
    stunparsing::StunMessageReader reader{headerReader, messageFactory,
                                          attributeReaderFactory->GetAttributeHeaderReader(), attributeReaderFactory,
                                          nullptr};
    std::shared_ptr<stunparsing::StunMessageWriter> writer =
        stunparsing::StunMessageWriterFactory(bufferFactory, std::make_shared<stunparsing::StunAttributeFactory>(),
                                              std::make_shared<stunparsing::StunAttributeWriterFactory>(bufferFactory))
            .CreateStunMessageWriter();
};

// libnice's agent for ICE checks: RFC 5389 messages, short-term credentials, FINGERPRINT.
class NiceAgent {
public:
    NiceAgent() {
        // The agent keeps the pointer to the attribute list and does not copy it, so the list has
        // to outlive the agent; a static member does. The fingerprint flag makes the agent append
        // FINGERPRINT when it finishes a message and expect it when it validates one.
        stun_agent_init(&agent_, kKnownAttributes, STUN_COMPATIBILITY_RFC5389,
                        static_cast<StunAgentUsageFlags>(STUN_AGENT_USAGE_SHORT_TERM_CREDENTIALS |
                                                         STUN_AGENT_USAGE_USE_FINGERPRINT));
    }

    // The message object only describes the caller's buffer: each append writes straight into it.
    // The result is the finished length, or 0 when libnice could not finish the message.
    size_t BuildCheck(uint8_t* buffer, size_t capacity) {
        StunMessage message;
        stun_agent_init_request(&agent_, &message, buffer, capacity, STUN_BINDING);
        stun_message_append_string(&message, STUN_ATTRIBUTE_USERNAME, kUsername.c_str());
        stun_message_append32(&message, STUN_ATTRIBUTE_PRIORITY, kPriority);
        stun_message_append64(&message, STUN_ATTRIBUTE_ICE_CONTROLLING, kTieBreaker);
        stun_message_append_flag(&message, STUN_ATTRIBUTE_USE_CANDIDATE);
        // This call appends MESSAGE-INTEGRITY and FINGERPRINT, which cover what stands before
        // them, so every other attribute has to be appended first.
        const size_t length = stun_agent_finish_message(
            &agent_, &message, reinterpret_cast<const uint8_t*>(kPassword.data()), kPassword.size());
        // The agent keeps each request's id for its response; no response comes here.
        StunTransactionId id;
        // The agent's table of outstanding requests has a fixed size. If ids were not released, it
        // would fill up during the run and finishing would then fail with length 0. The release is
        // part of libnice's measured time.
        stun_message_id(&message, id);
        stun_agent_forget_transaction(&agent_, id);
        return length;
    }

    bool Validate(const uint8_t* bytes, size_t length) {
        StunMessage message;
        // Validation asks for the password through the callback and recomputes both checksums. Any
        // status but success counts as a failure, including an unknown mandatory attribute.
        return stun_agent_validate(&agent_, &message, bytes, length, &NiceAgent::SamplePassword, nullptr) ==
               STUN_VALIDATION_SUCCESS;
    }

private:
    // Static, so that it fits libnice's C function pointer. It ignores the username and lends out
    // the constant's own bytes without a copy; the cast only satisfies the signature. Returning
    // true tells the agent that a password was found.
    static bool SamplePassword(StunAgent*, StunMessage*, uint8_t*, uint16_t, uint8_t** password, size_t* length,
                               void*) {
        *password = reinterpret_cast<uint8_t*>(const_cast<char*>(kSamplePassword.data()));
        *length = kSamplePassword.size();
        return true;
    }

    // The list ends with 0. A request with an unlisted attribute from the comprehension-required
    // range would not validate; SOFTWARE in the sample is from the optional range and needs no
    // entry.
    static constexpr uint16_t kKnownAttributes[] = {STUN_ATTRIBUTE_USERNAME,       STUN_ATTRIBUTE_MESSAGE_INTEGRITY,
                                                    STUN_ATTRIBUTE_FINGERPRINT,    STUN_ATTRIBUTE_PRIORITY,
                                                    STUN_ATTRIBUTE_USE_CANDIDATE,  STUN_ATTRIBUTE_ICE_CONTROLLING,
                                                    STUN_ATTRIBUTE_ICE_CONTROLLED, 0};
    StunAgent agent_;
};

void BM_StunBuildCheckAgainstLibnice(benchmark::State& state) {
    const Codec codec;
    NiceAgent nice;
    uint8_t theirs[STUN_MAX_MESSAGE_SIZE];
    // Both lengths are overwritten by each run, so after the race they hold those of the last
    // message on either side.
    size_t oursLength = 0;
    size_t theirsLength = 0;
    tavrin::bench::RaceReference(
        state,
        [&](uint64_t) {
            // The message object is built anew for each run, as libnice also starts from an empty
            // message each time. Both sides thus pay for the attributes as well as for the
            // checksums.
            auto message = codec.messageFactory->CreateStunMessage(stunparsing::StunMessageClass::kRequest,
                                                                   stunparsing::StunMessageMethod::kBinding);
            message->EmplaceAttribute<stunparsing::StunUsernameAttribute>(kUsername);
            message->EmplaceAttribute<stunparsing::StunPriorityAttribute>(kPriority);
            message->EmplaceAttribute<stunparsing::StunIceControllingAttribute>(kTieBreaker);
            message->EmplaceAttribute<stunparsing::StunUseCandidateAttribute>();
            message->SetPassword(kPassword);
            Buffer2 output;
            oursLength = codec.writer->AddToBuffer(true, message, kTransactionId, &output);
            benchmark::DoNotOptimize(output);
        },
        [&](uint64_t) { theirsLength = nice.BuildCheck(theirs, sizeof(theirs)); });
    // Equal lengths show that both sides wrote the same amount of data; the contents differ at
    // least in the transaction id. Zero is tested separately, since two failures would otherwise
    // count as equal.
    if (oursLength == 0 || oursLength != theirsLength) {
        state.SkipWithError("the checks differ in length");
    }
    state.counters["bytes"] = static_cast<double>(oursLength);
}
BENCHMARK(BM_StunBuildCheckAgainstLibnice)->UseManualTime();

void BM_StunValidateRequestAgainstLibnice(benchmark::State& state) {
    std::string bytes;
    // Without the sample there is nothing to measure, so the function leaves before any iteration
    // has run.
    if (!tavrin::bench::TryReadCorpusFile(state, "stun/rfc5769_2.1_binding_request_short_term.bin", &bytes)) {
        return;
    }
    const Codec codec;
    // Size and capacity are exactly the file's length, so the view made from this buffer covers
    // the message and nothing behind it. The copy is made once, outside the race.
    Buffer2 received = codec.bufferFactory->CreateBuffer2(bytes.size(), bytes.size());
    std::memcpy(received.GetFragment(0).GetBytes(), bytes.data(), bytes.size());
    NiceAgent nice;
    // Shared by both sides and only ever cleared, so a single failed validation by either is still
    // visible after the race.
    bool valid = true;
    tavrin::bench::RaceReference(
        state,
        [&](uint64_t) {
            const Buffer2View<const uint8_t*> view(received);
            std::shared_ptr<stunparsing::StunHeader> header;
            std::shared_ptr<stunparsing::StunMessage> message;
            // Within the chain a failure stops the later steps, which need the earlier results.
            // The &= itself always evaluates its right side, so after one failure the following
            // runs still do their full work.
            valid &= codec.headerReader->TryRead(view, &header) &&
                     codec.reader.TryBuildMessageStructure(view, header, &message) && message->VerifyFingerprint() &&
                     message->VerifyIntegrity(kSamplePassword);
        },
        [&](uint64_t) { valid &= nice.Validate(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); });
    // A side that rejects the sample may stop early and appear fast, so the result is marked as an
    // error.
    if (!valid) {
        state.SkipWithError("the sample request did not validate");
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_StunValidateRequestAgainstLibnice)->UseManualTime();

}  // namespace
