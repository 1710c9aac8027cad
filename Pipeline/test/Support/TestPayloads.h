/*
 * Builds small payloads for pipeline tests and records what a filter passes on. A test makes
 * payloads with the Make functions, hands them to a filter together with a Collector's sink, and
 * then compares the labels or the received payloads. The printing helpers turn payloads and other
 * streamable values into strings for comparison.
 */
#pragma once

#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Common/System/TavrinDebugAssert.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace pipeline {
namespace test {

using SharedFlow = const std::shared_ptr<Payload>&;
using SharedFilter = IPayloadFilter2<SharedFlow>;
using SharedSink = MediaSinkHandler2<SharedFlow>;

// The default identifier shows up as "ID=7" in log texts that tests compare literally, so changing
// it breaks them.
inline std::shared_ptr<Payload> MakePayload(MediaType type, MediaProtocol protocol, uint64_t sequenceNumber,
                                            uint64_t identifier = 7) {
    PayloadBuilder builder;
    return builder.WithMediaType(type)
        .WithMediaProtocol(protocol)
        .WithSequenceNumber(sequenceNumber)
        .WithPayloadIdentifier(PayloadIdentifier(identifier))
        .BuildPayload();
}

inline std::shared_ptr<Payload> MakeVideo(uint64_t sequenceNumber) {
    return MakePayload(MediaType::kVideo, MediaProtocol::kVp8, sequenceNumber);
}

inline std::shared_ptr<Payload> MakeControl(uint64_t sequenceNumber,
                                            control::ControlPayloadType type = control::ControlPayloadType::kPlay) {
    PayloadBuilder builder;
    return builder.WithMediaType(MediaType::kControl)
        .WithMediaProtocol(MediaProtocol::kTavrin)
        .WithSequenceNumber(sequenceNumber)
        .WithPayloadInfo(PayloadInfo(control::ControlPayloadInfo(type)))
        .BuildPayload();
}

// Every failed log-only check is written while the guard lives (no 5-second throttle per site), so
// that a test sees its own reports whatever ran before it in the process.
class ScopedUnthrottledChecks {
public:
    // The exchange reads the old setting and turns throttling off in one atomic step. The
    // destructor puts that setting back, so nested guards work as long as they end in reverse
    // order.
    ScopedUnthrottledChecks() : previous_(system::TavrinDebugAssert::throttleLogging.exchange(false)) {}
    ~ScopedUnthrottledChecks() { system::TavrinDebugAssert::throttleLogging.store(previous_); }

private:
    bool previous_;
};

// Collects what reaches the end of a pipeline, as "<type>#<sequence number>".
class Collector {
public:
    // The sink holds a plain pointer to this Collector, which therefore must outlive the sink and
    // stay in place. Storing a copy of the shared_ptr keeps the payload alive and lets tests
    // compare object identity.
    SharedSink Sink() {
        return SharedSink([this](SharedFlow payload) { received_.push_back(payload); });
    }

    std::vector<std::string> Labels() const {
        std::vector<std::string> labels;
        for (const auto& payload : received_) {
            std::ostringstream label;
            label << payload->GetMediaType() << "#" << payload->GetSequenceNumber();
            labels.push_back(label.str());
        }
        return labels;
    }

    // This is a live view, not a snapshot: a later payload may reallocate the vector and
    // invalidate references to its elements.
    const std::vector<std::shared_ptr<Payload>>& Received() const { return received_; }

private:
    std::vector<std::shared_ptr<Payload>> received_;
};

// A filter doing what a function of (payload, sink) does.
class LambdaFilter : public SharedFilter {
public:
    using Function = std::function<void(SharedFlow, const SharedSink&)>;
    LambdaFilter(std::string name, Function function) : name_(std::move(name)), function_(std::move(function)) {}

    // The function alone decides whether the sink is called, how often and with which payload. An
    // empty function would throw std::bad_function_call here.
    void ApplyFilter(SharedFlow payload, const SharedSink& sink) override { function_(payload, sink); }
    void Print(std::ostream* stream) const override { *stream << name_ << "[]"; }

private:
    std::string name_;
    Function function_;
};

inline std::string Verbose(const Payload& payload) {
    std::ostringstream stream;
    // The manipulator has to come before the payload to affect how it prints. The stream is local,
    // so the setting does not reach other output.
    stream << logging::LoggingVerbosityHelper::Verbose << payload;
    return stream.str();
}

inline std::string Short(const Payload& payload) {
    std::ostringstream stream;
    stream << payload;
    return stream.str();
}

template <typename T>
std::string Printed(const T& value) {
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

}  // namespace test
}  // namespace pipeline
}  // namespace tavrin
