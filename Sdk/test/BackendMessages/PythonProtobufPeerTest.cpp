/*
 * Checks that the C++ message classes and python3-protobuf agree on the same bytes. A test
 * collects request lines, hands the whole batch to Ask(), which runs one Python process over it,
 * and compares the answer at each index with the case at that index. The index is the sole link
 * between a case and its answer, so cases, requests and saved bytes have to be appended in step.
 * Complete messages, unknown fields, refused input, missing required fields and the list of type
 * names are covered.
 */
#include "SdkTest/BackendMessageCases.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using google::protobuf::MessageLite;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::ToHex;
using tavrin::sdk::backendmessages::BackendMessageCatalogue;
using tavrin::sdk::backendmessages::test::FullAndSparseMessages;
using tavrin::test::ExternalProcess;

// The parse calls take a std::string, so the bytes are copied by iterator range; a zero byte
// inside a message is kept and does not end the string.
std::string PythonProtobufPeerBytes(const std::string& hex) {
    const auto bytes = FromHex(hex);
    return std::string(bytes.begin(), bytes.end());
}

// python3-protobuf reading and writing the messages from the same .proto files. Debian's python is
// /usr/bin/python3; the python3 first on PATH may be another one.
class PythonProtobufPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The probe uses the same interpreter path as Ask(), so a module found here is the one
        // available to the peer script. A failed import makes python exit with a non-zero code.
        const auto probe = ExternalProcess::Run({"/usr/bin/python3", "-c", "import google.protobuf"});
        if (probe.exitCode != 0) {
            TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("python3-protobuf is not installed");
        }
    }

    // One answer, as key=value pairs, per request line.
    std::vector<std::map<std::string, std::string>> Ask(const std::vector<std::string>& requests) {
        std::string input;
        for (const auto& request : requests) {
            // A newline ends each request, so no request may contain one; the fields inside a
            // request are separated by tabs.
            input += request + "\n";
        }
        // The script and the .proto directory are relative paths, so the test has to run from the
        // directory that holds protobuf_peer.py. The 60 seconds cover the whole batch, not one
        // request.
        const auto result = ExternalProcess::Run(
            {"/usr/bin/python3", "protobuf_peer.py", "../../src/BackendMessages", scratch_.GetPath()}, input,
            std::chrono::seconds(60));
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        std::vector<std::map<std::string, std::string>> answers;
        std::istringstream lines(result.output);
        std::string line;
        while (std::getline(lines, line)) {
            std::map<std::string, std::string> answer;
            std::istringstream fields(line);
            std::string field;
            while (std::getline(fields, field, '\t')) {
                // The split is at the first '=', so a=b=c gives the key a and the value b=c. A
                // field with no '=' becomes a key with an empty value, because substr(0, npos)
                // takes the whole field.
                const auto equals = field.find('=');
                answer[field.substr(0, equals)] = equals == std::string::npos ? "" : field.substr(equals + 1);
            }
            answers.push_back(answer);
        }
        // A wrong count is recorded without leaving the function, since ASSERT macros cannot be
        // used where a value is returned. The resize then makes each request's index valid: with 3
        // requests and 2 lines, answers[2] is an empty map, and at() on it throws instead of
        // reading past the end.
        EXPECT_EQ(answers.size(), requests.size()) << result.output << result.errors;
        answers.resize(requests.size());
        return answers;
    }

    tavrin::test::ScratchDirectory scratch_{"sdk-protobuf-peer"};
};

TEST_F(PythonProtobufPeerTest, ReadsOurMessagesFieldByFieldAndWritesTheSameBytes) {
    const auto cases = FullAndSparseMessages();
    std::vector<std::string> requests;
    std::vector<std::string> ours;
    for (const auto& testCase : cases) {
        const auto message = testCase.build();
        std::string bytes;
        ASSERT_TRUE(message->SerializeToString(&bytes)) << testCase.name;
        ours.push_back(bytes);
        requests.push_back("compare\t" + message->GetTypeName() + "\t" + ToHex(bytes) + "\t" + testCase.python);
    }
    const auto answers = Ask(requests);
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& answer = answers[i];
        const std::string& name = cases[i].name;
        // The streamed part of an ASSERT runs only on failure, so at("error") is not reached, and
        // does not throw, when the key is absent.
        ASSERT_EQ(answer.count("error"), 0u) << name << ": " << answer.at("error");
        EXPECT_EQ(answer.at("equal"), "1") << name;
        EXPECT_EQ(answer.at("initialized"), "1") << name;
        // Both results are held to our bytes, so field order and number encoding have to match
        // too, not just the field values.
        EXPECT_EQ(answer.at("python"), ToHex(ours[i])) << name;
        EXPECT_EQ(answer.at("reserialized"), ToHex(ours[i])) << name;
        // And the reverse: what Python wrote reads back here into the same message.
        const auto read = cases[i].build();
        // build() serves here just to get an object of the right type. Its values are cleared, so
        // what is compared below comes from Python's bytes.
        read->Clear();
        ASSERT_TRUE(read->ParseFromString(PythonProtobufPeerBytes(answer.at("python")))) << name;
        EXPECT_EQ(ToHex(read->SerializeAsString()), answer.at("python")) << name;
    }
    // A loop over an empty or shortened list would pass without checking much, so the number of
    // cases has a floor.
    EXPECT_GE(cases.size(), 66u);
}

