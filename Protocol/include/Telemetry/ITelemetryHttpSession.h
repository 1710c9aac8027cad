#pragma once

#include "Common/System/IPrintable.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace telemetry {

// Moves one upload body to the backend and its answer back, on the calling thread.
class ITelemetryHttpSession : public system::IPrintable {
public:
    ~ITelemetryHttpSession() override = default;

    // True when an answer with status 200 arrived; *response then holds its body, otherwise the
    // failure's text.
    virtual bool TrySend(const std::string& body, std::string* response) = 0;
    // Final: a request in flight ends, a resend wait ends, and every later send fails at once.
    virtual void Abort() = 0;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
