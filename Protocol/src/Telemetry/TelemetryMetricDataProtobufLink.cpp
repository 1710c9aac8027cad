#include "Protocol/Telemetry/TelemetryMetricDataProtobufLink.h"

#include "Protocol/Telemetry/TelemetryMetric.h"
#include "Protocol/Telemetry/TelemetryMetricConverter.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Environment/RunTimeInformationProvider.h"
#include "Common/System/Checks.h"

#include "telemetry.pb.h"

#include <ostream>

namespace tavrin {
namespace protocol {
namespace telemetry {

void TelemetryMetricDataProtobufLink::Print(std::ostream* stream) const {
    *stream << "TelemetryMetricsDataProtobufLink";
}

void TelemetryMetricDataProtobufLink::BatchMessage(const ::telemetry::MetricData* message,
                                                   ::telemetry::SubmitMetricRecords* batch) const {
    ::telemetry::MetricData* element = batch->add_records();
    element->Clear();
    element->MergeFrom(*message);
}

void TelemetryMetricDataProtobufLink::BatchLostMessages(size_t lostCount,
                                                        ::telemetry::SubmitMetricRecords* batch) const {
    TelemetryMetricFields fields;
    fields.timeStamp = timeProvider_->GetSteadyClockTimePoint();
    fields.metricType = TelemetryTimeSeriesType::MetricDropped;
    fields.runTime = runTimeInformation_->GetRunTime();
    if (batch->records_size() > 0) {
        // Present even when the last record has none: then empty.
        const ::telemetry::MetricData& last = batch->records(batch->records_size() - 1);
        fields.sessionId = last.sessionid();
        fields.streamId = last.streamid();
    }
    fields.source = clientDescription_;
    fields.environment = environmentName_;
    fields.version = version_;
    fields.valueType = TelemetryMetricValueType::Uint64;
    fields.value = TelemetryValue(static_cast<uint64_t>(lostCount));
    const auto record =
        TelemetryMetricConverter::TryConvertToProtobufMetricData(TelemetryMetric(std::move(fields)), timeProvider_);
    TAVRIN_CHECK(record.has_value(), "Unable to convert dropped metric to protobuf format");
    ::telemetry::MetricData* element = batch->add_records();
    element->MergeFrom(**record);
}

std::pair<std::string, uint64_t> TelemetryMetricDataProtobufLink::ParseServerResponse(const std::string& answer) const {
    ::telemetry::SubmitMetricRecordsResponse response;
    // Partial, then checked: a full parse would log the missing fields.
    if (!response.ParsePartialFromString(answer) || !response.IsInitialized()) {
        return {"", 0};
    }
    return {response.status(), response.recordcount()};
}

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
