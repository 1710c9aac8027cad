// tavrin-test-backend: the embedded test backend as a program of its own. Prints its base URI, the CA
// bundle to trust (SSL_CERT_FILE) and the file holding the run's application id and secret, then a
// line per event (requests, and the media legs' ICE, DTLS and forwarding), until SIGTERM or SIGINT
// arrives or standard input closes.
// TAVRIN_TEST_BACKEND_VIDEO_CODEC ("H264", "VP8") narrows the legs' offers to that video codec;
// TAVRIN_TEST_BACKEND_RTP_CAPTURE names a pcap file that receives the RTP the legs forward.
#include "MainQueuePump.h"
#include "RtpCapture.h"
#include "SfuLegs.h"
#include "TestBackend.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

namespace {

std::mutex outputMutex;

void Say(const std::string& line) {
    std::lock_guard<std::mutex> lock(outputMutex);
    std::cout << line << std::endl;
}

}  // namespace

int main() {
    // Blocked before any thread starts, so that only sigwait below receives them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    try {
        // Outlives the backend: its legs' factories use the main queue from construction to release.
        const tavrin::testbackend::MainQueuePump mainQueue;
        tavrin::testbackend::TestBackend::Options options;
        options.onEvent = Say;
        const char* codec = std::getenv("TAVRIN_TEST_BACKEND_VIDEO_CODEC");
        const char* capturePath = std::getenv("TAVRIN_TEST_BACKEND_RTP_CAPTURE");
        const auto capture = capturePath == nullptr || *capturePath == '\0'
                                 ? nullptr
                                 : std::make_shared<tavrin::testbackend::RtpCapture>(capturePath);
        // Streams are forwarded: an upload's media reaches every download of it.
        options.makeLegs = [codec, capture](const std::string&) {
            auto legs = std::make_shared<tavrin::testbackend::SfuLegs>(Say);
            legs->OfferOnlyVideoCodec(codec == nullptr ? "" : codec);
            legs->CaptureForwardedRtp(capture);
            return legs;
        };
        tavrin::testbackend::TestBackend backend(std::move(options));
        const std::string application = backend.GetDirectory().WriteFile(
            "application", "applicationId=" + backend.GetApplicationId() + "\nsecret=" + backend.GetSecret() + "\n");
        Say("BASE_URI " + backend.GetBaseUri());
        Say("WEBSOCKET_URI " + backend.GetWebSocketUri());
        Say("CA_BUNDLE " + backend.GetCaBundle());
        Say("APPLICATION " + application);
        std::thread input([] {
            char buffer[256];
            while (::read(STDIN_FILENO, buffer, sizeof(buffer)) > 0) {
            }
            ::kill(::getpid(), SIGTERM);
        });
        input.detach();
        int received = 0;
        sigwait(&signals, &received);
        backend.Stop();
        Say("STOPPED");
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "tavrin-test-backend: " << error.what() << std::endl;
        return 1;
    }
}
