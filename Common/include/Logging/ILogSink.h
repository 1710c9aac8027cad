#pragma once

#include "Common/Logging/ILogRecord.h"

namespace tavrin {
namespace logging {

// A sink of the program's own, attached to the logging core through Logging::RegisterSynchronousSink.
class ILogSink {
public:
    virtual ~ILogSink() = default;

    virtual void Consume(const ILogRecord& record) = 0;
};

}  // namespace logging
}  // namespace tavrin
