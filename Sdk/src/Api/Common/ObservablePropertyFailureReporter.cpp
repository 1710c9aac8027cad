#include "Sdk/Api/Common/ObservablePropertyFailureReporter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"

#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace common {

void ObservablePropertyFailureReporter::ReportFailedSubscriber(const char* what) {
    static const auto logger = std::make_shared<logging::Logger>("ObservableProperty", boost::none, false);
    TAVRIN_LOG(logger, Error) << "Subscriber of an observable property failed [" << what << "]";
}

}  // namespace common
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
