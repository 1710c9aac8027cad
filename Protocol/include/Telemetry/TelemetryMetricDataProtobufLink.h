/*
 * Bridges single metric records and the upload batch: records are added to a SubmitMetricRecords,
 * dropped ones are accounted for by a record of their own, and the backend's answer is read back
 * from a string. The link keeps only its construction arguments and its methods are const, so the
 * growing state lives in the caller's batch. Order matters for the loss record: it takes its ids
 * from the batch's last record, so the metrics go in before it.
 */
#pragma once

#include "Protocol/Telemetry/ITelemetryProtobufLink.h"
#include "Protocol/Telemetry/TelemetryMessages.h"

#include <memory>
#include <string>
#include <utility>

namespace tavrin {
namespace environment {
class ITimeProvider;
class RunTimeInformationProvider;
}  // namespace environment
namespace protocol {
namespace telemetry {

// Puts metric records into a SubmitMetricRecords batch and reads the backend's SubmitMetricRecordsResponse.
class TelemetryMetricDataProtobufLink final
    : public ITelemetryProtobufLink<::telemetry::MetricData, ::telemetry::SubmitMetricRecords> {
public:
    // The first three arguments are all strings, so a swapped pair compiles and only shows in the
    // stored values.
    TelemetryMetricDataProtobufLink(std::string environmentName, std::string clientDescription, std::string version,
                                    std::shared_ptr<const environment::ITimeProvider> timeProvider,
                                    std::shared_ptr<const environment::RunTimeInformationProvider> runTimeInformation)
        : environmentName_(std::move(environmentName)),
          clientDescription_(std::move(clientDescription)),
          version_(std::move(version)),
          timeProvider_(std::move(timeProvider)),
          runTimeInformation_(std::move(runTimeInformation)) {}

    void Print(std::ostream* stream) const override;
    void BatchMessage(const ::telemetry::MetricData* message, ::telemetry::SubmitMetricRecords* batch) const override;
    // A "metric dropped" record holding the count, with the session and stream id of the batch's last record.
    void BatchLostMessages(size_t lostCount, ::telemetry::SubmitMetricRecords* batch) const override;
    std::pair<std::string, uint64_t> ParseServerResponse(const std::string& answer) const override;

    // These getters return references into the link, valid only while it lives.
    const std::string& GetEnvironmentName() const { return environmentName_; }
    const std::string& GetClientDescription() const { return clientDescription_; }
    const std::string& GetVersion() const { return version_; }

private:
    const std::string environmentName_;
    const std::string clientDescription_;
    const std::string version_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const environment::RunTimeInformationProvider> runTimeInformation_;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
