#pragma once

#include "Environment/IoService.h"
#include "Environment/PreIoServiceWorkHandler.h"

#include <utility>

#include <boost/asio/signal_set.hpp>

namespace tavrin {
namespace environment {

// A signal set of a loop. While a set holds a signal, the signal goes to every set holding it
// instead of taking its default action; one that arrives with no wait pending completes the next.
class BoostSignalSet {
public:
    static constexpr const char* kAsyncWaitDescription = "BoostSignalSet::AsyncWait";

    explicit BoostSignalSet(IoService& ioService)
        : preIoServiceWorkProvider_(&ioService.GetPreIoServiceWorkProvider()), signalSet_(ioService.GetIoContext()) {}

    // Throws boost::system::system_error ("add") on failure.
    void Add(int signalNumber);

    // handler(const boost::system::error_code&, int signalNumber)
    template <typename Handler>
    void AsyncWait(Handler&& handler) {
        signalSet_.async_wait(MakePreIoServiceWorkHandler(preIoServiceWorkProvider_, kAsyncWaitDescription,
                                                          std::forward<Handler>(handler)));
    }

    // Pending waits complete with operation_aborted; throws boost::system::system_error ("cancel").
    void Cancel();

private:
    const IoService::PreIoServiceWorkProvider* preIoServiceWorkProvider_;
    boost::asio::signal_set signalSet_;
};

}  // namespace environment
}  // namespace tavrin
