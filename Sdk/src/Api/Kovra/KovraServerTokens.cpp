#include "Api/Kovra/KovraServer.h"
#include "Api/Kovra/KovraServerState.h"
#include "Api/Kovra/OperationCallbacks.h"
#include "Api/Protocol/IProtocol.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Peer/CommonObjectFactory.h"
#include "Sdk/Api/Common/RequestStatusHelper.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

using tavrin::common::RequestStatus;
using tavrin::kovra::StreamEndedReason;

namespace {

// The callback of an administrative request, answered once: the first answer wins.
template <typename Callback>
auto AnswerAdminRequestOnce(const std::shared_ptr<tavrin::kovra::Kovra>& self, const Callback& callback) {
    const auto once = std::make_shared<std::once_flag>();
    return [once, callback, self](RequestStatus status, const auto&... values) {
        std::call_once(*once, [&] { callback(self, status, values...); });
    };
}

// The protocol client's reply to an administrative request, answered with its value on success and otherwise
// with the status its word names and what failed(word) gives; nothing once the session is gone.
template <typename Value, typename Answer, typename Failed>
std::function<void(const api::protocol::RequestStatus&, const std::string&, const Value&)> AdminRequestReply(
    const std::weak_ptr<KovraServer>& weakSelf, const Answer& answer, const Failed& failed) {
    return [weakSelf, answer, failed](const api::protocol::RequestStatus& outcome, const std::string& word,
                                      const Value& value) {
        if (!weakSelf.lock()) {
            return;
        }
        if (outcome == api::protocol::RequestStatus::Ok) {
            answer(RequestStatus::kOk, value);
        } else {
            answer(api::common::RequestStatusHelper::FromString(word), failed(word));
        }
    };
}

std::string AdminRequestFailureWord(const std::string& word) {
    return word;
}

std::vector<std::string> AdminRequestNoStreams(const std::string&) {
    return {};
}

}  // namespace

bool KovraServer::HasProtocol(const std::shared_ptr<Initialization>& initialization) const {
    if (!initialization->protocol) {
        TAVRIN_LOG(logger_, Error) << "Protocol instance is not set";
        return false;
    }
    return true;
}

void KovraServer::IssueAuthenticationToken(const std::string& applicationId, const std::string& secret,
                                           const IssueAuthenticationTokenCallback& callback,
                                           const std::vector<std::string>& capabilities) {
    const auto answer = AnswerAdminRequestOnce(shared_from_this(), callback);
    const std::weak_ptr<KovraServer> weakSelf = shared_from_this();
    RunOperation(
        "IssueAuthenticationToken",
        "virtual void tavrin::sdk::api::kovra::KovraServer::IssueAuthenticationToken(const std::string &, const "
        "std::string &, const tavrin::kovra::KovraAdmin::IssueAuthenticationTokenCallback &, const "
        "std::vector<std::string> &)",
        static_cast<bool>(callback), OperationNeeds::kStarted,
        [answer](RequestStatus status) { answer(status, std::string()); },
        [weakSelf, applicationId, secret, capabilities, answer](const std::shared_ptr<KovraServer>& server,
                                                                const std::shared_ptr<Initialization>& initialization,
                                                                const std::shared_ptr<StartState>&) {
            if (!server->HasProtocol(initialization)) {
                answer(RequestStatus::kFailed, std::string());
                return;
            }
            initialization->protocol->IssueAuthenticationToken(
                applicationId, secret, capabilities,
                AdminRequestReply<std::string>(weakSelf, answer, AdminRequestFailureWord));
        });
}

