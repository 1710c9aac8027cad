/*
 * Drives one peer connection for a test and turns its callback interface into blocking calls with
 * a time limit. The constructor builds the connection and subscribes to its events; the handlers
 * change records under one mutex and wake the waiting threads. Offers, answers, descriptions and
 * candidates go through Describe or Step, which start an operation and block until Finish has
 * stored its outcome. Built must be true before a method that uses the connection is called. The
 * blocking calls must not run on the thread that delivers the callbacks, since it would then wait
 * for itself.
 */
#pragma once

#include "Common/Crypto/ITlsCertificateAndRsaKey.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "CommonTest/WaitUntil.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/IRtcPeerConnection.h"
#include "Webrtc/IRtcPeerConnectionBuilder.h"
#include "Webrtc/IRtcPeerConnectionBuilderFactory.h"
#include "Webrtc/PeerConnectionError.h"
#include "Webrtc/RtcIceCandidate.h"
#include "Webrtc/RtcIceConnectionStateType.h"
#include "Webrtc/RtcSessionDescription.h"
#include "Webrtc/RtcSocketOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {

// One connection made by the builder factory, as the streaming session makes it: through the
// thread-safe facade, on a network server of its own. Records what the connection reports and waits
// for it, each wait bounded.
class LoopbackPeer {
public:
    // Bounds each single wait, not a whole scenario: four steps in a row that get no callback take
    // 4 x 20 = 80 seconds.
    static constexpr std::chrono::seconds kTimeout{20};

    LoopbackPeer(std::string name, const IRtcPeerConnectionBuilderFactory& builders,
                 const std::shared_ptr<const crypto::ITlsCertificateAndRsaKey>& identity,
                 const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeries,
                 const std::shared_ptr<threading::FutureFactory>& futures,
                 const std::shared_ptr<RtcConfiguration>& configuration = nullptr)
        : name_(std::move(name)), futures_(futures) {
        std::uint64_t id = 0;
        const auto builder = builders.CreatePeerConnectionBuilder();
        builder->WithGeneratedRtcPeerConnectionId(&id)
            .WithITlsCertificateAndRsaKey(identity)
            .WithTimeSeriesBuilderFactory(timeSeries)
            .WithRtcSocketOptions(std::make_shared<RtcSocketOptions>());
        // Without a configuration the setter is not called at all, so the builder never sees a
        // null one.
        if (configuration != nullptr) {
            builder->WithRtcConfiguration(configuration);
        }
        std::string error;
        built_ = builder->TryBuildThreadSafeRtcPeerConnection(&connection, &error);
        // EXPECT_TRUE records the failure but lets the constructor go on, so the return below is
        // what keeps the registrations from using a connection that was not made.
        EXPECT_TRUE(built_) << name_ << ": " << error;
        if (!built_) {
            return;
        }
        registrations_.push_back(connection->RegisterOnIceConnectionStateChangeHandler(
            [this](const std::shared_ptr<IRtcPeerConnection>& source) {
                // The event carries only its source, so the state is read when the handler runs.
                // Appending it makes iceStates_ a history rather than the latest value.
                Record([&] { iceStates_.push_back(source->GetIceConnectionState()); });
                return true;
            }));
        registrations_.push_back(
            connection->RegisterOnIceCandidateHandler([this](const std::shared_ptr<IRtcPeerConnection>&) {
                Record([&] { ++candidateEvents_; });
                return true;
            }));
        registrations_.push_back(connection->RegisterOnAddStreamHandler(
            [this](const std::shared_ptr<IRtcPeerConnection>&, const std::shared_ptr<IMediaStream>& stream) {
                Record([&] { addedStreams_.push_back(stream); });
                return true;
            }));
        registrations_.push_back(connection->RegisterReadyToReceiveRtpPacketsEventHandler([this] {
            Record([&] { ++readyToReceiveRtp_; });
            return true;
        }));
        registrations_.push_back(connection->RegisterReadyToSendRtpPacketsEventHandler([this] {
            Record([&] { ++readyToSendRtp_; });
            return true;
        }));
    }

