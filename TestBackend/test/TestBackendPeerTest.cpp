/*
 * Tests a running TestBackend from outside, with openssl, curl and a Python WebSocket client as
 * separate processes, so the TLS, HTTP and message formats are judged by other implementations.
 * Most tests start a backend, set its FaultKnobs if they need any, run a client against it and
 * compare the client's output, exit code or the requests the backend recorded. Others cover
 * shutdown with connections still open, and the standalone program with its printed lines and its
 * private file.
 */
#include "TestBackend.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/WaitUntil.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace testbackend {
namespace {

using tavrin::test::ExternalProcess;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The mask drops the file type and keeps the permission bits. A path that cannot be read by stat
// gives 0, which the tests use to see that a file or directory is gone.
mode_t Mode(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

// The output is the body, then a newline, then the status code, so a reply without a body and
// status 503 reads "\n503". Only the given CA bundle is used for trust, and curl gives up after
// ten seconds.
ExternalProcess::Result Curl(const std::string& caBundle, const std::string& url) {
    return ExternalProcess::Run({"curl", "--silent", "--show-error", "--max-time", "10", "--cacert", caBundle,
                                 "--write-out", "\n%{http_code}", url});
}

// The Python client beside the tests, over python3-websockets and python3-protobuf.
ExternalProcess::Result RunClient(const TestBackend& backend, const std::string& mode) {
    // Lives until Run has returned, so the client can use the directory for as long as it runs.
    tavrin::test::ScratchDirectory scratch("backend-client");
    // The script is named without a directory, so the tests have to run in the directory that
    // holds it. The application id and secret come last, after the scratch path.
    return ExternalProcess::Run(
        {"/usr/bin/python3", "backend_client.py", mode, backend.GetWebSocketUri(), backend.GetCaBundle(),
         TAVRIN_BACKEND_PROTO_DIR, scratch.GetPath(), backend.GetApplicationId(), backend.GetSecret()},
        "", std::chrono::seconds(60));
}

TEST(TestBackendPeerTest, KeepsItsCertificatesInAPrivateDirectoryThatStopOutlivesUntilDestruction) {
    std::string directory;
    {
        TestBackend backend;
        // Copied out because the check after the block needs the path when the backend no longer
        // exists.
        directory = backend.GetDirectory().GetPath();
        EXPECT_EQ(Mode(directory), 0700u);
        EXPECT_EQ(Mode(directory + "/server.key"), 0600u);
        EXPECT_EQ(backend.GetCaBundle(), directory + "/ca.pem");
        EXPECT_EQ(backend.GetBaseUri(), "https://localhost:" + std::to_string(backend.GetPort()));
        // Called twice on purpose: a second Stop must do no harm, and the destructor still runs
        // after both.
        backend.Stop();
        backend.Stop();
    }
    // Mode gives 0 for a missing path, so this says that the directory, and the key in it, went
    // away with the backend.
    EXPECT_EQ(Mode(directory), 0u);
}

TEST(TestBackendPeerTest, OpensslVerifiesTheCertificateForLocalhostAndLoopbackOverTls12AndUp) {
    TestBackend backend;
    const auto port = std::to_string(backend.GetPort());
    // With -verify_return_error a certificate problem ends the handshake, so the exit code alone
    // tells whether the certificate was accepted.
    const auto connect = [&](std::vector<std::string> extra) {
        std::vector<std::string> arguments = {"openssl",
                                              "s_client",
                                              "-connect",
                                              "127.0.0.1:" + port,
                                              "-CAfile",
                                              backend.GetCaBundle(),
                                              "-verify_return_error",
                                              "-brief"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return ExternalProcess::Run(arguments, "", std::chrono::seconds(20));
    };
    for (const auto& version : {"-tls1_2", "-tls1_3"}) {
        const auto result = connect({version, "-servername", "localhost", "-verify_hostname", "localhost"});
        EXPECT_EQ(result.exitCode, 0) << version << result.errors;
        // Both streams are searched because the short summary that -brief asks for goes to the
        // error stream.
        EXPECT_TRUE(Contains(result.output + result.errors, "Verification: OK")) << version << result.errors;
    }
    // No host name is checked here, so the certificate itself has to list the address 127.0.0.1.
    const auto byAddress = connect({"-verify_ip", "127.0.0.1"});
    EXPECT_EQ(byAddress.exitCode, 0) << byAddress.errors;
    // The counterpart to the checks above: the same certificate must fail for a name it does not
    // carry, which shows that openssl really compares names.
    EXPECT_NE(connect({"-verify_hostname", "example.com"}).exitCode, 0);
    // Security level 0 lets the client itself offer TLS 1.1. Without it the local openssl settings
    // could refuse first, and the test would say nothing about the backend.
    EXPECT_NE(connect({"-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0"}).exitCode, 0);
}

TEST(TestBackendPeerTest, CurlDiscoversTheWebSocketThroughTheCandidates) {
    TestBackend backend;
    const auto list = Curl(backend.GetCaBundle(), backend.GetBaseUri() + "/kovra/endPoints?version=1&_=2");
    ASSERT_EQ(list.exitCode, 0) << list.errors;
    // Split at the last newline, which is the one Curl puts between the body and the status code.
    const auto body = list.output.substr(0, list.output.rfind('\n'));
    EXPECT_EQ(list.output.substr(list.output.rfind('\n') + 1), "200");
    std::vector<std::string> candidates;
    std::istringstream items(body);
    for (std::string item; std::getline(items, item, ',');) {
        candidates.push_back(item);
    }
    ASSERT_EQ(candidates.size(), 2u) << body;
    for (const auto& candidate : candidates) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // check: each candidate must lead back to this backend.
        EXPECT_EQ(candidate.rfind(backend.GetBaseUri() + "/", 0), 0u) << candidate;
        const auto answer = Curl(backend.GetCaBundle(), candidate + "?version=1&_=3");
        EXPECT_EQ(answer.output, backend.GetWebSocketUri() + "\n200") << candidate;
    }
    EXPECT_TRUE(Contains(Curl(backend.GetCaBundle(), backend.GetBaseUri() + "/other").output, "\n404"));

    // Without the run's CA, the certificate is not trusted.
    const auto untrusted = ExternalProcess::Run({"curl", "--silent", backend.GetBaseUri() + "/kovra/endPoints"});
    // Exit code 60 is curl's for a server certificate it cannot verify, which sets this failure
    // apart from a refused connection or a timeout.
    EXPECT_EQ(untrusted.exitCode, 60);

    // SetFaults acts on the backend while it runs, so one backend serves both statuses. The
    // expected output starts with the newline because the body is empty.
    for (const int status : {503, 500}) {
        FaultKnobs knobs;
        knobs.discoveryStatus = status;
        backend.SetFaults(knobs);
        const auto failed = Curl(backend.GetCaBundle(), backend.GetBaseUri() + "/kovra/endPoints");
        EXPECT_EQ(failed.output, "\n" + std::to_string(status));
    }
    const auto requests = backend.GetRequests();
    ASSERT_FALSE(requests.empty());
    // The first request made in this test, recorded with its path in the type and its query string
    // in the fields.
    EXPECT_EQ(requests.front().type, "GET /kovra/endPoints");
    EXPECT_EQ(requests.front().fields, "version=1&_=2");
}

TEST(TestBackendPeerTest, PythonClientAuthenticatesSetsUpSubscribesAndIsToldOfTheEnd) {
    // A single server, seen again as "ice=1" in the client's SETUP line below.
    std::vector<IceServerEntry> iceServers = {IceServerEntry{{"stun:stun.example.com:3478"}, "", ""}};
    TestBackend::Options options;
    options.iceServers = iceServers;
    TestBackend backend(options);
    const auto result = RunClient(backend, "flow");
    ASSERT_EQ(result.exitCode, 0) << result.output << result.errors;
    const auto& output = result.output;
    // Parts of the client's output, each looked for on its own, so their order is not checked.
    // "AUTHENTICATE ok session-" has no line end because the rest of the id is left open.
    for (const char* line : {"AUTH_TOKEN_PREFIX DIGEST:\n", "FORGED_AUTH unauthorized\n", "AUTHENTICATE ok session-",
                             "WRONG_SESSION_AUTH unauthorized\n", "SETUP ok stream-1 options=detached ice=1\n",
                             "OFFER type=0 first=v=0 fingerprint=True\n", "ANSWER ok same=True\n",
                             "APP_AUTHENTICATE ok True\n", "WRONG_CAPABILITY unauthorized\n",
                             "DOWNLOAD ok stream-2 sendonly=True\n", "DOWNLOAD_ANSWER ok same=True recvonly=True\n",
                             "DESTROY ok\n", "PUSHED kovra.StreamEnded True ended same=True\n"}) {
        EXPECT_TRUE(Contains(output, line)) << line << "\n" << output;
    }
    // Every request was recorded, none with a secret or a token in it.
    const auto requests = backend.GetRequests();
    // A lower bound, so the client may send further requests. It also keeps the loop below from
    // passing on an empty record.
    EXPECT_GE(requests.size(), 12u);
    for (const auto& request : requests) {
        EXPECT_FALSE(Contains(request.fields, backend.GetSecret())) << request.fields;
        EXPECT_FALSE(Contains(request.fields, "DIGEST:")) << request.fields;
    }
}

TEST(TestBackendPeerTest, FaultKnobsPlayOnTheirRequestsOnly) {
    TestBackend backend;
    // Aims the knobs at the ping before the row's own function runs, so a row has to state only
    // its fault, or may aim elsewhere by setting requestType again.
    const auto knob = [](auto set) {
        FaultKnobs knobs;
        knobs.requestType = "cluster.PingService";
        set(knobs);
        return knobs;
    };
    const struct {
        const char* name;
        FaultKnobs knobs;
        std::vector<std::string> lines;
        int minimumMilliseconds;
    } cases[] = {
        {"none", FaultKnobs(), {"RESPONSE cluster.PingServiceResponse ok"}, 0},
        {"other type",
         knob([](FaultKnobs& k) {
             // Replaces the ping type set by the helper. If the knob ignored the type, dropReply
             // would swallow the ping's answer and the expected line would be missing.
             k.requestType = "kovra.SetupStream";
             k.dropReply = true;
         }),
         {"RESPONSE cluster.PingServiceResponse ok"},
         0},
        {"repeat",
         knob([](FaultKnobs& k) { k.repeatReply = true; }),
         {"RESPONSE cluster.PingServiceResponse ok", "RESPONSE cluster.PingServiceResponse ok"},
         0},
        {"drop", knob([](FaultKnobs& k) { k.dropReply = true; }), {}, 0},
        {"delay",
         knob([](FaultKnobs& k) { k.replyDelay = std::chrono::milliseconds(400); }),
         {"RESPONSE cluster.PingServiceResponse ok"},
         400},
        {"error", knob([](FaultKnobs& k) { k.errorReason = "not-found"; }), {"RESPONSE mq.Error not-found"}, 0},
        {"status",
         knob([](FaultKnobs& k) { k.statusWord = "busy"; }),
         {"RESPONSE cluster.PingServiceResponse busy"},
         0},
        {"close", knob([](FaultKnobs& k) { k.closeSocket = true; }), {"CLOSED"}, 0},
    };
    for (const auto& testCase : cases) {
        // Set before the client starts. The whole set of knobs is passed for each row, and all
        // rows use the same backend.
        backend.SetFaults(testCase.knobs);
        const auto result = RunClient(backend, "ping");
        ASSERT_EQ(result.exitCode, 0) << testCase.name << result.output << result.errors;
        std::vector<std::string> lines;
        int elapsed = 0;
        std::istringstream output(result.output);
        for (std::string line; std::getline(output, line);) {
            if (line.rfind("RESPONSE ", 0) == 0) {
                // A response line ends with the milliseconds it took. "RESPONSE
                // cluster.PingServiceResponse ok 412" gives an elapsed time of 412 and is then
                // compared without that number, which differs from run to run.
                elapsed = std::stoi(line.substr(line.rfind(' ') + 1));
                line = line.substr(0, line.rfind(' '));
            }
            lines.push_back(line);
        }
        EXPECT_EQ(lines, testCase.lines) << testCase.name;
        // Only a lower bound, since a busy machine can make a reply later but never earlier than
        // the knob's delay. Rows without a delay use 0 and pass at any speed.
        EXPECT_GE(elapsed, testCase.minimumMilliseconds) << testCase.name;
    }
}

TEST(TestBackendPeerTest, StopEndsOpenConnectionsAndHeldRequestsAndJoins) {
    TestBackend backend;
    FaultKnobs knobs;
    // The two faults keep both kinds of client waiting: the ping gets no reply and the discovery
    // request no answer, so both are still open when Stop is called.
    knobs.dropReply = true;
    knobs.discoverySilent = true;
    backend.SetFaults(knobs);
    // Runs beside the test rather than to its end, and would wait up to 30 seconds on its own.
    ExternalProcess held({"curl", "--silent", "--max-time", "30", "--cacert", backend.GetCaBundle(), "--write-out",
                          "%{http_code}", backend.GetBaseUri() + "/kovra/endPoints"});
    // Declared before the client process, so it is destroyed after it and the directory stays
    // while the client may still use it.
    tavrin::test::ScratchDirectory scratch("backend-client");
    ExternalProcess client({"/usr/bin/python3", "backend_client.py", "ping", backend.GetWebSocketUri(),
                            backend.GetCaBundle(), TAVRIN_BACKEND_PROTO_DIR, scratch.GetPath()});
    // Stop must not be called before both requests have arrived, or there would be nothing held
    // for it to end.
    ASSERT_TRUE(tavrin::test::WaitUntil(
        [&] {
            const auto requests = backend.GetRequests();
            return requests.size() == 2;
        },
        std::chrono::seconds(30)));
    const auto started = std::chrono::steady_clock::now();
    backend.Stop();
    // Far below curl's 30 seconds, so Stop cannot have waited for the clients to give up.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(client.Wait(std::chrono::seconds(10)), 0);
    EXPECT_TRUE(Contains(client.ReadOutput(), "CLOSED")) << client.ReadOutput();
    held.Wait(std::chrono::seconds(10));
    // The request may end in any way except with an answer: a candidate address in the output
    // would mean that the silent discovery replied after all.
    EXPECT_FALSE(Contains(held.ReadOutput(), "/kovra/endPoint/0")) << held.ReadOutput();
}

TEST(TestBackendPeerTest, ASilentDiscoveryLetsItsServingThreadGoOnceTheClientGivesUp) {
    // The mutex guards events, which the backend's callback fills while the test reads it. Both
    // are declared before the backend because the callback refers to them and the backend,
    // destroyed first, may still report until then.
    std::mutex mutex;
    std::vector<std::string> events;
    TestBackend::Options options;
    options.onEvent = [&](const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(line);
    };
    TestBackend backend(std::move(options));
    FaultKnobs knobs;
    knobs.discoverySilent = true;
    backend.SetFaults(knobs);
    const auto started = std::chrono::steady_clock::now();
    // Curl leaves after one second without an answer, so its exit code must not be 0. Its
    // departure is what the backend has to notice.
    ExternalProcess client({"curl", "--silent", "--max-time", "1", "--cacert", backend.GetCaBundle(),
                            backend.GetBaseUri() + "/kovra/endPoints"});
    EXPECT_NE(client.Wait(std::chrono::seconds(10)), 0) << "curl got an answer: " << client.ReadOutput();
    // The event is the sign that the serving thread has stopped waiting. It may come a little
    // after curl's exit, hence the wait instead of a single look.
    EXPECT_TRUE(tavrin::test::WaitUntil(
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return std::find(events.begin(), events.end(), "DISCOVERY kept silent until the client left") !=
                   events.end();
        },
        std::chrono::seconds(5)));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
}

// The program that the main job runs: its lines, its private application file, its ends.
TEST(TestBackendPeerTest, ProgramPrintsWhereItServesAndStopsOnSigtermOrClosedInput) {
    for (const bool bySignal : {false, true}) {
        ExternalProcess program({TAVRIN_TEST_BACKEND_PROGRAM});
        // The other lines are read once, without waiting, so the program has to print BASE_URI and
        // CA_BUNDLE before APPLICATION.
        ASSERT_TRUE(tavrin::test::WaitUntil([&] { return Contains(program.ReadOutput(), "APPLICATION "); },
                                            std::chrono::seconds(30)))
            << program.ReadOutput();
        // Gives the rest of the line after the key and a space, or an empty string when the key is
        // not there. The output is read anew on each call.
        const auto value = [&](const std::string& key) {
            const auto output = program.ReadOutput();
            const auto at = output.find(key + " ");
            if (at == std::string::npos) {
                return std::string();
            }
            const auto from = at + key.size() + 1;
            return output.substr(from, output.find('\n', from) - from);
        };
        const auto baseUri = value("BASE_URI");
        const auto caBundle = value("CA_BUNDLE");
        const auto application = value("APPLICATION");
        ASSERT_EQ(baseUri.rfind("https://localhost:", 0), 0u) << program.ReadOutput();
        EXPECT_EQ(Mode(application), 0600u);
        std::ifstream file(application);
        const std::string contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(Contains(contents, "applicationId=app-")) << contents;
        EXPECT_TRUE(Contains(contents, "\nsecret=")) << contents;
        // The secret is in the file only.
        const auto secret = contents.substr(contents.find("\nsecret=") + 8);
        // The last character is left out so that the line end in the file does not make the search
        // miss a secret printed elsewhere.
        EXPECT_FALSE(Contains(program.ReadOutput(), secret.substr(0, secret.size() - 1)));

        const auto list = Curl(caBundle, baseUri + "/kovra/endPoints");
        EXPECT_TRUE(Contains(list.output, baseUri + "/kovra/endPoint/0")) << list.output << list.errors;
        // The program reports a request while it is still running, and this checks the one curl
        // has just made.
        EXPECT_TRUE(program.ReadOutput().find("REQUEST GET /kovra/endPoints") != std::string::npos);

        if (bySignal) {
            ::kill(program.GetPid(), SIGTERM);
        } else {
            // Closing its standard input is the other way to end the program, so it also stops
            // when the job that started it goes away.
            program.CloseInput();
        }
        // An exit code of 0 after SIGTERM shows that the program handles the signal and ends by
        // itself, since an unhandled one would kill it before it could print STOPPED.
        EXPECT_EQ(program.Wait(std::chrono::seconds(10)), 0) << bySignal;
        EXPECT_TRUE(Contains(program.ReadOutput(), "STOPPED")) << program.ReadOutput();
        // The file with the secret must not outlive the program, whichever way it was ended.
        EXPECT_EQ(Mode(application), 0u);
    }
}

}  // namespace
}  // namespace testbackend
}  // namespace tavrin
