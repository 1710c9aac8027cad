/*
 * Appends log records to a protobuf batch owned by the caller and reads the server's reply to such
 * a batch.
 */
#include "Protocol/Telemetry/TelemetryLogDataProtobufLink.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/TimeLogging.h"

#include "telemetry.pb.h"

#include <ostream>

namespace tavrin {
namespace protocol {
namespace telemetry {

void TelemetryLogDataProtobufLink::Print(std::ostream* stream) const {
    *stream << "TelemetryLogDataProtobufLink";
}

void TelemetryLogDataProtobufLink::BatchMessage(const ::telemetry::LogData* message,
                                                ::telemetry::StoreLogRecords* batch) const {
    ::telemetry::LogData* element = batch->add_records();
    // MergeFrom adds to what the element holds, so starting from an empty one makes it an exact
    // copy. The source message stays unchanged.
    element->Clear();
    element->MergeFrom(*message);
}

// Puts a warning in the batch in place of dropped records, so that the gap shows up in the log: a
// count of 3 gives "Deleted [3] records".
void TelemetryLogDataProtobufLink::BatchLostMessages(size_t lostCount, ::telemetry::StoreLogRecords* batch) const {
    ::telemetry::LogData* record = batch->add_records();
    record->set_message("Deleted [" + std::to_string(lostCount) + "] records");
    record->set_channel("telemetry");
    record->set_timestamp(logging::TimeLogging::FormatDateTimeInZuluFormat(timeProvider_->GetSystemClockTimePoint()));
    record->set_level(::telemetry::LogDataLevelWarn);
}

std::pair<std::string, uint64_t> TelemetryLogDataProtobufLink::ParseServerResponse(const std::string& answer) const {
    ::telemetry::StoreLogRecordsResponse response;
    // Partial, then checked: a full parse would log the missing fields.
    if (!response.ParsePartialFromString(answer) || !response.IsInitialized()) {
        // An answer that can't be parsed or lacks required fields is reported as an empty status
        // with a count of 0, not as an exception.
        return {"", 0};
    }
    return {response.status(), response.recordcount()};
}

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
