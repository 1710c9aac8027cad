#pragma once

namespace tavrin {
namespace sdk {
namespace api {
namespace common {

// Logs a property subscriber's callback that threw; delivery to the other subscribers goes on.
class ObservablePropertyFailureReporter {
public:
    static void ReportFailedSubscriber(const char* what);
};

}  // namespace common
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
