/*
 * Supplies an inert implementation of the protocol interface, so that a fake can derive from it
 * and override just the calls its test exercises. Requests return at once and drop their
 * callbacks, so a caller waiting for an answer gets neither success nor failure. Registrations and
 * the status observable come back as null, while the session id and the info are fixed values. No
 * state changes between calls, so they may come in any order.
 */
#pragma once

#include "Api/Protocol/IProtocol.h"

#include "Common/Disposable/DisposableFactory.h"

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// A protocol client that sends nothing, registers no listener and answers nothing; fakes override what
// their tests drive.
class NullProtocol : public api::protocol::IProtocol {
public:
    // The handler is not stored and there is nothing to dispose of, hence the null handle. A fake
    // that raises this event must override the method, keep the delegate and return a handle of
    // its own.
    std::unique_ptr<disposable::IDisposable> RegisterRoomConversationEventHandler(
        const RoomConversationEventHandler::InternalDelegateType&) const override {
        return nullptr;
    }
    // Writes through the pointer unchecked, so the stream must not be null.
    void Print(std::ostream* stream) const override { *stream << "NullProtocol"; }
    void SetWebSocket(const std::shared_ptr<api::networking::IWebSocket>&) override {}
    // A derived class that overrides one Connect hides the other by name; calls made through the
    // derived type then need a using-declaration, while calls through the interface still reach
    // both.
    void Connect(const std::string&, const api::protocol::StatusCallback&) override {}
    void Disconnect() override {}
    // Code that subscribes to the status straight away would dereference null, so a fake used with
    // such code has to override this.
    std::shared_ptr<ConnectionStatusObservable> GetObservableConnectionStatus() const override { return nullptr; }
    // The reference points into this object and is valid only while the object lives.
    const api::protocol::KovraInfo& GetInfo() const override { return info_; }
    // The same id is given before Connect and after Disconnect, so it says nothing about the
    // connection state.
    std::string GetSessionId() const override { return "session"; }
    // The two CreateUploader overloads differ in more than the extra leading string: this one also
    // takes a status callback, which the other replaces with a second list of strings. An override
    // must repeat the exact parameter list.
    void CreateUploader(const std::string&, const network::NetworkConnectionType&,
                        const boost::optional<std::chrono::microseconds>&, const api::protocol::CreateStreamCallback&,
                        const api::protocol::StatusCallback&, const std::vector<std::string>&) override {}
    void CreateUploader(const std::string&, const std::string&, const network::NetworkConnectionType&,
                        const boost::optional<std::chrono::microseconds>&, const api::protocol::CreateStreamCallback&,
                        const std::vector<std::string>&, const std::vector<std::string>&) override {}
    // Neither the creation callback nor the status callback is called, so the caller's
    // subscription stays pending.
    void CreateDownloader(const std::string&, const network::NetworkConnectionType&,
                          const boost::optional<std::chrono::microseconds>&, const api::protocol::CreateStreamCallback&,
                          const api::protocol::StatusCallback&, const tavrin::kovra::SubscribeOptions&) override {}
    void SetAnswerDescription(const std::string&, const std::string&, const api::protocol::StatusCallback&) override {}
    void DestroyStream(const std::string&, const std::string&, const api::protocol::StatusCallback&) override {}
    void GetRoomInfo(const boost::optional<std::string>&, const boost::optional<std::string>&,
                     const api::protocol::JoinGetInfoRoomCallback&) override {}
    // Shares its callback type with GetRoomInfo, so one recorded handler in a fake can serve both
    // calls.
    void JoinRoom(const boost::optional<std::string>&, const boost::optional<std::string>&,
                  const api::protocol::MemberData&, const std::vector<std::string>&,
                  const api::protocol::JoinGetInfoRoomCallback&) override {}
    void LeaveRoom(const std::string&, const api::protocol::StatusCallback&) override {}
    void CreateRoom(const api::protocol::RoomData&, const api::protocol::CreateRoomCallback&) override {}
    void DestroyRoom(const std::string&, const api::protocol::StatusCallback&) override {}
    void UpdateRoom(const api::protocol::RoomData&, const api::protocol::StatusCallback&) override {}
    void UpdateMember(const api::protocol::MemberUpdateData&, const boost::optional<std::string>&,
                      const std::vector<std::string>&, const api::protocol::UpdateMemberCallback&) override {}
    void SendMessageToRoom(const std::string&, const api::protocol::ChatMessageData&,
                           const api::protocol::StatusCallback&) override {}
    // The plain number between the optional strings and the lists is an unsigned 64-bit value,
    // unlike the 32-bit one in ListStreams.
    void FetchRoomConversation(const std::string&, const boost::optional<std::string>&,
                               const boost::optional<std::string>&, uint64_t, const std::vector<std::string>&,
                               const std::vector<api::protocol::RoomConversationOption>&,
                               const api::protocol::FetchRoomConversationCallback&) override {}
    void GetRoomParticipantInfo(const std::string&, const api::protocol::GetRoomParticipantInfoCallback&) override {}
    // This overload takes two strings ahead of the callback, against one in the other Connect.
    void Connect(const std::string&, const std::string&, const api::protocol::StatusCallback&) override {}
    void IssueAuthenticationToken(const std::string&, const std::string&, const std::vector<std::string>&,
                                  const api::protocol::StatusCallback&) override {}
    void IssueStreamToken(const std::string&, const std::string&, const std::string&, const std::vector<std::string>&,
                          const api::protocol::StatusCallback&) override {}
    // The overloads of IssueStreamToken are told apart by count: six arguments here with four
    // leading strings, five in the other with three.
    void IssueStreamToken(const std::string&, const std::string&, const std::string&, const std::string&,
                          const std::vector<std::string>&, const api::protocol::StatusCallback&) override {}
    void ListStreams(const std::string&, const std::string&, uint32_t, const std::vector<std::string>&,
                     const api::protocol::ListStreamsCallback&, const std::string&) override {}
    void Ping(const std::string&, uint64_t, const api::protocol::StatusCallback&) override {}
    // As with the room conversation handler, the delegate is discarded, so Connect and Disconnect
    // never lead to an online or offline event.
    std::unique_ptr<disposable::IDisposable> RegisterOnlineEventHandler(
        const OnlineEventHandler::InternalDelegateType&) const override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterOfflineEventHandler(
        const OfflineEventHandler::InternalDelegateType&) const override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterStreamEndedEventHandler(
        const StreamEndedEventHandler::InternalDelegateType&) const override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterRoomEventHandler(
        const RoomEventHandler::InternalDelegateType&) const override {
        return nullptr;
    }

protected:
    // Not used by this class itself; it is protected so that a derived fake can create real
    // handles where the base returns null.
    const std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();

private:
    // Held as a member because GetInfo returns a reference, which needs an object that outlives
    // the call.
    const api::protocol::KovraInfo info_{buildinfo::BuildInfo("1", "1", "x", "cmake"),
                                         environment::RunTimeInfo("ios", "1", "d", "m", "m"), 5};
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
