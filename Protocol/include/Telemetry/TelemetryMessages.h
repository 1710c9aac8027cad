#pragma once

// The generated telemetry upload messages (package telemetry), declared for the headers that only pass
// them around.
namespace telemetry {
class LogData;
class MetricData;
class StoreLogRecords;
class SubmitMetricRecords;
}  // namespace telemetry
