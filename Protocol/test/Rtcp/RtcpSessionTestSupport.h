#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Threading/IDispatcher.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "Protocol/Rtcp/IRtcpStatisticsHandlerFactory.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"
#include "Rtcp/RtcpMessageToPipelinePayloadConverter.h"
#include "Rtcp/RtcpPayloadFilter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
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
        for (const auto& packet : message->GetPackets()) {
            packetTypes.push_back(static_cast<int>(packet->GetPayloadType()));
        }
        ++messages;
        return true;
    }
    std::atomic<int> messages{0};
    std::vector<int> packetTypes;
};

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
    std::shared_ptr<IRtcpDecryptedCompoundMessageHandler> CreateStatisticsUpdatingRtcpSource(
        StatisticsType type, const std::optional<rtp::parsing::RtpSsrc>& ssrc,
        std::unique_ptr<disposable::IDisposable>* registration) const override {
        types.push_back(type);
        ssrcs.push_back(ssrc);
        auto disposed = std::make_shared<std::atomic<bool>>(false);
        disposedFlags.push_back(disposed);
        *registration = std::make_unique<FlagDisposable>(disposed);
        handlers.push_back(std::make_shared<CountingStatisticsHandler>());
        return handlers.back();
    }
    mutable std::vector<StatisticsType> types;
    mutable std::vector<std::optional<rtp::parsing::RtpSsrc>> ssrcs;
    mutable std::vector<std::shared_ptr<std::atomic<bool>>> disposedFlags;
    mutable std::vector<std::shared_ptr<CountingStatisticsHandler>> handlers;
};

// Compound bytes as the RTCP payload the adapters hand to a send pipeline.
inline std::shared_ptr<pipeline::Payload> PayloadOf(const parsing::RtcpMessageReaderFactory& readers,
                                                    const RtcpMessageToPipelinePayloadConverter& converter,
                                                    const std::vector<uint8_t>& compound) {
    const memory::Buffer2 buffer = tavrin::crypto::test::MakeFragmented({compound});
    std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> message;
    EXPECT_TRUE(readers.GetDecryptedCompoundMessageReader()->TryBuildMessage(
        memory::Buffer2View<const uint8_t*>(buffer), 0, &message));
    std::shared_ptr<pipeline::Payload> payload;
    EXPECT_TRUE(converter.TryConvertToPayload(message, pipeline::MediaType::kRtcp, &payload));
    return payload;
}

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
