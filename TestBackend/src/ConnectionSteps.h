#pragma once

#include "Webrtc/IRtcPeerConnection.h"
#include "Webrtc/PeerConnectionError.h"
#include "Webrtc/RtcSessionDescription.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace tavrin {
namespace testbackend {

// One asynchronous step of a peer connection (create or set a description), given its three callbacks.
using ConnectionStep = std::function<void(const webrtc::IRtcPeerConnection::RtcSessionDescriptionCallback&,
                                          const webrtc::IRtcPeerConnection::RtcPeerConnectionSuccessCallback&,
                                          const webrtc::IRtcPeerConnection::RtcPeerConnectionErrorCallback&)>;

// Runs the step and waits for its callback: true with the description it made (if any), or false with
// *error set when it fails or does not call back within the timeout.
inline bool AwaitConnectionStep(const ConnectionStep& step, std::chrono::milliseconds timeout,
                                std::shared_ptr<webrtc::RtcSessionDescription>* description, std::string* error) {
    struct Outcome {
        std::mutex mutex;
        std::condition_variable condition;
        bool done = false;
        std::shared_ptr<webrtc::RtcSessionDescription> description;
        std::string error;

        void Finish(const std::shared_ptr<webrtc::RtcSessionDescription>& result, const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
            description = result;
            error = text;
            condition.notify_all();
        }
    };
    // Shared with the callbacks, which may come after a timeout.
    const auto outcome = std::make_shared<Outcome>();
    step([outcome](const auto&,
                   const std::shared_ptr<webrtc::RtcSessionDescription>& result) { outcome->Finish(result, ""); },
         [outcome](const auto&) { outcome->Finish(nullptr, ""); },
         [outcome](const auto&, const std::shared_ptr<webrtc::PeerConnectionError>& failure) {
             outcome->Finish(nullptr, failure ? failure->message : "an error without text");
         });
    std::unique_lock<std::mutex> lock(outcome->mutex);
    if (!outcome->condition.wait_for(lock, timeout, [&] { return outcome->done; })) {
        *error = "no answer from the connection in time";
        return false;
    }
    *error = outcome->error;
    if (description != nullptr) {
        *description = outcome->description;
    }
    return error->empty();
}

}  // namespace testbackend
}  // namespace tavrin
