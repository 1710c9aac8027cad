/*
 * Gives RTCP tests the filters, fakes and builders to drive a payload pipeline and look at what
 * came out. One filter moves the rest of the pipeline to a dispatcher, another stores what passes
 * and lets a test wait for it. The fakes keep the arguments they were called with; those for
 * origins and subscriptions write them as text lines into a list that several objects can share,
 * so the order across objects shows too. Disposal is seen through shared flags that outlive the
 * disposed object. Two functions at the end parse bytes into the messages and payloads to feed in.
 */
#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Threading/IDispatcher.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "Protocol/Rtcp/IRtcpSourceOrigin.h"
#include "Protocol/Rtcp/IRtcpSourceSubscription.h"
#include "Protocol/Rtcp/IRtcpStatisticsHandlerFactory.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"
#include "Rtcp/RtcpMessageToPipelinePayloadConverter.h"
#include "Rtcp/RtcpPayloadFilter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace test {

// The hop onto a pipeline's thread: the rest of the pipeline runs in a task posted to the dispatcher.
class PostingFilter final : public RtcpPayloadFilter {
public:
    explicit PostingFilter(std::shared_ptr<threading::IDispatcher> dispatcher) : dispatcher_(std::move(dispatcher)) {}
    void Print(std::ostream* stream) const override { *stream << "PostingFilter[]"; }
    void ApplyFilter(RtcpPayloadFlow payload, const RtcpPayloadSink& sink) override {
        // Payload and sink are captured by value: ApplyFilter returns before the task runs, and
        // the caller's sink reference may be gone by then.
        dispatcher_->Post([payload, sink] { sink(payload); }, "PostingFilter");
    }

private:
    const std::shared_ptr<threading::IDispatcher> dispatcher_;
};

