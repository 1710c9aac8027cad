/*
 * Sends known secrets through the protocol's requests, replies, errors and refusals, then searches
 * everything that was logged for traces of them. The log sink is created before the first Connect
 * and searched once at the end, so a leak on one path fails the test wherever it happened.
 * Switching sendSucceeds steers requests down the path where sending fails. The fixture answers
 * requests by the id of the last one sent, so the order of request and reply matters.
 */
#include "Api/Protocol/ChatUtilities.h"

#include "SdkTest/ProtocolFixture.h"

#include "CommonTest/CapturingLogSink.h"

#include "chat.pb.h"
#include "kovra.pb.h"
#include "mq.pb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tavrin::network::NetworkConnectionType;
using tavrin::sdk::api::protocol::CreateStreamData;
using tavrin::sdk::api::protocol::RequestStatus;
using tavrin::sdk::test::Outcome;
using tavrin::sdk::test::ProtocolFixture;
using tavrin::test::CapturingLogSink;

class ProtocolLogSecrecyTest : public ProtocolFixture {
protected:
    // No line may hold any six characters in a row of a secret (a prefix, a suffix or the whole), nor the hex
    // of its first bytes.
    void ExpectNoSecretIn(const CapturingLogSink& log) {
        // An empty log would pass the search below without proving anything.
        ASSERT_FALSE(log.Lines().empty());
        constexpr size_t kWindow = 6;
        for (const auto& line : log.Lines()) {
            // These must match the literals used in the test, so a new secret has to be added here
            // too. Ordinary log text must not share six characters in a row with them.
            for (const std::string secret :
                 {"auth-TOKEN-7f3a-x", "app-SECRET-9c1e-x", "DIGEST:STREAM-44b2-x", "PEER-PIN-5d-x"}) {
                // A secret of 17 characters gives 12 windows, starting at 0 to 11. The last one
                // covers characters 11 to 16, so the end of the secret is checked as well.
                for (size_t at = 0; at + kWindow <= secret.size(); ++at) {
                    EXPECT_EQ(line.message.find(secret.substr(at, kWindow)), std::string::npos)
                        << secret << " in: " << line.message;
                }
                std::string hex;
                // Unsigned, so that the shift gives an index from 0 to 15 even for bytes above
                // 127. The letter a, 0x61, becomes "61".
                for (const unsigned char c : secret.substr(0, kWindow)) {
                    static const char* digits = "0123456789abcdef";
                    hex += digits[c >> 4];
                    hex += digits[c & 15];
                }
                EXPECT_EQ(line.message.find(hex), std::string::npos) << line.message;
            }
        }
    }

    // Ignores its arguments, because what these requests return does not matter here, just what
    // they log.
    tavrin::sdk::api::protocol::CreateStreamCallback Created() {
        return [](const RequestStatus&, const std::string&, const CreateStreamData&) {};
    }
};

TEST_F(ProtocolLogSecrecyTest, TokensAndSecretsNeverReachTheLogOnAnyPath) {
    CapturingLogSink log;
    Outcome& connected = NewOutcome();
    protocol_->Connect("auth-TOKEN-7f3a-x", Record(&connected));
    socket_->RaiseOpen();
    AnswerAuthentication(LastRequest().requestid(), "ok");
    // Stops the test if authentication failed, since the requests below are meant to run on an
    // authenticated connection.
    ASSERT_EQ(connected.status, RequestStatus::Ok);

    const std::string secret = "app-SECRET-9c1e-x";
    const std::string streamToken = "DIGEST:STREAM-44b2-x";
    // The same requests run twice: first they are sent and left unanswered, then sending itself
    // fails.
    for (const bool sendSucceeds : {true, false}) {
        socket_->sendSucceeds = sendSucceeds;
        Outcome& token = NewOutcome();
        protocol_->IssueAuthenticationToken("app", secret, {"cap"}, Record(&token));
        Outcome& stream = NewOutcome();
        protocol_->IssueStreamToken("app", secret, "session-1", {"cap"}, Record(&stream));
        Outcome& origin = NewOutcome();
        protocol_->IssueStreamToken("app", secret, "session-1", "origin", {"cap"}, Record(&origin));
        protocol_->ListStreams(
            "app", secret, 10, {}, [](const RequestStatus&, const std::string&, const std::vector<std::string>&) {},
            "");
        // From here to the end of the loop the stream token takes the place of the app secret as
        // the value to keep out of the log.
        protocol_->CreateUploader(streamToken, NetworkConnectionType::WiFi, boost::none, Created(), nullptr, {});
        protocol_->CreateUploader(streamToken, "rtmp://source", NetworkConnectionType::WiFi, boost::none, Created(), {},
                                  {});
        protocol_->CreateDownloader(streamToken, NetworkConnectionType::WiFi, boost::none, Created(), nullptr,
                                    tavrin::kovra::SubscribeOptions());
    }
    socket_->sendSucceeds = true;
    // Replies that fail, carry the token back, or answer nobody, and errors naming the request.
    Outcome& issued = NewOutcome();
    protocol_->IssueStreamToken("app", secret, "session-1", {}, Record(&issued));
    ::kovra::IssueStreamTokenResponse response;
    response.set_status("ok");
    response.set_streamtoken("DIGEST:STREAM-44b2-x");
    Reply(LastRequest().requestid(), response);
    // The caller must receive the full token, so keeping it out of the log cannot be done by
    // altering the result.
    EXPECT_EQ(issued.result, "DIGEST:STREAM-44b2-x");
    // The same request id again: its request has been answered, so this reply has no one waiting
    // for it.
    Reply(LastRequest().requestid(), response);
    protocol_->IssueAuthenticationToken("app", secret, {}, Record(&NewOutcome()));
    ::mq::Error error;
    error.set_reason("unauthorized");
    Reply(LastRequest().requestid(), error);
    protocol_->ListStreams(
        "app", secret, 10, {}, [](const RequestStatus&, const std::string&, const std::vector<std::string>&) {}, "");
    // The ListStreams request just made has no reply when the clock moves on, so whatever is
    // logged for requests left waiting is searched too.
    dispatcher_->Advance(std::chrono::seconds(61));
    // A room PIN, sent and handed back in a refused creation.
    const tavrin::sdk::api::protocol::RoomData room(boost::none, boost::none, "Room", "",
                                                    tavrin::room::RoomType::TownHall, {}, boost::none,
                                                    std::string("PEER-PIN-5d-x"));
    protocol_->CreateRoom(room, [](const RequestStatus&, const std::string&, const auto&) {});
    ::chat::CreateRoomResponse refused;
    refused.set_status("failed");
    *refused.mutable_room() = tavrin::sdk::api::protocol::ChatUtilities::Convert(room);
    Reply(LastRequest().requestid(), refused);
    // Repeats the creation with sending switched off, which takes the PIN through the failure
    // path.
    socket_->sendSucceeds = false;
    protocol_->CreateRoom(room, [](const RequestStatus&, const std::string&, const auto&) {});
    socket_->sendSucceeds = true;
    // This overload connects with the app secret instead of a token, and is cut off before an
    // answer arrives.
    protocol_->Connect("app", secret, Record(&NewOutcome()));
    protocol_->Disconnect();
    protocol_->Connect("auth-TOKEN-7f3a-x", Record(&NewOutcome()));
    socket_->RaiseOpen();
    // Unlike the first Connect, this one is refused, so the token also passes through the rejected
    // authentication.
    AnswerAuthentication(LastRequest().requestid(), "unauthorized");
    ExpectNoSecretIn(log);
}

}  // namespace
