#include "Http/PocoHttpSession.h"

#include "Common/System/Checks.h"
#include "Http/EndLatchingStreamBuffer.h"
#include "Http/LogSafeUri.h"

#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Timespan.h>

#include <sys/socket.h>

#include <sstream>
#include <stdexcept>

namespace tavrin {
namespace http {
namespace {

constexpr const char* kHttpsScheme = "https";

Poco::Timespan ToTimespan(const std::chrono::microseconds& duration) {
    return Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(duration.count()));
}

std::shared_ptr<threading::IPromise<void>> CreateAbortedPromise(
    const std::shared_ptr<const threading::FutureFactory>& futureFactory) {
    TAVRIN_CHECK(futureFactory != nullptr, "Future factory cannot be null");
    return futureFactory->CreatePromise<void>("");
}

std::shared_ptr<threading::ISharedFuture<void>> ShareFutureOf(threading::IPromise<void>& promise) {
    return promise.GetFuture()->Share();
}

}  // namespace

PocoHttpSession::PocoHttpSession(const std::string& uri, const std::chrono::microseconds& timeout,
                                 const std::chrono::microseconds& keepAliveTimeout,
                                 const std::shared_ptr<const PocoSslContext>& sslContext,
                                 const std::shared_ptr<const threading::FutureFactory>& futureFactory)
    : uri_(uri),
      timeout_(timeout),
      keepAliveTimeout_(keepAliveTimeout),
      sslContext_(sslContext),
      abortedPromise_(CreateAbortedPromise(futureFactory)),
      abortedFuture_(ShareFutureOf(*abortedPromise_)) {
    TAVRIN_CHECK(sslContext_ != nullptr, "SSL context cannot be null");
}

PocoHttpSession::~PocoHttpSession() {
    for (auto& connection : connections_) {
        try {
            connection.second->reset();
        } catch (...) {
            // Closing is all that is left to do.
        }
    }
}

void PocoHttpSession::Abort() {
    if (aborted_.exchange(true)) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& connection : connections_) {
            // Shutting the socket down wakes an exchange blocked on it in another thread; that thread
            // still owns the connection and closes it, so no descriptor is closed under its feet.
            const auto fd = connection.second->socket().impl()->sockfd();
            if (fd != POCO_INVALID_SOCKET) {
                ::shutdown(fd, SHUT_RDWR);
            }
        }
    }
    abortedPromise_->Resolve();
}

bool PocoHttpSession::IsValidForUri(const std::string& uri) const {
    const Poco::URI other(uri);
    return other.getScheme() == uri_.getScheme() && other.getHost() == uri_.getHost() &&
           other.getPort() == uri_.getPort();
}

void PocoHttpSession::SendRequestAndReceiveResponse(
    const std::function<void(std::ostream&)>& bodyWriter,
    const std::function<void(const Poco::Net::HTTPResponse&, std::istream&)>& responseReader,
    Poco::Net::HTTPRequest* request) {
    if (aborted_.load()) {
        Poco::Net::HTTPResponse response(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(kAbortedStatus),
                                         kAbortedReason);
        std::istringstream empty;
        if (responseReader) {
            responseReader(response, empty);
        }
        return;
    }
    const std::shared_ptr<Poco::Net::HTTPClientSession> connection = GetConnectionOfThisThread();

    std::ostream& requestStream = connection->sendRequest(*request);
    if (requestStream.fail() || requestStream.bad()) {
        connection->reset();
        throw std::runtime_error("Failed to send request [" + DescribeRequest(*request) + "]");
    }
    // A connection made while Abort swept the table was not there to be shut down.
    if (aborted_.load()) {
        connection->reset();
        throw std::runtime_error("Session aborted during request [" + DescribeRequest(*request) + "]");
    }
    if (bodyWriter) {
        bodyWriter(requestStream);
    }

    connection->socket().setReceiveTimeout(ToTimespan(timeout_));
    Poco::Net::HTTPResponse response;
    std::istream& received = connection->receiveResponse(response);
    if (received.fail() || received.bad()) {
        connection->reset();
        throw std::runtime_error("Failed to receive response for request [" + DescribeRequest(*request) + "]");
    }
    EndLatchingStreamBuffer bodyBuffer(received.rdbuf());
    std::istream body(&bodyBuffer);
    try {
        if (responseReader) {
            responseReader(response, body);
        }
    } catch (...) {
        DrainBody(*connection, bodyBuffer);
        throw;
    }
    DrainBody(*connection, bodyBuffer);
}

std::shared_ptr<Poco::Net::HTTPClientSession> PocoHttpSession::GetConnectionOfThisThread() {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& connection = connections_[std::this_thread::get_id()];
    if (!connection) {
        if (uri_.getScheme() == kHttpsScheme) {
            connection = std::make_shared<Poco::Net::HTTPSClientSession>(uri_.getHost(), uri_.getPort(),
                                                                         sslContext_->GetContext());
        } else {
            connection = std::make_shared<Poco::Net::HTTPClientSession>(uri_.getHost(), uri_.getPort());
        }
        connection->setTimeout(ToTimespan(timeout_));
        connection->setKeepAliveTimeout(ToTimespan(keepAliveTimeout_));
        connection->setKeepAlive(true);
    }
    return connection;
}

void PocoHttpSession::DrainBody(Poco::Net::HTTPClientSession& connection, EndLatchingStreamBuffer& body) {
    try {
        char block[kDrainBlockSize];
        size_t drained = 0;
        while (!body.ReachedEnd() && drained < kMaxDrainedBytes) {
            drained += static_cast<size_t>(body.sgetn(block, sizeof(block)));
        }
        if (!body.ReachedEnd()) {
            connection.reset();
        }
    } catch (...) {
        connection.reset();
    }
}

std::string PocoHttpSession::DescribeRequest(const Poco::Net::HTTPRequest& request) const {
    return LogSafeUri::Mask(request.getURI()) + "][" + request.getMethod() + "] through session [" +
           LogSafeUri::Mask(uri_.toString());
}

}  // namespace http
}  // namespace tavrin