void KovraServer::IssueStreamToken(const std::string& applicationId, const std::string& secret,
                                   const std::string& sessionId, const IssueStreamTokenCallback& callback,
                                   const std::string& originStreamId, const std::vector<std::string>& capabilities) {
    const auto answer = AnswerAdminRequestOnce(shared_from_this(), callback);
    const std::weak_ptr<KovraServer> weakSelf = shared_from_this();
    RunOperation(
        "IssueStreamToken",
        "virtual void tavrin::sdk::api::kovra::KovraServer::IssueStreamToken(const std::string &, const "
        "std::string &, const std::string &, const tavrin::kovra::KovraAdmin::IssueStreamTokenCallback &, const "
        "std::string &, const std::vector<std::string> &)",
        static_cast<bool>(callback), OperationNeeds::kStarted,
        [answer](RequestStatus status) { answer(status, std::string()); },
        [weakSelf, applicationId, secret, sessionId, originStreamId, capabilities, answer](
            const std::shared_ptr<KovraServer>& server, const std::shared_ptr<Initialization>& initialization,
            const std::shared_ptr<StartState>&) {
            if (!server->HasProtocol(initialization)) {
                answer(RequestStatus::kFailed, std::string());
                return;
            }
            const auto reply = AdminRequestReply<std::string>(weakSelf, answer, AdminRequestFailureWord);
            if (originStreamId.empty()) {
                initialization->protocol->IssueStreamToken(applicationId, secret, sessionId, capabilities, reply);
            } else {
                initialization->protocol->IssueStreamToken(applicationId, secret, sessionId, originStreamId,
                                                           capabilities, reply);
            }
        });
}

void KovraServer::ListStreams(const std::string& applicationId, const std::string& secret,
                              const ListStreamsCallback& callback, const std::vector<std::string>& options,
                              const std::string& start, uint32_t length) {
    const auto answer = AnswerAdminRequestOnce(shared_from_this(), callback);
    const std::weak_ptr<KovraServer> weakSelf = shared_from_this();
    RunOperation(
        "ListStreams",
        "virtual void tavrin::sdk::api::kovra::KovraServer::ListStreams(const std::string &, const std::string "
        "&, const tavrin::kovra::KovraAdmin::ListStreamsCallback &, const std::vector<std::string> &, const "
        "std::string &, uint32_t)",
        static_cast<bool>(callback), OperationNeeds::kStarted,
        [answer](RequestStatus status) { answer(status, std::vector<std::string>()); },
        [weakSelf, applicationId, secret, options, start, length, answer](
            const std::shared_ptr<KovraServer>& server, const std::shared_ptr<Initialization>& initialization,
            const std::shared_ptr<StartState>&) {
            if (!server->HasProtocol(initialization)) {
                answer(RequestStatus::kFailed, std::vector<std::string>());
                return;
            }
            initialization->protocol->ListStreams(
                applicationId, secret, length, options,
                AdminRequestReply<std::vector<std::string>>(weakSelf, answer, AdminRequestNoStreams), start);
        });
}

void KovraServer::Ping(const PingCallback& callback, const std::string& service, uint64_t cookie) {
    const auto answer = AnswerAdminRequestOnce(shared_from_this(), callback);
    const std::weak_ptr<KovraServer> weakSelf = shared_from_this();
    RunOperation(
        "Ping",
        "virtual void tavrin::sdk::api::kovra::KovraServer::Ping(const "
        "tavrin::kovra::KovraAdmin::PingCallback &, const std::string &, uint64_t)",
        static_cast<bool>(callback), OperationNeeds::kInitialized,
        [answer, service, cookie](RequestStatus status) {
            // A refused dispatch answers with the request's service and cookie, the other failures without.
            if (status == RequestStatus::kCapacity) {
                answer(status, service, cookie, std::chrono::milliseconds(0));
            } else {
                answer(status, std::string(), uint64_t{0}, std::chrono::milliseconds(0));
            }
        },
        [weakSelf, service, cookie, answer](const std::shared_ptr<KovraServer>&,
                                            const std::shared_ptr<Initialization>& initialization,
                                            const std::shared_ptr<StartState>&) {
            if (!initialization->protocol) {
                answer(RequestStatus::kNotStarted, service, cookie, std::chrono::milliseconds(0));
                return;
            }
            const auto clock = initialization->Common().timeProvider_;
            const auto sent = clock->GetSteadyClockTimePoint();
            initialization->protocol->Ping(
                service, cookie,
                [weakSelf, answer, clock, sent, service, cookie](const api::protocol::RequestStatus& outcome,
                                                                 const std::string& word, const std::string&) {
                    if (!weakSelf.lock()) {
                        return;
                    }
                    const auto roundTrip =
                        std::chrono::duration_cast<std::chrono::milliseconds>(clock->GetSteadyClockTimePoint() - sent);
                    answer(outcome == api::protocol::RequestStatus::Ok
                               ? RequestStatus::kOk
                               : api::common::RequestStatusHelper::FromString(word),
                           service, cookie, roundTrip);
                });
        });
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