// Keeps what reaches it, with the thread it arrived on; any thread may feed it.
class CollectingFilter final : public RtcpPayloadFilter {
public:
    void Print(std::ostream* stream) const override { *stream << "CollectingFilter[]"; }
    void ApplyFilter(RtcpPayloadFlow payload, const RtcpPayloadSink& sink) override {
        {
            // One lock covers both pushes, so entry i of threads_ belongs to entry i of payloads_.
            // It is released before the sink runs, so a later filter may take its time or call
            // back in here without blocking on this mutex.
            std::lock_guard<std::mutex> lock(mutex_);
            payloads_.push_back(payload);
            threads_.push_back(std::this_thread::get_id());
        }
        changed_.notify_all();
        sink(payload);
    }
    // Waits (at most 5 s) for count payloads.
    std::vector<std::shared_ptr<pipeline::Payload>> WaitFor(size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate makes early payloads count and ignores spurious wakeups. A timeout is not
        // reported as such: the caller gets what has arrived, which can be fewer than count, or
        // more, and has to check the size.
        changed_.wait_for(lock, std::chrono::seconds(5), [&] { return payloads_.size() >= count; });
        return payloads_;
    }
    std::vector<std::thread::id> Threads() {
        std::lock_guard<std::mutex> lock(mutex_);
        return threads_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::shared_ptr<pipeline::Payload>> payloads_;
    std::vector<std::thread::id> threads_;
};

// Records the payload types it saw; always passes.
class CountingStatisticsHandler final : public IRtcpDecryptedCompoundMessageHandler {
public:
    void Print(std::ostream* stream) const override { *stream << "CountingStatisticsHandler[]"; }
    bool HandleRtcpMessage(const std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>& message,
                           const std::shared_ptr<pipeline::Payload>& /*payload*/) override {
        // The types of successive messages are appended to one flat list, in packet order: a
        // message with two packets followed by one with a single packet leaves three entries and a
        // message count of 2.
        for (const auto& packet : message->GetPackets()) {
            packetTypes.push_back(static_cast<int>(packet->GetPayloadType()));
        }
        // Raised after the types are stored, so a test that waits for the count on another thread
        // finds that message's types in place.
        ++messages;
        return true;
    }
    std::atomic<int> messages{0};
    std::vector<int> packetTypes;
};

// Makes disposal observable: the flag is shared with the test, which can still read it once this
// object is gone. Destruction disposes too, so dropping the owning pointer is enough to set it. A
// clone shares the same flag, so the first of the copies to go sets it for all.
class FlagDisposable final : public disposable::IDisposable {
public:
    explicit FlagDisposable(std::shared_ptr<std::atomic<bool>> disposed) : disposed_(std::move(disposed)) {}
    ~FlagDisposable() override { Dispose(); }
    void Dispose() override { disposed_->store(true); }
    std::unique_ptr<disposable::IDisposable> Clone() const override {
        return std::make_unique<FlagDisposable>(disposed_);
    }

private:
    const std::shared_ptr<std::atomic<bool>> disposed_;
};

// Hands out counting handlers and remembers what it was asked for.
class FakeStatisticsHandlerFactory final : public IRtcpStatisticsHandlerFactory {
public:
    // Entry i of types, ssrcs, disposedFlags and handlers describes the same call, since each call
    // appends once to each of the four.
    std::shared_ptr<IRtcpDecryptedCompoundMessageHandler> CreateStatisticsUpdatingRtcpSource(
        rtp::StatisticsType type, const std::optional<rtp::parsing::RtpSsrc>& ssrc,
        std::unique_ptr<disposable::IDisposable>* registration) const override {
        types.push_back(type);
        ssrcs.push_back(ssrc);
        // Shared between the registration handed to the caller and the list kept here: false while
        // the registration lives, true once it is disposed or destroyed.
        auto disposed = std::make_shared<std::atomic<bool>>(false);
        disposedFlags.push_back(disposed);
        *registration = std::make_unique<FlagDisposable>(disposed);
        handlers.push_back(std::make_shared<CountingStatisticsHandler>());
        return handlers.back();
    }
    // Recorded as an ordinary request of type Incoming without an SSRC, plus the key lookup. So
    // keyLookups has entries for these calls alone, and its indexes need not match those of types:
    // one plain call and then one of these leaves two types but one lookup.
    std::shared_ptr<IRtcpDecryptedCompoundMessageHandler> CreateIncomingStatisticsUpdatingRtcpSource(
        const std::shared_ptr<const rtp::RtpStatisticsKeyLookup>& keyLookup,
        std::unique_ptr<disposable::IDisposable>* registration) const override {
        keyLookups.push_back(keyLookup);
        return CreateStatisticsUpdatingRtcpSource(rtp::StatisticsType::Incoming, std::nullopt, registration);
    }
    // The flag of this registration is not kept, so a test can check which SSRCs were asked for
    // but not when their registrations ended.
    std::unique_ptr<disposable::IDisposable> CreateIncomingSsrcStatistics(
        const rtp::parsing::RtpSsrc& ssrc) const override {
        incomingSsrcs.push_back(ssrc.GetValue());
        return std::make_unique<FlagDisposable>(std::make_shared<std::atomic<bool>>(false));
    }
    // The factory interface is const, hence the mutable records.
    mutable std::vector<rtp::StatisticsType> types;
    mutable std::vector<std::optional<rtp::parsing::RtpSsrc>> ssrcs;
    mutable std::vector<uint32_t> incomingSsrcs;
    mutable std::vector<std::shared_ptr<const rtp::RtpStatisticsKeyLookup>> keyLookups;
    mutable std::vector<std::shared_ptr<std::atomic<bool>>> disposedFlags;
    mutable std::vector<std::shared_ptr<CountingStatisticsHandler>> handlers;
};

// Records what is published on it, one line per call, "<name> <event>".
class FakeSourceOrigin final : public IRtcpSourceOrigin {
public:
    // Give several fakes the same calls list and their lines interleave in call order; the name
    // tells them apart.
    FakeSourceOrigin(std::string name, std::shared_ptr<std::vector<std::string>> calls, uint32_t identifier = 1)
        : name_(std::move(name)), calls_(std::move(calls)), identifier_(identifier) {}
    void PublishSenderReport(const std::shared_ptr<parsing::RtcpSenderReportPacket>& report) override {
        // A report from sender 1111 on an origin named "O" gives "O SR 1111".
        calls_->push_back(name_ + " SR " + std::to_string(report->GetSenderSsrc().ssrcIdentifier));
    }
    void PublishBye(const std::shared_ptr<parsing::RtcpGoodbyePacket>& bye) override {
        // The number is how many SSRCs the packet lists, not their values: a goodbye for two
        // sources gives "O BYE 2".
        calls_->push_back(name_ + " BYE " + std::to_string(bye->GetMediaSsrcs().size()));
    }
    void PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(
        const TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) override {
        std::ostringstream line;
        line << name_ << " " << notification;
        calls_->push_back(line.str());
    }
    rtp::StreamIdentifier GetIdentifier() const override { return rtp::StreamIdentifier(identifier_); }
    // Ownership moves into the fake, so what is added stays undisposed until the test clears the
    // list or the fake is destroyed.
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override {
        disposables.push_back(std::move(disposable));
    }
    std::vector<std::unique_ptr<disposable::IDisposable>> disposables;

private:
    const std::string name_;
    const std::shared_ptr<std::vector<std::string>> calls_;
    const uint32_t identifier_;
};

// The subscription-side counterpart of the fake origin: the four publish calls end in Record and
// become lines of the shared list. The two identifiers are separate constructor arguments with
// different defaults, 7 and 1, so a mix-up between them shows in a test.
class FakeSourceSubscription final : public IRtcpSourceSubscription {
public:
    FakeSourceSubscription(std::string name, std::shared_ptr<std::vector<std::string>> calls,
                           uint32_t subscriptionId = 7, uint32_t identifier = 1)
        : name_(std::move(name)), calls_(std::move(calls)), subscriptionId_(subscriptionId), identifier_(identifier) {}
    void Print(std::ostream* stream) const override { *stream << "FakeSourceSubscription[" << name_ << "]"; }
    void PublishReceiverReport(const ReceiverReport& report) override { Record(report); }
    void PublishKeyFrameRequest(const KeyFrameRequest& request) override { Record(request); }
    void PublishResendPacketRequest(const rtp::ResendPacketRequest& request) override { Record(request); }
    void PublishTemporaryMaximumMediaStreamBitRate(const TemporaryMaximumMediaStreamBitRateRequest& request) override {
        Record(request);
    }
    rtp::SubscriptionStreamIdentifier GetStreamSubscriptionId() const override {
        return rtp::SubscriptionStreamIdentifier(subscriptionId_);
    }
    rtp::StreamIdentifier GetIdentifier() const override { return rtp::StreamIdentifier(identifier_); }
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override {
        disposables.push_back(std::move(disposable));
    }
    std::vector<std::unique_ptr<disposable::IDisposable>> disposables;

private:
    // Relies on the stream output operator of the event type, so the recorded text changes when
    // that operator does, and an event without one does not compile.
    template <typename T>
    void Record(const T& event) {
        std::ostringstream line;
        line << name_ << " " << event;
        calls_->push_back(line.str());
    }

