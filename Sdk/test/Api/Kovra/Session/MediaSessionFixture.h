/*
 * Runs media tests against a backend program in a child process: it launches the program, reads
 * its address and credentials at start, and offers helpers that capture, publish and subscribe
 * there. A test calls StartMediaBackend first, since the session and token helpers use what was
 * read then. The token, capture, publish and subscribe helpers record the callback's result in a
 * local Answers object, running the main queue until one is there. A failed request is reported as
 * an expectation and does not stop the test, so a helper may hand back null.
 */
#pragma once

#include "SessionFixture.h"

#include "Common/Threading/Apple/MainQueue.h"
#include "Sdk/Kovra/DeviceCapability.h"
#include "Sdk/Kovra/DeviceConstraint.h"
#include "Sdk/Kovra/MediaStream.h"
#include "Sdk/Kovra/Publisher.h"
#include "Sdk/Kovra/SubscribeOptions.h"
#include "Sdk/Kovra/UserMediaOptions.h"
#include "Sdk/Kovra/UserMediaStream.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// The backend program, whose legs forward a publisher's media to its subscribers, in a process of its own
// (the legs' connection stack and the sessions' context cannot share one). Stops when its input closes.
struct MediaBackendProcess {
    pid_t pid = -1;
    int input = -1;
    FILE* output = nullptr;
    // Start fills baseUri to secret before the drain thread begins, and that thread does not touch
    // them, so they need no lock.
    std::string baseUri;
    std::string caBundle;
    std::string applicationId;
    std::string secret;
    std::thread drain;
    // Guards lines, which the drain thread appends to while the test reads them.
    std::mutex linesMutex;
    std::condition_variable linesChanged;
    std::vector<std::string> lines;

