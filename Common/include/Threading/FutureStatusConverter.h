/*
 * Maps the status of a Boost timed wait to this library's own FutureStatus, without state.
 */
#pragma once

#include "Common/Threading/FutureStatus.h"

#include <boost/thread/futures/future_status.hpp>

namespace tavrin {
namespace threading {

class FutureStatusConverter {
public:
    static FutureStatus ConvertFutureStatus(const boost::future_status& status);
};

}  // namespace threading
}  // namespace tavrin
