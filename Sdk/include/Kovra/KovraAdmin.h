#pragma once

#include "Sdk/Kovra/Kovra.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace kovra {

// A session with the backend's administrative requests. Its decorators are transparent decorators of
// KovraAdmin: an application reaches these requests through the innermost session,
//   std::dynamic_pointer_cast<KovraAdmin>(sdk::api::TransparentDecoratorHelper::Unwrap(session)).
// The requests answer once, on the thread that reports their outcome; the secret and the tokens are never
// logged.
class KovraAdmin : public Kovra {
public:
    using IssueAuthenticationTokenCallback = std::function<void(
        const std::shared_ptr<Kovra>& kovra, const common::RequestStatus& status, const std::string& token)>;
    using IssueStreamTokenCallback = std::function<void(const std::shared_ptr<Kovra>& kovra,
                                                        const common::RequestStatus& status, const std::string& token)>;
    using ListStreamsCallback =
        std::function<void(const std::shared_ptr<Kovra>& kovra, const common::RequestStatus& status,
                           const std::vector<std::string>& streamIds)>;
    using PingCallback = std::function<void(const std::shared_ptr<Kovra>& kovra, const common::RequestStatus& status,
                                            const std::string& service, uint64_t cookie,
                                            const std::chrono::milliseconds& roundTripTime)>;

    virtual void Start(const std::string& applicationId, const std::string& secret,
                       const AuthenticationCallback& authenticationCallback, const OnlineCallback& onlineCallback,
                       const OfflineCallback& offlineCallback) = 0;
    virtual void IssueAuthenticationToken(const std::string& applicationId, const std::string& secret,
                                          const IssueAuthenticationTokenCallback& callback,
                                          const std::vector<std::string>& capabilities) = 0;
    // A stream token for Kovra::Publish (empty `originStreamId`) or Kovra::Subscribe (the id of the stream
    // subscribed to), for the session of `sessionId` (the one Start answered).
    virtual void IssueStreamToken(const std::string& applicationId, const std::string& secret,
                                  const std::string& sessionId, const IssueStreamTokenCallback& callback,
                                  const std::string& originStreamId, const std::vector<std::string>& capabilities) = 0;
    virtual void ListStreams(const std::string& applicationId, const std::string& secret,
                             const ListStreamsCallback& callback, const std::vector<std::string>& options,
                             const std::string& start, uint32_t length) = 0;
    virtual void Ping(const PingCallback& callback, const std::string& service, uint64_t cookie) = 0;

    // The form of Kovra stays visible beside the application form.
    using Kovra::Start;
};

}  // namespace kovra
}  // namespace tavrin
