#include "Common/Threading/FutureStatusConverter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace threading {

FutureStatus FutureStatusConverter::ConvertFutureStatus(const boost::future_status& status) {
    switch (status) {
        case boost::future_status::ready:
            return FutureStatus::Ready;
        case boost::future_status::timeout:
            return FutureStatus::Timeout;
        case boost::future_status::deferred:
            return FutureStatus::Deferred;
    }
    TAVRIN_FAIL("Unknown future status value [" << static_cast<unsigned>(status) << "]");
}

}  // namespace threading
}  // namespace tavrin
