#pragma once

#include "Common/System/IPrintable.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace tavrin {
namespace protocol {
namespace telemetry {

// What differs between the log and the metric upload: how a record and the lost-records entry go into
// a batch, and how the backend's answer reads.
template <typename ProtobufType, typename ProtobufBatchType>
class ITelemetryProtobufLink : public system::IPrintable {
public:
    ~ITelemetryProtobufLink() override = default;

    // Appends a copy of the record.
    virtual void BatchMessage(const ProtobufType* message, ProtobufBatchType* batch) const = 0;
    // Appends one record announcing how many records were lost.
    virtual void BatchLostMessages(size_t lostCount, ProtobufBatchType* batch) const = 0;
    // The answer's status and stored count; ("", 0) when it does not parse.
    virtual std::pair<std::string, uint64_t> ParseServerResponse(const std::string& answer) const = 0;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