    // `arguments` follow the program's name.
    bool Start(const std::vector<std::string>& arguments = {}) {
        // Index 0 of a pipe is its read end and index 1 its write end: in carries the test's lines
        // to the program, out brings its output back.
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0) {
            return false;
        }
        pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            // Standard error shares the pipe with standard output, so error text turns up among
            // the kept lines too.
            dup2(out[1], 2);
            // The program must not hold the write end of its own input, or it would never see that
            // input close.
            close(in[1]);
            close(out[0]);
            std::vector<char*> argv{const_cast<char*>(TAVRIN_TEST_BACKEND_PROGRAM)};
            for (const auto& argument : arguments) {
                argv.push_back(const_cast<char*>(argument.c_str()));
            }
            argv.push_back(nullptr);
            execv(TAVRIN_TEST_BACKEND_PROGRAM, argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and stdio buffers
            // copied from the parent, which then reads end of file, so Start returns false.
            _exit(127);
        }
        close(in[0]);
        // With the parent's copy of the write end closed, fgets reports end of file once the
        // program is gone. That ends the loop below and later the drain thread.
        close(out[1]);
        input = in[1];
        output = fdopen(out[0], "r");
        std::string application;
        char line[4096];
        // Stops at the APPLICATION line, so BASE_URI and CA_BUNDLE have to be printed before it;
        // printed later, they would only reach the drain thread and Start would return false.
        while (application.empty() && output != nullptr && std::fgets(line, sizeof(line), output) != nullptr) {
            std::string text(line);
            // For a line of nothing but line ends find_last_not_of gives npos, and npos + 1 wraps
            // to 0, so the text becomes empty.
            text.erase(text.find_last_not_of("\r\n") + 1);
            // Gives what follows the key when the line starts with it, else an empty string:
            // "CA_BUNDLE /tmp/ca.pem" gives "/tmp/ca.pem" for the key "CA_BUNDLE ".
            const auto value = [&text](const std::string& key) {
                return text.rfind(key, 0) == 0 ? text.substr(key.size()) : std::string();
            };
            baseUri = baseUri.empty() ? value("BASE_URI ") : baseUri;
            caBundle = caBundle.empty() ? value("CA_BUNDLE ") : caBundle;
            application = value("APPLICATION ");
        }
        // The APPLICATION line names a file of key=value entries. Each is split at its first
        // equals sign, so "secret=ab=c" gives "ab=c".
        std::ifstream file(application);
        std::string entry;
        while (std::getline(file, entry)) {
            const auto equals = entry.find('=');
            if (equals != std::string::npos && entry.substr(0, equals) == "applicationId") {
                applicationId = entry.substr(equals + 1);
            } else if (equals != std::string::npos && entry.substr(0, equals) == "secret") {
                secret = entry.substr(equals + 1);
            }
        }
        // Its later lines are read all along, so that it never blocks on a full pipe, and kept.
        drain = std::thread([this] {
            char rest[4096];
            while (output != nullptr && std::fgets(rest, sizeof(rest), output) != nullptr) {
                std::string text(rest);
                text.erase(text.find_last_not_of("\r\n") + 1);
                // Locked only after fgets has returned, so a read that waits for output does not
                // hold up LineCount or AwaitLines.
                std::lock_guard<std::mutex> lock(linesMutex);
                lines.push_back(std::move(text));
                linesChanged.notify_all();
            }
        });
        return !baseUri.empty() && !caBundle.empty() && !applicationId.empty() && !secret.empty();
    }

    // A line to the program's input.
    bool Send(const std::string& line) {
        const std::string text = line + "\n";
        // A partial write counts as a failure, as does sending before Start has set the input.
        return input >= 0 && write(input, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

    // How many lines the program printed after its start-up lines.
    size_t LineCount() {
        std::lock_guard<std::mutex> lock(linesMutex);
        return lines.size();
    }

    // The lines from the `from`th on, once one of them starts with `last` (empty when none does in time).
    std::vector<std::string> AwaitLines(size_t from, const std::string& last,
                                        std::chrono::seconds timeout = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> lock(linesMutex);
        std::vector<std::string> found;
        // The search runs again under the lock after each new line. With from = 2 and the lines a,
        // b, c, "DONE 1", waiting for "DONE" returns c and "DONE 1". Take from out of LineCount
        // before the action that causes the output, or a line printed in between is missed.
        linesChanged.wait_for(lock, timeout, [&] {
            for (size_t index = from; index < lines.size(); ++index) {
                if (lines[index].rfind(last, 0) == 0) {
                    found.assign(lines.begin() + static_cast<std::ptrdiff_t>(from),
                                 lines.begin() + static_cast<std::ptrdiff_t>(index) + 1);
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    // The order matters: ending the program brings the end of file that lets the drain thread
    // finish, and only after the join may the stream it reads be closed. waitpid collects the
    // child so that no zombie stays behind.
    ~MediaBackendProcess() {
        if (input >= 0) {
            close(input);
        }
        if (pid > 0) {
            kill(pid, SIGTERM);
            if (drain.joinable()) {
                drain.join();
            }
            int status = 0;
            waitpid(pid, &status, 0);
        }
        if (output != nullptr) {
            std::fclose(output);
        }
    }
};

// Runs the main queue, as an application's main thread does, until the condition holds or time is up.
inline bool PumpMainQueueUntil(const std::function<bool()>& condition,
                               std::chrono::seconds timeout = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so one that came true during the last slice still
    // counts, and one that holds at once returns without running the queue.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        threading::apple::MainQueue::Instance().RunFor(std::chrono::milliseconds(10));
    }
    return true;
}

// Sessions of one process that publish synthetic capture to the backend program and subscribe to it there.
class MediaSessionFixture : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        setenv("TAVRIN_SYNTHETIC_MEDIA_SOURCE", "1", 1);
    }
    void TearDown() override {
        // The sessions are shut down while both environment variables still have the values they
        // ran with.
        SessionFixture::TearDown();
        unsetenv("TAVRIN_SYNTHETIC_MEDIA_SOURCE");
        if (!previousBundle_.empty()) {
            setenv("SSL_CERT_FILE", previousBundle_.c_str(), 1);
        }
    }

    // Starts the backend program; discovery and the WebSocket trust both backends' authorities from here on.
    bool StartMediaBackend(const std::vector<std::string>& arguments = {}) {
        if (!media_.Start(arguments)) {
            return false;
        }
        // One file per process: the media tests run at once, each against a backend with its own authority.
        const std::string bundle = ::testing::TempDir() + "media-backend-ca-" + std::to_string(getpid()) + ".pem";
        {
            // The inner scope closes the file, so its contents are written out before
            // SSL_CERT_FILE names it.
            std::ofstream out(bundle);
            out << std::ifstream(backend_->GetCaBundle()).rdbuf() << std::ifstream(media_.caBundle).rdbuf();
        }
        // SetUpTestSuite has set this variable to the embedded backend's bundle, so getenv finds a
        // value; TearDown puts it back for later tests.
        previousBundle_ = std::getenv("SSL_CERT_FILE");
        setenv("SSL_CERT_FILE", bundle.c_str(), 1);
        return true;
    }

    // A session of the backend program's application, started; its session id in *sessionId.
    std::shared_ptr<KovraServer> StartedMediaSession(std::string* sessionId) {
        // An empty URI would make NewSession fall back to the embedded backend, so
        // StartMediaBackend has to have succeeded.
        auto session = NewSession(media_.baseUri);
        session->Initialize(Options());
        Answers answers;
        session->Start(media_.applicationId, media_.secret, answers.Authentication(), nullptr, nullptr);
        // Blocks without running the main queue, unlike the helpers below.
        const auto answer = answers.Wait();
        EXPECT_EQ(answer.status, RequestStatus::kOk) << answer.text;
        *sessionId = answer.text;
        return session;
    }

    // A stream token, asked for as the application's server does.
    std::string MediaStreamToken(const std::shared_ptr<KovraServer>& session, const std::string& sessionId,
                                 const std::string& origin) {
        Answers answers;
        session->IssueStreamToken(media_.applicationId, media_.secret, sessionId, answers.Authentication(), origin, {});
        // Once the pump has seen an answer, Wait returns at once. If the pump timed out, Wait
        // allows another 20 s and then yields kNotReady with an empty text.
        EXPECT_TRUE(PumpMainQueueUntil([&] { return answers.Count() > 0; }));
        const auto answer = answers.Wait();
        EXPECT_EQ(answer.status, RequestStatus::kOk);
        return answer.text;
    }

    // The synthetic devices the context lists, asked for by identifier.
    static tavrin::kovra::UserMediaOptions SyntheticCapture(bool audio, bool video) {
        tavrin::kovra::UserMediaOptions options;
        options.audio.enabled = audio;
        options.video.enabled = video;
        if (audio) {
            options.audio.capabilityConstraints[tavrin::kovra::DeviceCapability::DeviceId] = {
                tavrin::kovra::DeviceConstraint(tavrin::kovra::ConstraintType::Exact, "Synthetic#syntheticAudio")};
        }
        if (video) {
            options.video.capabilityConstraints[tavrin::kovra::DeviceCapability::DeviceId] = {
                tavrin::kovra::DeviceConstraint(tavrin::kovra::ConstraintType::Exact, "Synthetic#syntheticVideo")};
        }
        return options;
    }

    // Returns null when no answer came in time.
    std::shared_ptr<tavrin::kovra::UserMediaStream> Capture(const std::shared_ptr<KovraServer>& session,
                                                            const tavrin::kovra::UserMediaOptions& options) {
        Answers captured;
        session->GetUserMedia(options, [&captured](const std::shared_ptr<tavrin::kovra::Kovra>&, RequestStatus status,
                                                   const std::shared_ptr<tavrin::kovra::UserMediaStream>& stream) {
            captured.Record(status, "", stream);
        });
        EXPECT_TRUE(PumpMainQueueUntil([&] { return captured.Count() > 0; }));
        const auto answer = captured.Wait();
        EXPECT_EQ(answer.status, RequestStatus::kOk);
        // The object is kept as shared_ptr<void>, so the cast must name the type that the callback
        // recorded.
        auto stream = std::static_pointer_cast<tavrin::kovra::UserMediaStream>(answer.object);
        captured.ReleaseObjects();
        return stream;
    }

    std::shared_ptr<tavrin::kovra::Publisher> PublishCapture(
        const std::shared_ptr<KovraServer>& session, const std::string& sessionId,
        const std::shared_ptr<tavrin::kovra::UserMediaStream>& capture) {
        Answers published;
        // The token is fetched, with its own run of the main queue, before Publish is called. The
        // capture must not be null.
        session->Publish(MediaStreamToken(session, sessionId, ""), capture->GetMediaStream(), published.Publication(),
                         {"camera"});
        EXPECT_TRUE(PumpMainQueueUntil([&] { return published.Count() > 0; }));
        const auto answer = published.Wait();
        EXPECT_EQ(answer.status, RequestStatus::kOk);
        auto publisher = std::static_pointer_cast<tavrin::kovra::Publisher>(answer.object);
        published.ReleaseObjects();
        return publisher;
    }

    std::shared_ptr<tavrin::kovra::MediaStream> SubscribeTo(const std::shared_ptr<KovraServer>& session,
                                                            const std::string& sessionId,
                                                            const std::string& originStreamId) {
        Answers subscribed;
        tavrin::kovra::SubscribeOptions options;
        options.OriginStreamId = originStreamId;
        // The origin stream's id goes into both the token and the options; publishing asks for its
        // token without one.
        session->Subscribe(MediaStreamToken(session, sessionId, originStreamId), subscribed.Subscription(), options);
        EXPECT_TRUE(PumpMainQueueUntil([&] { return subscribed.Count() > 0; }));
        const auto answer = subscribed.Wait();
        EXPECT_EQ(answer.status, RequestStatus::kOk);
        auto stream = std::static_pointer_cast<tavrin::kovra::MediaStream>(answer.object);
        subscribed.ReleaseObjects();
        return stream;
    }

    // Destroyed with the fixture object, after TearDown, so the sessions are shut down before the
    // program is stopped.
    MediaBackendProcess media_;

private:
    // Stays empty until StartMediaBackend succeeds; TearDown then leaves SSL_CERT_FILE as it is.
    std::string previousBundle_;
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