    const std::string name_;
    const std::shared_ptr<std::vector<std::string>> calls_;
    const uint32_t subscriptionId_;
    const uint32_t identifier_;
};

// Compound bytes as the RTCP payload the adapters hand to a send pipeline.
inline std::shared_ptr<pipeline::Payload> PayloadOf(const parsing::RtcpMessageReaderFactory& readers,
                                                    const RtcpMessageToPipelinePayloadConverter& converter,
                                                    const std::vector<uint8_t>& compound) {
    // The bytes go in as a single fragment. The buffer is a named local because the view passed to
    // the reader refers to it and must not outlive it.
    const memory::Buffer2 buffer = tavrin::crypto::test::MakeFragmented({compound});
    std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> message;
    // A failed expectation marks the test as failed but does not stop this function, so the
    // conversion below is still tried.
    EXPECT_TRUE(readers.GetDecryptedCompoundMessageReader()->TryBuildMessage(
        memory::Buffer2View<const uint8_t*>(buffer), 0, &message));
    std::shared_ptr<pipeline::Payload> payload;
    EXPECT_TRUE(converter.TryConvertToPayload(message, pipeline::MediaType::kRtcp, &payload));
    return payload;
}

// Parses hex text into a message without making a payload of it. On failure the hex is printed
// with the expectation, which tells which input of a table was bad, and the function still returns
// its pointer.
inline std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> MessageOf(
    const parsing::RtcpMessageReaderFactory& readers, const std::string& hex) {
    const memory::Buffer2 buffer = tavrin::crypto::test::MakeFragmented({tavrin::crypto::test::FromHex(hex)});
    std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> message;
    EXPECT_TRUE(readers.GetDecryptedCompoundMessageReader()->TryBuildMessage(
        memory::Buffer2View<const uint8_t*>(buffer), 0, &message))
        << hex;
    return message;
}

}  // namespace test
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
