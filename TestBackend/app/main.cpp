// tavrin-test-backend: the embedded test backend as a program of its own. Prints its base URI, the CA
// bundle to trust (SSL_CERT_FILE) and the file holding the run's application id and secret, then a
// line per event (requests, and the media legs' ICE, DTLS and forwarding), until SIGTERM or SIGINT
// arrives or standard input closes.
// TAVRIN_TEST_BACKEND_VIDEO_CODEC ("H264", "VP8") narrows the legs' offers to that video codec;
// TAVRIN_TEST_BACKEND_RTP_CAPTURE names a pcap file that receives the RTP the legs forward;
// TAVRIN_TEST_BACKEND_FIGURES (any value) prints a "FIGURES ..." line of the legs' bit-rates and losses every
// second.
//
// With --download-loss, the RTP the download legs send their clients can be dropped; lines on standard
// input steer it:
//   DOWNLOAD_LOSS <rate> <packets at a time> <seed>   answers "DOWNLOAD_LOSS rate=... packets_at_a_time=...
//                                                      seed=..." once set, or "DOWNLOAD_LOSS REFUSED <why>"
//   DOWNLOAD_LOSS_COUNTS                              answers "DOWNLOAD_LOSS_COUNTS dropped=<n> sent=<n>
//                                                      recovered=<n> recovered_by_fec=<n> fec_carriers=<n>
//                                                      resend_delay_mean_us=<n> resend_delay_max_us=<n>"
//                                                      (packets dropped, then sent again; dropped, then
//                                                      carried by the next packet's in-band FEC; packets
//                                                      forwarded with in-band FEC; the mean and longest
//                                                      time from a drop to its resend)
//   CORRUPT_VIDEO <rate> <seed>                       alters that share of the video packets publishers send,
//                                                      as relays forward them (the payloads' first bytes
//                                                      kept); answers "CORRUPT_VIDEO rate=... seed=..." or
//                                                      "CORRUPT_VIDEO REFUSED <why>"
//   CORRUPT_VIDEO_COUNTS                              answers "CORRUPT_VIDEO_COUNTS altered=<n>"
//   FEEDBACK                                          answers a "LEG <id> FEEDBACK ..." line per download
//                                                      leg, then "FEEDBACK_END"
//   END_SUBSCRIPTIONS <origin stream id> <reason>     ends the subscriptions to the stream with the reason,
//                                                      the publication left on; answers
//                                                      "END_SUBSCRIPTIONS ended=<n>"
//   DROP_CONNECTION <session id>                      drops the session's connection without a closing
//                                                      handshake; answers "DROP_CONNECTION dropped=<0|1>"
//
// With --silenceable-legs, each download leg can stop sending its client the publisher's media while the
// other legs of the publication go on:
//   FORWARDING <stream id> off|on                     stops or resumes the RTP of that subscription's leg;
//                                                      answers "FORWARDING <stream id> off|on", or
//                                                      "FORWARDING REFUSED <why>"
#include "DownloadLoss.h"
#include "MainQueuePump.h"
#include "RtpCapture.h"
#include "SfuLegs.h"
#include "TestBackend.h"
#include "VideoCorruption.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::mutex outputMutex;

void Say(const std::string& line) {
    std::lock_guard<std::mutex> lock(outputMutex);
    std::cout << line << std::endl;
}

// The legs made so far (one set per backend in practice).
std::mutex legsMutex;
std::vector<std::weak_ptr<tavrin::testbackend::SfuLegs>> madeLegs;

std::vector<std::shared_ptr<tavrin::testbackend::SfuLegs>> LiveLegs() {
    std::vector<std::shared_ptr<tavrin::testbackend::SfuLegs>> legs;
    std::lock_guard<std::mutex> lock(legsMutex);
    for (const auto& made : madeLegs) {
        if (auto live = made.lock()) {
            legs.push_back(std::move(live));
        }
    }
    return legs;
}

// "FORWARDING <stream id> off|on": the answer line.
std::string SwitchForwarding(const std::string& arguments) {
    const size_t space = arguments.find(' ');
    const std::string streamId = arguments.substr(0, space);
    const std::string state = space == std::string::npos ? "" : arguments.substr(space + 1);
    if (streamId.empty() || (state != "off" && state != "on")) {
        return "FORWARDING REFUSED expected <stream id> off|on";
    }
    for (const auto& legSet : LiveLegs()) {
        if (legSet->TrySetForwarding(streamId, state == "on")) {
            return "FORWARDING " + streamId + " " + state;
        }
    }
    return "FORWARDING REFUSED no silenceable download leg " + streamId;
}