// Python's output is compared with ours and not with the input, because reading and writing again
// may reorder fields or drop an earlier value of a field given twice.
TEST_F(PythonProtobufPeerTest, KeepsUnknownFieldsAsWeDo) {
    struct Case {
        const char* type;
        std::string hex;
    };
    const std::vector<Case> cases = {
        {"kovra.DestroyStreamResponse",
         "4801"
         "510102030405060708"
         "5a0178"
         "6501020304"
         "0a026f6b"},
        {"kovra.CreateStream",
         "0a0173"
         "7809"},
        {"kovra.RtcConfiguration",
         "2804"
         "0804"
         "3803"
         "2801"},
        {"chat.FetchRoomConversation",
         "0a0173"
         "120172"
         "2832"
         "3001"
         "3000"},
        {"chat.FetchRoomConversation",
         "0a0173"
         "120172"
         "2832"
         "32020000"
         "320101"},
        {"roomapi.Member",
         "0a0173"
         "12016e"
         "1800"
         "2800"
         "3080e0f9d9eb2e"
         "4a017a"},
        {"mq.Response",
         "1200"
         "1a0178"
         "2a00"
         "3210"
         "0100000000000000"
         "ffffffffffffffff"
         "3a00"},
        {"kovra.StreamEnded",
         "0a00"
         "120173"
         "1a00"
         "08ff01"
         "4000"},
        {"chat.ChatUser",
         "1200"
         "1800"
         "2000"
         "2a03616263"},
        {"telemetry.MetricData",
         "0a0174"
         "381e"
         "3800"
         "850100000000"
         "9001ff01"},
    };
    std::vector<std::string> requests;
    std::vector<std::string> ours;
    for (const auto& testCase : cases) {
        const auto message = BackendMessageCatalogue::Create(testCase.type);
        ASSERT_TRUE(message->ParseFromString(PythonProtobufPeerBytes(testCase.hex)))
            << testCase.type << " " << testCase.hex;
        ours.push_back(ToHex(message->SerializeAsString()));
        // Python gets the original hex rather than our output, so its reader meets the same bytes
        // as ours.
        requests.push_back(std::string("parse\t") + testCase.type + "\t" + testCase.hex);
    }
    const auto answers = Ask(requests);
    for (size_t i = 0; i < cases.size(); ++i) {
        ASSERT_EQ(answers[i].count("error"), 0u) << answers[i].at("error");
        EXPECT_EQ(answers[i].at("malformed"), "0") << cases[i].hex;
        EXPECT_EQ(answers[i].at("initialized"), "1") << cases[i].hex;
        EXPECT_EQ(answers[i].at("reserialized"), ours[i]) << cases[i].type << " " << cases[i].hex;
    }
}

TEST_F(PythonProtobufPeerTest, WhatWeRefusePythonFindsMalformedOrIncomplete) {
    struct Case {
        const char* type;
        std::string hex;
        bool pythonAcceptsIt;  // python-protobuf stops quietly at a zero or end-group tag; we refuse
    };
    const std::vector<Case> cases = {
        {"mq.Response",
         "1a0178"
         "2a00",
         false},
        {"mq.Request",
         "120130"
         "2a00",
         false},
        {"kovra.StreamEnded",
         "120173"
         "1a00",
         false},
        {"kovra.SetupStreamResponse",
         "0a026f6b"
         "1200",
         false},
        {"kovra.CreateStreamResponse",
         "0a026f6b"
         "2209"
         "0a026f6b"
         "1203"
         "0802"
         "1200",
         false},
        {"kovra.ListStreamsResponse",
         "0a026f6b"
         "2200",
         false},
        {"chat.FetchRoomConversationResponse", "0a026f6b", false},
        {"chat.RoomEvent",
         "120172"
         "1805"
         "3800",
         false},
        {"chat.Room",
         "1a016e"
         "2200"
         "2805",
         false},
        {"chat.GetRoomParticipantInfo", "0a0173", false},
        {"roomapi.Stream",
         "0800"
         "120175"
         "1801"
         "2007",
         false},
        {"telemetry.LogData",
         "0801"
         "120174"
         "1a0163",
         false},
        {"kovra.Stream",
         "0a05"
         "6f6b",
         false},
        {"kovra.Stream",
         "0a0173"
         "10ff",
         false},
        {"kovra.Stream",
         "0a0173"
         "1e00",
         false},
        {"kovra.Stream",
         "0a0173"
         "00",
         true},
        {"kovra.Stream",
         "0a0173"
         "0c",
         true},
    };
    std::vector<std::string> requests;
    for (const auto& testCase : cases) {
        const auto message = BackendMessageCatalogue::Create(testCase.type);
        EXPECT_FALSE(message->ParseFromString(PythonProtobufPeerBytes(testCase.hex)))
            << testCase.type << " " << testCase.hex;
        requests.push_back(std::string("parse\t") + testCase.type + "\t" + testCase.hex);
    }
    const auto answers = Ask(requests);
    for (size_t i = 0; i < cases.size(); ++i) {
        ASSERT_EQ(answers[i].count("error"), 0u) << answers[i].at("error");
        // ParseFromString() returns false both for broken wire data and for a missing required
        // field, while Python reports the two apart, so either one counts as a refusal. A case
        // with pythonAcceptsIt set has to give malformed=0 and initialized=1; it fails as well if
        // Python starts to refuse the bytes.
        const bool refused = answers[i].at("malformed") == "1" || answers[i].at("initialized") == "0";
        EXPECT_EQ(refused, !cases[i].pythonAcceptsIt) << cases[i].type << " " << cases[i].hex;
    }
}

