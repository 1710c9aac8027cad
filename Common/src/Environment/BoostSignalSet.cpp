/*
 * Turns failures reported by the underlying signal set into exceptions labelled with the operation
 * that failed, so callers of Add and Cancel have no error code to test.
 */
#include "Environment/BoostSignalSet.h"

#include <boost/system/system_error.hpp>

namespace tavrin {
namespace environment {

void BoostSignalSet::Add(int signalNumber) {
    boost::system::error_code error;
    signalSet_.add(signalNumber, error);
    if (error) {
        throw boost::system::system_error(error, "add");
    }
}

void BoostSignalSet::Cancel() {
    boost::system::error_code error;
    signalSet_.cancel(error);
    if (error) {
        throw boost::system::system_error(error, "cancel");
    }
}

}  // namespace environment
}  // namespace tavrin