    ~LoopbackPeer() {
        // The handlers capture this, so their registrations are released first, before Close and
        // before the records they write to are destroyed.
        registrations_.clear();
        if (connection != nullptr) {
            connection->Close();
            const auto cleaned = connection->Cleanup();
            if (cleaned != nullptr) {
                // The wait takes microseconds, so the limit becomes 20,000,000. Its result is not
                // used: a cleanup that overruns the limit does not fail the test here, and
                // destruction goes on.
                cleaned->WaitFor(std::chrono::duration_cast<std::chrono::microseconds>(kTimeout));
            }
        }
    }

    bool Built() const { return built_; }

    // The description of one asynchronous step, or null with the error in *error.
    std::shared_ptr<RtcSessionDescription> CreateOffer(std::string* error) {
        return Describe(
            [this](const auto& onSuccess, const auto& onError) { connection->CreateOffer(onSuccess, onError); }, error);
    }
    std::shared_ptr<RtcSessionDescription> CreateAnswer(std::string* error) {
        return Describe(
            [this](const auto& onSuccess, const auto& onError) { connection->CreateAnswer(onSuccess, onError); },
            error);
    }
    bool SetLocalDescription(const std::shared_ptr<RtcSessionDescription>& description, std::string* error) {
        // Capturing by reference is enough, because Step invokes this lambda before it returns;
        // only the callbacks can outlive the call, and those own their data.
        return Step([&](const auto& onSuccess,
                        const auto& onError) { connection->SetLocalDescription(description, onSuccess, onError); },
                    error);
    }
    bool SetRemoteDescription(const std::shared_ptr<RtcSessionDescription>& description, std::string* error) {
        return Step([&](const auto& onSuccess,
                        const auto& onError) { connection->SetRemoteDescription(description, onSuccess, onError); },
                    error);
    }
    bool AddIceCandidate(const std::shared_ptr<RtcIceCandidate>& candidate, std::string* error) {
        return Step([&](const auto& onSuccess,
                        const auto& onError) { connection->AddIceCandidate(candidate, onSuccess, onError); },
                    error);
    }

    // The candidates gathered so far, oldest first.
    std::vector<std::shared_ptr<RtcIceCandidate>> LocalCandidates() const {
        std::vector<std::shared_ptr<RtcIceCandidate>> candidates;
        // Inserting at the front reverses the order of the visit: candidates visited as c, b, a
        // come out as a, b, c.
        connection->GetLocalIceCandidates().Visit([&candidates](const std::shared_ptr<RtcIceCandidate>& candidate) {
            candidates.insert(candidates.begin(), candidate);
        });
        return candidates;
    }

    bool WaitForIceState(RtcIceConnectionStateType state) {
        // Searches the whole history, so a state that has already passed still counts. With A, B,
        // C recorded, waiting for B returns true at once although C is the latest.
        return WaitFor([&] { return std::find(iceStates_.begin(), iceStates_.end(), state) != iceStates_.end(); });
    }
    bool WaitForReadyToReceiveRtp() {
        // The counter never goes down, so an event that came before this call satisfies the wait
        // immediately.
        return WaitFor([&] { return readyToReceiveRtp_ > 0; });
    }
    // Every sending section's handshake passed: its RTP pipeline has its keys.
    bool WaitForReadyToSendRtp() {
        return WaitFor([&] { return readyToSendRtp_ > 0; });
    }
    // Both of the above; false as soon as `failed` holds (a failure that no event of the connection
    // reports, such as a refused handshake), or at the time limit.
    bool WaitForReadyToSendAndReceiveRtpUnless(const std::function<bool()>& failed) {
        // Takes the mutex for one reading and releases it on return, so `failed` is called without
        // the lock held.
        const auto ready = [this] {
            std::lock_guard<std::mutex> lock(mutex_);
            return readyToReceiveRtp_ > 0 && readyToSendRtp_ > 0;
        };
        // `failed` may depend on something that never signals condition_, hence WaitUntil instead
        // of WaitFor. The return value comes from a new reading of the counters, not from what
        // ended the wait: counts of 1 and 0 with `failed` true give false.
        tavrin::test::WaitUntil([&] { return ready() || failed(); }, kTimeout);
        return ready();
    }
    std::vector<RtcIceConnectionStateType> IceStates() const {
        // Returns a copy made under the lock, so the caller can walk it while handlers keep
        // appending.
        std::lock_guard<std::mutex> lock(mutex_);
        return iceStates_;
    }
    std::vector<std::shared_ptr<IMediaStream>> AddedStreams() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return addedStreams_;
    }

    const std::string& Name() const { return name_; }

    std::shared_ptr<IRtcPeerConnection> connection;

