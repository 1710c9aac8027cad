/*
 * These tests start a real backend and let a Python script talk to it as a separate process over
 * its web socket. The script prints one line per step, and the tests judge the run by those lines,
 * by the exit code and by the records the backend keeps of requests and pushes. In "room" mode the
 * script runs straight through. In "rejoin" mode it prints READY and then waits, so that the test
 * can drop a connection or add a scripted member from the backend's side. The script and the
 * backend agree on names such as room-1 and session-2, which the expected lines spell out.
 */
#include "TestBackend.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace tavrin {
namespace testbackend {
namespace {

using tavrin::test::ExternalProcess;

bool RoomPeerContains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The Python room client beside the tests, over python3-websockets and python3-protobuf.
std::vector<std::string> RoomClientArguments(const TestBackend& backend, const std::string& mode,
                                             const std::string& scratch) {
    // The values are passed by position, without option names, so their order here has to match
    // what the script reads. The script name is relative, so python3 looks for it in the directory
    // it is started in.
    return {"/usr/bin/python3",    "room_client.py",         mode,    backend.GetWebSocketUri(),
            backend.GetCaBundle(), TAVRIN_BACKEND_PROTO_DIR, scratch, backend.GetApplicationId(),
            backend.GetSecret()};
}

// Run blocks until the script ends or a minute is over, so everything below looks at a finished
// conversation.
TEST(RoomPeerTest, TwoPythonSessionsShareARoomSeeEachOthersChangesAndHitAConflict) {
    TestBackend backend;
    tavrin::test::ScratchDirectory scratch("room-client");
    const auto result =
        ExternalProcess::Run(RoomClientArguments(backend, "room", scratch.GetPath()), "", std::chrono::seconds(60));
    ASSERT_EQ(result.exitCode, 0) << result.output << result.errors;
    // Each line is searched for on its own, so a missing one is reported by name but their order
    // is not checked. The closing newline pins the end of the value: "COUNTS ok 0=2\n" is not
    // satisfied by a count of 20.
    for (const char* line :
         {"CREATE ok room-1\n", "CREATE_AGAIN already-exists same=True\n", "JOIN_A ok members=1 self=True\n",
          "JOIN_B ok members=2\n", "A_SAW 0 Bob\n", "CONFLICT conflict newer=True\n", "UPDATE ok moved=True\n",
          "A_SAW_UPDATE 2 Robert\n", "SEND ok\n", "A_SAW_MESSAGE hello message-0000000001 from=True stamped=True\n",
          "HISTORY ok 1 hello\n", "COUNTS ok 0=2\n", "LEAVE ok\n", "A_SAW_LEFT 1 True\n", "DESTROY ok\n",
          "A_SAW_ENDED 4 True\n"}) {
        EXPECT_TRUE(RoomPeerContains(result.output, line)) << line << "\n" << result.output;
    }
    // Requests and pushes were recorded; the application's secret never.
    const auto requests = backend.GetRequests();
    const auto pushes = backend.GetPushes();
    for (const auto& records : {requests, pushes}) {
        for (const auto& record : records) {
            EXPECT_FALSE(RoomPeerContains(record.fields, backend.GetSecret())) << record.fields;
        }
    }
    // Type and part have to be found in the same record: the type in full, the part anywhere in
    // the fields.
    const auto recorded = [&](const std::vector<RecordedRequest>& records, const std::string& type,
                              const std::string& part) {
        for (const auto& record : records) {
            if (record.type == type && RoomPeerContains(record.fields, part)) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(recorded(requests, "chat.JoinRoom", "alias=lobby"));
    // The text is recorded by its size, 5 bytes for "hello".
    EXPECT_TRUE(recorded(requests, "chat.SendMessageToRoom", "roomId=room-1 mimeType=text/plain bytes=5"));
    EXPECT_TRUE(recorded(pushes, "chat.RoomEvent", "event=0 room=room-1"));
    EXPECT_TRUE(recorded(pushes, "chat.RoomConversationEvent", "room=room-1 messages=message-0000000001"));
}

TEST(RoomPeerTest, ADroppedSessionLeavesItsRoomAndItsRejoinGetsTheRoomAsItIsNow) {
    TestBackend backend;
    tavrin::test::ScratchDirectory scratch("room-client");
    ExternalProcess client(RoomClientArguments(backend, "rejoin", scratch.GetPath()));
    std::string sessionId;
    // The newline is awaited as well, because output arrives in pieces and half a session id would
    // make the drop below miss. From "READY session-2\n" at position 0, the newline is at 15, so
    // 15 - 0 - 6 = 9 characters are taken from position 6, giving "session-2".
    ASSERT_TRUE(tavrin::test::WaitUntil(
        [&] {
            const auto output = client.ReadOutput();
            const auto ready = output.find("READY ");
            if (ready == std::string::npos || output.find('\n', ready) == std::string::npos) {
                return false;
            }
            sessionId = output.substr(ready + 6, output.find('\n', ready) - ready - 6);
            return true;
        },
        std::chrono::seconds(30)))
        << client.ReadOutput();
    // An id that no connection has is answered with false, and the client's run below has to
    // succeed regardless.
    EXPECT_FALSE(backend.DropConnection("session-99"));
    ASSERT_TRUE(backend.DropConnection(sessionId));
    ASSERT_EQ(client.Wait(std::chrono::seconds(30)), 0) << client.ReadOutput();
    const auto output = client.ReadOutput();
    for (const char* line : {"B_SAW_LEFT 1 True\n", "A_DROPPED handshake=False\n", "B_UPDATE ok\n",
                             "REAUTH ok same=True\n", "REJOIN ok members=Ann,Robert\n", "B_SAW_REJOIN 0 True\n"}) {
        EXPECT_TRUE(RoomPeerContains(output, line)) << line << "\n" << output;
    }
    // The client has gone: both its sessions closed and left the room, which stays.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return backend.InspectRoom("room-1")->members_size() == 0; }));
}

// The scripted member exists in the backend alone, without a connection, yet its coming and going
// has to reach the Python sessions like that of a real member. The "rejoin" mode is reused because
// it waits for a leave event after READY.
TEST(RoomPeerTest, ScriptedMembersAndDelayedEventsReachAPythonSession) {
    TestBackend backend;
    tavrin::test::ScratchDirectory scratch("room-client");
    ExternalProcess client(RoomClientArguments(backend, "rejoin", scratch.GetPath()));
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return RoomPeerContains(client.ReadOutput(), "READY "); },
                                        std::chrono::seconds(30)))
        << client.ReadOutput();
    // The delay is set once the client is ready, so that it does not slow down the client's own
    // setup.
    RoomKnobs knobs;
    knobs.eventDelay = std::chrono::milliseconds(300);
    backend.SetRoomKnobs(knobs);
    roomapi::Member scripted;
    scripted.set_sessionid("scripted-1");
    scripted.set_screenname("Scripted");
    scripted.set_role(roomapi::Presenter);
    scripted.set_state(roomapi::Active);
    scripted.set_lastupdate(1);
    // The clock is read before the first change. The leave event is caused later than this, so the
    // time measured until it is seen cannot fall below the delay of 300 ms.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(backend.SetScriptedMember("room-1", scripted));
    ASSERT_TRUE(backend.RemoveScriptedMember("room-1", "scripted-1"));
    EXPECT_FALSE(backend.RemoveScriptedMember("room-1", "scripted-1"));
    // The client waits for a member to leave: the scripted one's leave comes first, after the delay.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return RoomPeerContains(client.ReadOutput(), "B_SAW_LEFT"); },
                                        std::chrono::seconds(10)))
        << client.ReadOutput();
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));
    // The 1 is the event type of a leave. The last word is True in the test above, where a real
    // session was dropped, and False here, where scripted-1 left.
    EXPECT_TRUE(RoomPeerContains(client.ReadOutput(), "B_SAW_LEFT 1 False\n")) << client.ReadOutput();
    // Both sessions of the room heard of it, in order; the scripted member, which has none, did not.
    std::vector<std::string> heard;
    // The whole list is compared, so a duplicate, a missing push or a changed order fails. Both
    // joins (event=0) come before both leaves (event=1), and within each event session-2 is told
    // before session-1.
    for (const auto& push : backend.GetPushes()) {
        EXPECT_FALSE(RoomPeerContains(push.fields, "to=scripted-1")) << push.fields;
        if (push.type == "chat.RoomEvent" && RoomPeerContains(push.fields, "members=scripted-1")) {
            heard.push_back(push.fields);
        }
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"to=session-2 event=0 room=room-1 members=scripted-1",
                                               "to=session-1 event=0 room=room-1 members=scripted-1",
                                               "to=session-2 event=1 room=room-1 members=scripted-1",
                                               "to=session-1 event=1 room=room-1 members=scripted-1"}));
}

}  // namespace
}  // namespace testbackend
}  // namespace tavrin
