/*
 * Measures the bytes that flow past and logs the rates, while each payload goes on to the sink
 * unchanged. Payloads other than control ones first go through Measure, which feeds their size to
 * the shared calculators, asks these for results and writes a throttled log line. RTP and SRTP
 * payloads are counted a second time without their RTP overhead, so the two rates can be compared.
 */
#include "Pipeline/ThroughputLoggingPayloadFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/Rtp/RtpPayloadInfo.h"

#include <algorithm>
#include <ostream>

namespace tavrin {
namespace pipeline {

ThroughputLoggingPayloadFilter::ThroughputLoggingPayloadFilter(
    const std::shared_ptr<Calculators>& calculators, network::TrafficDirection direction, const std::string& name,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger)
    : calculators_(calculators), direction_(direction), name_(name), timeProvider_(timeProvider), logger_(logger) {}

void ThroughputLoggingPayloadFilter::ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() != MediaType::kControl) {
        Measure(*payload);
    }
    sink(payload);
}

void ThroughputLoggingPayloadFilter::Measure(const Payload& payload) {
    const uint64_t size = payload.GetMediaData()->GetSize();
    auto oldest = calculators_->UpdateThroughput(ThroughputType::kTotal, size);
    if (payload.GetMediaType() == MediaType::kRtp || payload.GetMediaType() == MediaType::kSrtp) {
        const auto& rtp = payload.GetPayloadInfo().GetRtpInfo();
        // The first operand is widened so the whole sum is done in 64 bits. A payload of 1200
        // bytes with header 12, extension 8 and footer 10 has an overhead of 30 and counts as
        // 1170.
        const uint64_t overhead = uint64_t{rtp.headerSize} + rtp.extensionHeaderSize + rtp.footerSize;
        // Inconsistent sizes count as no payload bytes rather than wrapping around.
        const uint64_t withoutOverhead = size > overhead ? size - overhead : 0;
        // The smaller of the values returned by the two updates is kept, as one query below serves
        // both types.
        oldest = std::min(oldest, calculators_->UpdateThroughput(ThroughputType::kWithoutRtpOverhead, withoutOverhead));
    }
    // Leaving on an empty result also protects the read of results_.begin() further down.
    if (!calculators_->TryGetThroughputs(oldest, &results_) || results_.empty()) {
        return;
    }
    // Composed only when the statement passes the throttle and the level.
    logging::ThrottleDecision decision;
    decision.interval = std::chrono::duration_cast<std::chrono::nanoseconds>(kLogInterval);
    // The throttle is asked only once there are results, so payloads without any are not put to
    // it.
    decision.pass = logger_->TryPassThrottle(decision.interval, &decision.dropped);
    for (logging::LogStatement statement(*logger_, logging::LogLevel::Info, decision); statement; statement.Push()) {
        std::ostream& line = statement.Stream();
        line << direction_ << " [" << name_ << "] SSRC [" << payload.GetPayloadIdentifier() << "] Throughput [";
        const char* separator = "";
        for (const auto& [type, calculation] : results_) {
            // The floating-point divisor keeps fractions: 1500 bits per second prints as 1.5kbps.
            line << separator << type << "=" << calculation.bitsPerSecond / 1000.0 << "kbps";
            separator = ", ";
        }
        // The period of the first result stands for all the results in the line.
        line << "] over the last [" << results_.begin()->second.period.count() / 1000 << "ms] with [";
        separator = "";
        for (const auto& [type, calculation] : results_) {
            line << separator << type << "=" << calculation.totalBytes / 1000 << "KB";
            separator = ", ";
        }
        line << "] of total data received";
    }
}

void ThroughputLoggingPayloadFilter::Print(std::ostream* stream) const {
    *stream << "ThroughputLoggingPayloadFilter";
}

}  // namespace pipeline
}  // namespace tavrin
