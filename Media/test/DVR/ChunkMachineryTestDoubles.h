/*
 * Gives DVR tests chunks, manifests, a chunk server and a dispatcher that the test controls. A
 * test publishes a manifest through the scripted server and lets the code under test subscribe for
 * chunks; each subscription becomes a request, answered at once or when the test names its index.
 * Chunks are built from the manifest published last, so one has to be published before the first
 * answer. One mutex guards the server's requests and manifest, and it is released before
 * subscribers are called. The dispatcher holds posted work back until the test runs it.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/Threading/IDispatcher.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Media/DVR/ChunkServerManifest.h"
#include "Media/DVR/IChunkServer.h"
#include "Media/DVR/ILocalFileChunk.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/optional/optional_io.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace dvr {
namespace test {

// The shared services the DVR classes are built from.
struct ChunkMachineryServices {
    // Member initialisers run in declaration order and each factory below is built from the ones
    // above it, so moving disposableFactory or utilities down would hand the next constructor a
    // pointer that does not exist yet.
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory =
        std::make_shared<const disposable::DisposableFactory>();
    std::shared_ptr<observable::ObservableUtilities> utilities =
        std::make_shared<observable::ObservableUtilities>(disposableFactory);
    std::shared_ptr<observable::ObservableFactory> observableFactory =
        std::make_shared<observable::ObservableFactory>(utilities, disposableFactory);
    std::shared_ptr<tavrin::test::SettableTimeProvider> timeProvider =
        std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("DvrTest", boost::none, false);
};

inline std::string ChunkMachineryPrinted(const system::IPrintable& printable) {
    std::ostringstream stream;
    printable.Print(&stream);
    return stream.str();
}

// Puts the text on one fixed day, so tests write only the clock part, such as "10:00:00". It has
// to be a time that time_from_string can parse.
inline boost::posix_time::ptime ChunkMachineryTime(const char* text) {
    return boost::posix_time::time_from_string(std::string("2026-12-31 ") + text);
}

// A manifest over [first, last] with equal chunk durations.
inline std::shared_ptr<const ChunkServerManifest> MakeChunkMachineryManifest(
    uint64_t first, uint64_t last, std::chrono::microseconds duration = std::chrono::seconds(2),
    boost::optional<boost::posix_time::ptime> start = ChunkMachineryTime("10:00:00"),
    boost::optional<uint64_t> averageBandwidth = boost::none) {
    boost::optional<std::vector<std::chrono::microseconds>> durations;
    // An inclusive range needs last - first + 1 entries, so 0 to 39 gives 40. With last below
    // first the unsigned arithmetic would wrap (first 2, last 0 gives 2^64 - 1), so such a range
    // gets an empty list instead.
    if (last >= first) {
        durations = std::vector<std::chrono::microseconds>(last - first + 1, duration);
    } else {
        durations = std::vector<std::chrono::microseconds>();
    }
    return std::make_shared<const ChunkServerManifest>(
        std::vector<pipeline::MediaType>{pipeline::MediaType::kVideo, pipeline::MediaType::kAudio},
        std::make_pair(first, last), durations, start, averageBandwidth, boost::none, boost::none);
}

// A chunk in a (pretend) local file.
class ChunkMachineryTestChunk final : public ILocalFileChunk {
public:
    ChunkMachineryTestChunk(uint64_t index, std::chrono::microseconds duration, std::chrono::microseconds offset,
                            const std::shared_ptr<const ChunkServerManifest>& manifest, uint64_t size = 1000,
                            boost::filesystem::path path = "/nonexistent/chunk.ts")
        : index_(index), duration_(duration), offset_(offset), manifest_(manifest), size_(size), path_(path) {}

    // Takes duration and offset from the manifest so that the chunk agrees with it; the manifest
    // is dereferenced and must not be null. The path keeps its default, so these chunks suit code
    // that does not open the file.
    static std::shared_ptr<const IChunk> Of(const std::shared_ptr<const ChunkServerManifest>& manifest, uint64_t index,
                                            uint64_t size = 1000) {
        return std::make_shared<ChunkMachineryTestChunk>(index, manifest->GetChunkDuration(index),
                                                         manifest->GetOffsetToStart(index), manifest, size);
    }

    MediaStatus GetStatus() const override { return MediaStatus::OK; }
    std::chrono::microseconds GetDuration() const override { return duration_; }
    uint64_t GetIndex() const override { return index_; }
    std::chrono::microseconds GetOffsetToStart() const override { return offset_; }
    uint64_t GetSizeInBytes() const override { return size_; }
    const std::shared_ptr<const ChunkServerManifest>& GetManifest() const override { return manifest_; }
    std::shared_ptr<const IChunk> UpdateManifest(
        const std::shared_ptr<const ChunkServerManifest>& manifest) const override {
        // All fields are const, so a change of manifest makes a new chunk. Only the offset is
        // worked out again, from the old and the new manifest; index, duration, size and path
        // carry over.
        return std::make_shared<ChunkMachineryTestChunk>(
            index_, duration_, MoveOffsetToStart(offset_, *manifest_, *manifest), manifest, size_, path_);
    }
    const boost::filesystem::path& GetPath() const override { return path_; }

private:
    const uint64_t index_;
    const std::chrono::microseconds duration_;
    const std::chrono::microseconds offset_;
    const std::shared_ptr<const ChunkServerManifest> manifest_;
    const uint64_t size_;
    const boost::filesystem::path path_;
};

// A chunk server whose answers the test gives: every subscription to GetChunk is recorded as a request,
// answered at once when the index is in synchronousIndices, otherwise when the test says so.
class ChunkMachineryScriptedServer final : public IChunkServer {
public:
    using ChunkSubscriber = observable::ISubscriber<std::shared_ptr<const IChunk>, MediaStatus>;
    // One subscription to GetChunk. The server's list and the disposal callback share the object,
    // so Outstanding sees a disposal. The disposed flag is guarded by the server's mutex_ and is
    // also set when the test answers, so it means "no longer waiting".
    struct Request {
        uint64_t index;
        std::shared_ptr<ChunkSubscriber> subscriber;
        bool disposed = false;
    };

    // Keeps a reference to the services, not a copy, so the caller's ChunkMachineryServices must
    // outlive the server.
    explicit ChunkMachineryScriptedServer(const ChunkMachineryServices& services)
        : services_(services),
          manifests_(services.observableFactory
                         ->CreateBehaviorSubject<std::shared_ptr<const ChunkServerManifest>, MediaStatus>()) {}

    std::shared_ptr<ManifestObservable> GetManifest() const override { return manifests_; }

    std::shared_ptr<ChunkObservable> GetChunk(uint64_t index, std::function<bool()>&&) const override {
        // Counted per call, while a request is recorded only on subscription: an observable that
        // is fetched but not subscribed to raises getChunkCalls and leaves RequestedIndices as it
        // was.
        ++getChunkCalls;
        return services_.observableFactory->CreateObservable<std::shared_ptr<const IChunk>, MediaStatus>(
            [this, index](const std::shared_ptr<ChunkSubscriber>& subscriber) {
                auto request = std::make_shared<Request>(Request{index, subscriber});
                bool answerNow = false;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    requests_.push_back(request);
                    answerNow = synchronousIndices.count(index) > 0;
                }
                // Done outside the lock because ChunkFor takes mutex_ too and std::mutex is not
                // recursive. The subscriber may also subscribe for a further chunk from within
                // OnNext.
                if (answerNow) {
                    subscriber->OnNext(ChunkFor(index));
                    subscriber->OnCompleted();
                }
                // The callback holds the server as a raw pointer, so the server has to be alive
                // when a subscription is disposed.
                return services_.disposableFactory->CreateAllDisposable([this, request] {
                    std::lock_guard<std::mutex> lock(mutex_);
                    request->disposed = true;
                });
            });
    }

    void PublishManifest(const std::shared_ptr<const ChunkServerManifest>& manifest) {
        {
            // Stored before it is announced, so a subscriber that requests a chunk from within
            // OnNext gets one built from the new manifest. The lock ends first, since such a
            // request locks mutex_ again.
            std::lock_guard<std::mutex> lock(mutex_);
            manifest_ = manifest;
        }
        manifests_->OnNext(manifest);
    }
    void FailManifest(MediaStatus status) { manifests_->OnError(status); }

    std::shared_ptr<const IChunk> ChunkFor(uint64_t index) const {
        std::shared_ptr<const ChunkServerManifest> manifest;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            manifest = manifest_;
        }
        // Works on its own copy of the pointer, so a manifest published meanwhile does not disturb
        // the chunk being built. PublishManifest must have run before, as Of dereferences the
        // pointer.
        return ChunkMachineryTestChunk::Of(manifest, index);
    }

    // Lists subscriptions in order of arrival, answered and disposed ones included. An index
    // subscribed to twice appears twice, which lets tests detect repeated requests.
    std::vector<uint64_t> RequestedIndices() const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<uint64_t> indices;
        for (const auto& request : requests_) {
            indices.push_back(request->index);
        }
        return indices;
    }
    // The newest request not yet disposed for the index, or null.
    std::shared_ptr<Request> Outstanding(uint64_t index) const {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = requests_.rbegin(); it != requests_.rend(); ++it) {
            if ((*it)->index == index && !(*it)->disposed) {
                return *it;
            }
        }
        return nullptr;
    }
    bool Answer(uint64_t index) {
        const auto request = Outstanding(index);
        if (!request) {
            return false;
        }
        // Marked before the subscriber is called: if OnNext leads to a new request for the same
        // index, that one is separate and still outstanding.
        MarkAnswered(request);
        request->subscriber->OnNext(ChunkFor(index));
        request->subscriber->OnCompleted();
        return true;
    }
    bool Fail(uint64_t index, MediaStatus status) {
        const auto request = Outstanding(index);
        if (!request) {
            return false;
        }
        MarkAnswered(request);
        // An error ends the sequence, so no OnCompleted follows here as it does in Answer.
        request->subscriber->OnError(status);
        return true;
    }

    void MarkAnswered(const std::shared_ptr<Request>& request) {
        std::lock_guard<std::mutex> lock(mutex_);
        request->disposed = true;
    }

    // GetChunk reads this under mutex_, but tests write it directly without the lock, so fill it
    // before other threads subscribe.
    std::set<uint64_t> synchronousIndices;
    mutable std::atomic<int> getChunkCalls{0};

private:
    const ChunkMachineryServices& services_;
    const std::shared_ptr<observable::ISubject<std::shared_ptr<const ChunkServerManifest>, MediaStatus>> manifests_;
    mutable std::mutex mutex_;
    mutable std::vector<std::shared_ptr<Request>> requests_;
    std::shared_ptr<const ChunkServerManifest> manifest_;
};

// A dispatcher whose work waits until the test runs it; every Dispatch is queued, as on the
// refetcher's producer-consumer dispatcher.
class ChunkMachineryManualDispatcher final : public threading::IDispatcher {
public:
    void Dispatch(std::function<void()>&& work, const char* description) override {
        Post(std::move(work), description);
    }
    void Post(std::function<void()>&& work, const char* description) override {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(work));
        // Not removed when the work runs, so Descriptions returns the history of all posted work.
        descriptions_.push_back(description);
    }
    bool RunningInThisThread() const override { return running_; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override { *stream << "ChunkMachineryManualDispatcher"; }

    // Runs queued work, including work queued meanwhile, until none is left.
    size_t RunAll() {
        size_t count = 0;
        for (;;) {
            std::function<void()> work;
            {
                // The lock covers only taking the item out. Work may post again, which would
                // deadlock if mutex_ were still held. Two queued items, the first of which posts a
                // third, give a count of 3.
                std::lock_guard<std::mutex> lock(mutex_);
                if (queue_.empty()) {
                    return count;
                }
                work = std::move(queue_.front());
                queue_.erase(queue_.begin());
            }
            running_ = true;
            work();
            running_ = false;
            ++count;
        }
    }
    std::vector<std::string> Descriptions() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return descriptions_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
    std::vector<std::string> descriptions_;
    bool running_ = false;
};

}  // namespace test
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