TEST_F(PythonProtobufPeerTest, IncompleteMessagesThatPythonWritesAreRefusedHere) {
    struct Case {
        const char* type;
        const char* python;
    };
    // The second member is Python source text for the peer. The field named from is passed through
    // a ** dictionary because from is a Python keyword and cannot be written as a keyword
    // argument.
    const Case cases[] = {
        {"mq.Response", "mq.Response(type='t', payload=b'')"},
        {"kovra.Authenticate",
         "kovra.Authenticate(clientVersion='v', deviceId='d', platform='ios', platformVersion='1')"},
        {"kovra.SetupStream", "kovra.SetupStream(streamToken='t', createStream=kovra.CreateStream())"},
        {"kovra.SetRemoteDescription",
         "kovra.SetRemoteDescription(streamId='s', sessionDescription=kovra.SessionDescription(sdp=''))"},
        {"chat.SendMessageToRoom",
         "chat.SendMessageToRoom(roomId='r', chatMessage=chat.ChatMessage(messageId='m', timeStamp=0, message='', "
         "deletedTimeStamp=0, mimetype='', **{'from': chat.ChatUser(screenName='a', lastUpdate=0)}))"},
        {"chat.JoinRoomResponse", "chat.JoinRoomResponse(status='ok', members=[roomapi.Member(SessionId='s')])"},
        {"telemetry.SubmitMetricRecords",
         "telemetry.SubmitMetricRecords(records=[telemetry.MetricData(timeStamp='t')])"},
    };
    std::vector<std::string> requests;
    for (const auto& testCase : cases) {
        requests.push_back(std::string("partial\t") + testCase.type + "\t" + testCase.python);
    }
    const auto answers = Ask(requests);
    for (size_t i = 0; i < requests.size(); ++i) {
        ASSERT_EQ(answers[i].count("error"), 0u) << answers[i].at("error");
        const auto message = BackendMessageCatalogue::Create(cases[i].type);
        // The strict parse has to fail and the partial parse of the same bytes has to succeed,
        // which shows that the bytes are well formed and just lack required fields.
        // IsInitialized() comes last because it looks at what the partial parse left in the
        // message.
        EXPECT_FALSE(message->ParseFromString(PythonProtobufPeerBytes(answers[i].at("python")))) << cases[i].type;
        EXPECT_TRUE(message->ParsePartialFromString(PythonProtobufPeerBytes(answers[i].at("python")))) << cases[i].type;
        EXPECT_FALSE(message->IsInitialized());
    }
}

TEST_F(PythonProtobufPeerTest, ListsTheSameMessageTypes) {
    std::vector<std::string> ours;
    for (const auto& entry : BackendMessageCatalogue::Entries()) {
        ours.push_back(entry.typeName);
    }
    // Sorting makes the comparison independent of the catalogue's order; the peer has to list its
    // names in this order too, joined by single spaces.
    std::sort(ours.begin(), ours.end());
    std::string joined;
    for (const auto& name : ours) {
        joined += (joined.empty() ? "" : " ") + name;
    }
    const auto answers = Ask({"types"});
    ASSERT_EQ(answers.size(), 1u);
    // The names come back without '=', so Ask() stores the whole line as one key with an empty
    // value, and the list is read from the key.
    ASSERT_EQ(answers[0].size(), 1u);
    EXPECT_EQ(answers[0].begin()->first, joined);
}

}  // namespace