private:
    using DescriptionStep = std::function<void(const IRtcPeerConnection::RtcSessionDescriptionCallback&,
                                               const IRtcPeerConnection::RtcPeerConnectionErrorCallback&)>;
    using PlainStep = std::function<void(const IRtcPeerConnection::RtcPeerConnectionSuccessCallback&,
                                         const IRtcPeerConnection::RtcPeerConnectionErrorCallback&)>;

    // Each step calls one of its callbacks once, on the connection's thread.
    struct Outcome {
        // Guards the fields below, which the callback writes and the waiting test thread reads.
        std::mutex mutex;
        std::condition_variable condition;
        bool done = false;
        std::shared_ptr<RtcSessionDescription> description;
        std::string error;
    };

    std::shared_ptr<RtcSessionDescription> Describe(const DescriptionStep& step, std::string* error) {
        // Shared with both callbacks, so one that arrives after the limit, say at 21 seconds,
        // still writes to a live object although this call has returned.
        const auto outcome = std::make_shared<Outcome>();
        step([outcome](const std::shared_ptr<IRtcPeerConnection>&,
                       const std::shared_ptr<RtcSessionDescription>& d) { Finish(*outcome, d, ""); },
             [outcome](const std::shared_ptr<IRtcPeerConnection>&, const std::shared_ptr<PeerConnectionError>& e) {
                 Finish(*outcome, nullptr, e ? e->message : "error without text");
             });
        return Await(*outcome, error) ? outcome->description : nullptr;
    }

    bool Step(const PlainStep& step, std::string* error) {
        const auto outcome = std::make_shared<Outcome>();
        step([outcome](const std::shared_ptr<IRtcPeerConnection>&) { Finish(*outcome, nullptr, ""); },
             [outcome](const std::shared_ptr<IRtcPeerConnection>&, const std::shared_ptr<PeerConnectionError>& e) {
                 Finish(*outcome, nullptr, e ? e->message : "error without text");
             });
        return Await(*outcome, error);
    }

    static void Finish(Outcome& outcome, const std::shared_ptr<RtcSessionDescription>& description,
                       const std::string& error) {
        // The fields are set before the notification and under the same lock, so a waiter that
        // sees `done` also sees the description and the error.
        std::lock_guard<std::mutex> lock(outcome.mutex);
        outcome.done = true;
        outcome.description = description;
        outcome.error = error.empty() && description == nullptr ? "" : error;
        outcome.condition.notify_all();
    }

    bool Await(Outcome& outcome, std::string* error) const {
        std::unique_lock<std::mutex> lock(outcome.mutex);
        // The predicate is tested before sleeping, so a callback that ran while the step was being
        // started is not missed. It also filters out spurious wakeups.
        if (!outcome.condition.wait_for(lock, kTimeout, [&] { return outcome.done; })) {
            *error = name_ + ": no callback within the time limit";
            return false;
        }
        *error = outcome.error;
        // Empty error text is what counts as success. The caller's string is overwritten on each
        // path, so `error` must not be null, and a success clears text left by an earlier step.
        return outcome.error.empty();
    }

    template <typename Change>
    void Record(Change&& change) {
        // The change runs with the mutex held, so it must not call IceStates, AddedStreams or a
        // wait of this class: std::mutex cannot be locked twice by one thread.
        std::lock_guard<std::mutex> lock(mutex_);
        change();
        condition_.notify_all();
    }

    template <typename Predicate>
    bool WaitFor(Predicate&& predicate) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Returns the predicate's last value, so a change that lands right at the limit still
        // counts. The predicate runs under mutex_ and can read the records directly.
        return condition_.wait_for(lock, kTimeout, predicate);
    }

    const std::string name_;
    const std::shared_ptr<threading::FutureFactory> futures_;
    bool built_ = false;
    mutable std::mutex mutex_;
    std::condition_variable condition_;
    std::vector<RtcIceConnectionStateType> iceStates_;
    std::vector<std::shared_ptr<IMediaStream>> addedStreams_;
    int candidateEvents_ = 0;
    int readyToReceiveRtp_ = 0;
    int readyToSendRtp_ = 0;
    // Declared last, so it is destroyed ahead of the mutex and the records that the handlers use,
    // even if the constructor throws and the destructor body never runs.
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations_;
};

}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
