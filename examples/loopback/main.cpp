// loopback: publishes synthetic user media through a backend and subscribes to it in the same session,
// through the SDK's public API, printing a line per event and a progress line per second, and checks
// every rendered frame against the synthetic camera's pictures. Trusts the backend through SSL_CERT_FILE.
//
//   loopback --backend <base URI> --application <file> [--seconds N] [--record FILE.y4m]
//            [--backend-figures FILE]
//
// --record writes the rendered frames to a Y4M file; --backend-figures names the file where the backend
// keeps its figures of the last second, for the progress lines (the run script gives it).
// Exits 0 when every step passed and the video held up (95 % of the rendered frames match their pictures,
// mean PSNR 30 dB or more, never more than 1 s without a frame); 1 when a step or a figure failed (it is
// printed); 2 on bad arguments; 3 when the run outlived its guard.
#include "EventLog.h"
#include "LoopbackRun.h"

#include "Common/Threading/Thread.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = tavrin::examples::LoopbackRun::Clock;
using namespace std::chrono_literals;

// Every step waits at most this long beyond the run's own seconds.
constexpr auto kGuard = 60s;
// Stopping and shutting down after the guard gets this long before the process ends regardless.
constexpr auto kTearDownGrace = 20s;
constexpr long kMaxSeconds = 3600;

int Usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s --backend <base URI> --application <file> [--seconds N (1..%ld, default 10)]"
                 " [--record FILE.y4m] [--backend-figures FILE]\n",
                 program, kMaxSeconds);
    return 2;
}

bool TryParseSeconds(const std::string& text, std::chrono::seconds* seconds) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 1 || value > kMaxSeconds) {
        return false;
    }
    *seconds = std::chrono::seconds(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    tavrin::examples::LoopbackSettings settings;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (index + 1 >= argc) {
            return Usage(argv[0]);
        }
        const std::string value = argv[++index];
        if (argument == "--backend") {
            settings.backendUri = value;
        } else if (argument == "--application") {
            settings.applicationFile = value;
        } else if (argument == "--record") {
            settings.recordFile = value;
        } else if (argument == "--backend-figures") {
            settings.backendFiguresFile = value;
        } else if (argument == "--seconds") {
            if (!TryParseSeconds(value, &settings.runTime)) {
                return Usage(argv[0]);
            }
        } else {
            return Usage(argv[0]);
        }
    }
    if (settings.backendUri.empty() || settings.applicationFile.empty()) {
        return Usage(argv[0]);
    }

    static tavrin::examples::EventLog log;
    const auto guardDeadline = Clock::now() + settings.runTime + kGuard;
    // The last resort when stopping itself hangs: the process ends, and with it every thread and socket.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!finished.wait_until(lock, guardDeadline + kTearDownGrace, [&] { return done; })) {
            log.Fail("guard", "the run did not end within its guard");
            std::_Exit(3);
        }
    });

    int status = 1;
    {
        tavrin::examples::LoopbackRun run(settings, guardDeadline, log);
        status = run.Run();
    }
    // The session's shutdown leaves its backend connection closing on a thread of its own, which nobody
    // waits for; the process's static objects go only once the SDK's threads have ended.
    const auto threadsDeadline = Clock::now() + std::chrono::seconds(10);
    while (tavrin::threading::Thread::CountListedThreads() != 0 && Clock::now() < threadsDeadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    finished.notify_all();
    watchdog.join();
    log.Say(status == 0 ? "done" : "done, with a failure");
    return status;
}
