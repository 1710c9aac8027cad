#pragma once

#include "Environment/BoostTcpSocket.h"
#include "Environment/IoService.h"
#include "Environment/PreIoServiceWorkHandler.h"

#include <utility>

#include <boost/asio/ip/tcp.hpp>

namespace tavrin {
namespace environment {

// A TCP acceptor of a loop, created closed, whose accept completions run inside the loop's hook.
class BoostAcceptor {
public:
    using AcceptorType = boost::asio::ip::tcp::acceptor;

    static constexpr const char* kAsyncAcceptDescription = "BoostAcceptor::AsyncAccept";

    explicit BoostAcceptor(IoService& ioService)
        : preIoServiceWorkProvider_(&ioService.GetPreIoServiceWorkProvider()), acceptor_(ioService.GetIoContext()) {}
    BoostAcceptor(const BoostAcceptor&) = delete;
    BoostAcceptor& operator=(const BoostAcceptor&) = delete;
    // Closes an open descriptor; pending accepts complete with operation_aborted.
    ~BoostAcceptor();

    // Accepts into the given (closed) socket; handler(const boost::system::error_code&). On a closed
    // acceptor it completes at once with the bad-descriptor error.
    template <typename Handler>
    void AsyncAccept(BoostTcpSocket& socket, Handler&& handler) {
        acceptor_.async_accept(socket.GetSocket(),
                               MakePreIoServiceWorkHandler(preIoServiceWorkProvider_, kAsyncAcceptDescription,
                                                           std::forward<Handler>(handler)));
    }

    bool IsOpen() const { return acceptor_.is_open(); }

    AcceptorType& GetAcceptor() { return acceptor_; }
    const AcceptorType& GetAcceptor() const { return acceptor_; }

private:
    const IoService::PreIoServiceWorkProvider* preIoServiceWorkProvider_;
    AcceptorType acceptor_;
};

}  // namespace environment
}  // namespace tavrin
