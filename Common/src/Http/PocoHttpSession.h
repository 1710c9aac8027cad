#pragma once

#include "Common/Http/ISession.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/IPromise.h"
#include "Common/Threading/ISharedFuture.h"
#include "Http/EndLatchingStreamBuffer.h"
#include "Http/PocoSslContext.h"

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/URI.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>
#include <unordered_map>

namespace tavrin {
namespace http {

// Connections to one origin, one persistent connection per calling thread, so that threads never share a
// connection while each reuses its own. HTTPS connections verify the server with the process's TLS context.
// Abort interrupts every connection and answers later exchanges locally, for good.
class PocoHttpSession final : public ISession {
public:
    static constexpr int kAbortedStatus = 400;
    static constexpr const char* kAbortedReason = "Reusing an aborted PocoHttpSession";
    static constexpr size_t kDrainBlockSize = 8192;
    // A longer rest of a body costs a new connection rather than its transfer.
    static constexpr size_t kMaxDrainedBytes = 1 << 20;

    PocoHttpSession(const std::string& uri, const std::chrono::microseconds& timeout,
                    const std::chrono::microseconds& keepAliveTimeout,
                    const std::shared_ptr<const PocoSslContext>& sslContext,
                    const std::shared_ptr<const threading::FutureFactory>& futureFactory);
    ~PocoHttpSession() override;
    PocoHttpSession(const PocoHttpSession&) = delete;
    PocoHttpSession& operator=(const PocoHttpSession&) = delete;

    void Abort() override;
    bool IsAborted() const override { return aborted_.load(); }
    bool IsValidForUri(const std::string& uri) const override;

    // Completes when the session is aborted.
    const std::shared_ptr<threading::ISharedFuture<void>>& GetAbortedFuture() const { return abortedFuture_; }

    // Sends the request with the body the writer produces, receives the response and hands it to the reader,
    // on the calling thread's connection. Failures of the connection and of the callbacks are thrown; the
    // rest of the body is read first, so that the connection can carry the next request.
    void SendRequestAndReceiveResponse(
        const std::function<void(std::ostream&)>& bodyWriter,
        const std::function<void(const Poco::Net::HTTPResponse&, std::istream&)>& responseReader,
        Poco::Net::HTTPRequest* request);

private:
    std::shared_ptr<Poco::Net::HTTPClientSession> GetConnectionOfThisThread();
    // Reads and discards what the reader left of the body; resets a connection whose body broke off.
    static void DrainBody(Poco::Net::HTTPClientSession& connection, EndLatchingStreamBuffer& body);
    std::string DescribeRequest(const Poco::Net::HTTPRequest& request) const;

    const Poco::URI uri_;
    const std::chrono::microseconds timeout_;
    const std::chrono::microseconds keepAliveTimeout_;
    const std::shared_ptr<const PocoSslContext> sslContext_;
    const std::shared_ptr<threading::IPromise<void>> abortedPromise_;
    const std::shared_ptr<threading::ISharedFuture<void>> abortedFuture_;
    std::atomic<bool> aborted_{false};
    std::mutex mutex_;
    std::unordered_map<std::thread::id, std::shared_ptr<Poco::Net::HTTPClientSession>> connections_;
};

}  // namespace http
}  // namespace tavrin