void Command(const std::string& line, tavrin::testbackend::TestBackend* backend,
             tavrin::testbackend::DownloadLoss* loss, tavrin::testbackend::VideoCorruption* corruption) {
    using tavrin::testbackend::DownloadLoss;
    using tavrin::testbackend::VideoCorruption;
    const std::string lossCommand = "DOWNLOAD_LOSS ";
    const std::string corruptionCommand = "CORRUPT_VIDEO ";
    const std::string endCommand = "END_SUBSCRIPTIONS ";
    const std::string dropCommand = "DROP_CONNECTION ";
    const std::string forwardingCommand = "FORWARDING ";
    if (line.rfind(dropCommand, 0) == 0) {
        const bool dropped = backend->DropConnection(line.substr(dropCommand.size()));
        Say(std::string("DROP_CONNECTION dropped=") + (dropped ? "1" : "0"));
    } else if (line.rfind(forwardingCommand, 0) == 0) {
        Say(SwitchForwarding(line.substr(forwardingCommand.size())));
    } else if (line.rfind(endCommand, 0) == 0) {
        const std::string rest = line.substr(endCommand.size());
        const size_t space = rest.find(' ');
        const size_t ended = space == std::string::npos || space == 0 || space + 1 == rest.size()
                                 ? 0
                                 : backend->EndSubscriptions(rest.substr(0, space), rest.substr(space + 1));
        Say("END_SUBSCRIPTIONS ended=" + std::to_string(ended));
    } else if (line.rfind(corruptionCommand, 0) == 0) {
        VideoCorruption::Settings settings;
        std::string error;
        if (VideoCorruption::TryParse(line.substr(corruptionCommand.size()), &settings, &error)) {
            corruption->Set(settings);
            Say("CORRUPT_VIDEO " + VideoCorruption::Describe(settings));
        } else {
            Say("CORRUPT_VIDEO REFUSED " + error);
        }
    } else if (line == "CORRUPT_VIDEO_COUNTS") {
        Say("CORRUPT_VIDEO_COUNTS altered=" + std::to_string(corruption->GetAlteredPackets()));
    } else if (line.rfind(lossCommand, 0) == 0) {
        DownloadLoss::Settings settings;
        std::string error = "the program was started without --download-loss";
        if (loss != nullptr && DownloadLoss::TryParse(line.substr(lossCommand.size()), &settings, &error)) {
            loss->Set(settings);
            Say("DOWNLOAD_LOSS " + DownloadLoss::Describe(settings));
        } else {
            Say("DOWNLOAD_LOSS REFUSED " + error);
        }
    } else if (line == "DOWNLOAD_LOSS_COUNTS") {
        const auto counts = loss != nullptr ? loss->GetCounts() : DownloadLoss::Counts();
        Say("DOWNLOAD_LOSS_COUNTS dropped=" + std::to_string(counts.dropped) + " sent=" + std::to_string(counts.sent) +
            " recovered=" + std::to_string(counts.recovered) +
            " recovered_by_fec=" + std::to_string(counts.recoveredByFec) +
            " fec_carriers=" + std::to_string(counts.fecCarriers) + " resend_delay_mean_us=" +
            std::to_string(
                counts.recovered == 0 ? 0 : counts.resendDelays.count() / static_cast<int64_t>(counts.recovered)) +
            " resend_delay_max_us=" + std::to_string(counts.longestResendDelay.count()));
    } else if (line == "FEEDBACK") {
        for (const auto& legSet : LiveLegs()) {
            for (const auto& text : legSet->DescribeFeedback()) {
                Say(text);
            }
        }
        Say("FEEDBACK_END");
    }
}

}  // namespace

int main(int argc, char** argv) {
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
        std::shared_ptr<tavrin::testbackend::DownloadLoss> loss;
        bool silenceable = false;
        for (int index = 1; index < argc; ++index) {
            if (std::strcmp(argv[index], "--download-loss") == 0) {
                loss = std::make_shared<tavrin::testbackend::DownloadLoss>();
            } else if (std::strcmp(argv[index], "--silenceable-legs") == 0) {
                silenceable = true;
            } else {
                std::cerr << "tavrin-test-backend: unknown argument " << argv[index] << std::endl;
                return 2;
            }
        }
        const char* codec = std::getenv("TAVRIN_TEST_BACKEND_VIDEO_CODEC");
        const char* capturePath = std::getenv("TAVRIN_TEST_BACKEND_RTP_CAPTURE");
        const char* figures = std::getenv("TAVRIN_TEST_BACKEND_FIGURES");
        const bool reportFigures = figures != nullptr && *figures != '\0';
        const auto corruption = std::make_shared<tavrin::testbackend::VideoCorruption>();
        const auto capture = capturePath == nullptr || *capturePath == '\0'
                                 ? nullptr
                                 : std::make_shared<tavrin::testbackend::RtpCapture>(capturePath);
        // Streams are forwarded: an upload's media reaches every download of it.
        options.makeLegs = [loss, codec, capture, corruption, reportFigures, silenceable](const std::string&) {
            auto legs = std::make_shared<tavrin::testbackend::SfuLegs>(Say, loss);
            legs->OfferOnlyVideoCodec(codec == nullptr ? "" : codec);
            legs->MakeSilenceableLegs(silenceable);
            legs->CaptureForwardedRtp(capture);
            legs->CorruptForwardedVideo(corruption);
            if (reportFigures) {
                legs->ReportFiguresEvery(std::chrono::seconds(1));
            }
            std::lock_guard<std::mutex> lock(legsMutex);
            madeLegs.push_back(legs);
            return legs;
        };
        tavrin::testbackend::TestBackend backend(std::move(options));
        const std::string application = backend.GetDirectory().WriteFile(
            "application", "applicationId=" + backend.GetApplicationId() + "\nsecret=" + backend.GetSecret() + "\n");
        Say("BASE_URI " + backend.GetBaseUri());
        Say("WEBSOCKET_URI " + backend.GetWebSocketUri());
        Say("CA_BUNDLE " + backend.GetCaBundle());
        Say("APPLICATION " + application);
        std::thread input([&backend, loss, corruption] {
            char buffer[256];
            std::string pending;
            ssize_t count = 0;
            while ((count = ::read(STDIN_FILENO, buffer, sizeof(buffer))) > 0) {
                pending.append(buffer, static_cast<size_t>(count));
                for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
                    std::string line = pending.substr(0, end);
                    pending.erase(0, end + 1);
                    if (!line.empty() && line.back() == '\r') {
                        line.pop_back();
                    }
                    Command(line, &backend, loss.get(), corruption.get());
                }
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
