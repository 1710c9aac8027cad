// The backend's answers to a telemetry upload as both links read them. An answer is either a parsed
// answer (its status and stored count, as the message holds them) or the failure pair ("", 0); the two
// links, whose answers share one layout, always agree, and a parsed answer written again reads the same.
#include "Protocol/Telemetry/TelemetryLogDataProtobufLink.h"
#include "Protocol/Telemetry/TelemetryMetricDataProtobufLink.h"

#include "Common/Environment/RunTimeInformationProvider.h"
#include "Common/Environment/TimeProvider.h"

#include "telemetry.pb.h"

#include <google/protobuf/stubs/logging.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace {

using tavrin::protocol::telemetry::TelemetryLogDataProtobufLink;
using tavrin::protocol::telemetry::TelemetryMetricDataProtobufLink;
using Answer = std::pair<std::string, uint64_t>;

// Refused input is reported by the runtime on every run; the reports are not what is fuzzed.
const bool kTelemetryAnswerQuiet = [] {
    google::protobuf::SetLogHandler(nullptr);
    return true;
}();

const TelemetryLogDataProtobufLink& LogLink() {
    static const TelemetryLogDataProtobufLink link(std::make_shared<const tavrin::environment::TimeProvider>());
    return link;
}

const TelemetryMetricDataProtobufLink& MetricLink() {
    static const TelemetryMetricDataProtobufLink link(
        "fuzz", "fuzz/Linux", "0", std::make_shared<const tavrin::environment::TimeProvider>(),
        std::make_shared<const tavrin::environment::RunTimeInformationProvider>());
    return link;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string answer(reinterpret_cast<const char*>(data), size);
    const Answer logs = LogLink().ParseServerResponse(answer);
    const Answer metrics = MetricLink().ParseServerResponse(answer);
    if (logs != metrics) {
        __builtin_trap();
    }

    ::telemetry::StoreLogRecordsResponse message;
    const bool parsed = message.ParsePartialFromString(answer) && message.IsInitialized();
    if (!parsed) {
        if (logs != Answer("", 0)) {
            __builtin_trap();
        }
        return 0;
    }
    if (logs != Answer(message.status(), message.recordcount())) {
        __builtin_trap();
    }
    if (LogLink().ParseServerResponse(message.SerializeAsString()) != logs) {
        __builtin_trap();
    }
    return 0;
}
