/*
 * Serves chunks from a primary server and, when that fails, lets a predicate pick the servers to
 * try next. Initialize collects one manifest per candidate and publishes a single bandwidth map
 * through a subject. GetChunk catches the primary's error and enters RetryChunk, which waits for
 * the map, asks the predicate and has StartRetryAttempt race the chosen servers; a race that fails
 * goes back to RetryChunk with its error. One attempt counter and one guarded caller function
 * accompany a GetChunk call through this loop. Callbacks hold the server weakly, so it must be
 * owned by a shared pointer.
 */
#include "Media/DVR/RetryingChunkServer.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/AmbObservable.h"
#include "Common/Observable/MergeObservable.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableOperators.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace {

using RetryingChunkServerManifestAndServer =
    std::pair<std::shared_ptr<const ChunkServerManifest>, std::shared_ptr<IChunkServer>>;
using RetryingChunkServerChunk = std::shared_ptr<const IChunk>;
using RetryingChunkServerOperators = observable::ObservableOperators;

// The caller's function, called at most once across all copies; every other call answers false.
std::function<bool()> RetryingChunkServerGuard(std::function<bool()>&& function) {
    // An empty function stays empty, because the gate in StartRetryAttempt tests for that and then
    // skips the call.
    if (!function) {
        return {};
    }
    // Copies of the returned function share this state through the pointer, so a call through one
    // copy counts for the others.
    struct Guard {
        std::mutex mutex;
        bool called = false;
        std::function<bool()> function;
    };
    const auto guard = std::make_shared<Guard>();
    guard->function = std::move(function);
    return [guard] {
        // Held during the caller's function too: a second thread waits until the first call is
        // over and then gets false. The function must not call its own guard, as the mutex is not
        // recursive.
        std::lock_guard<std::mutex> lock(guard->mutex);
        if (guard->called) {
            return false;
        }
        guard->called = true;
        return guard->function();
    };
}

RetryingChunkServer::BandwidthMap RetryingChunkServerBuildMap(
    const std::vector<RetryingChunkServerManifestAndServer>& collection, const std::shared_ptr<IChunkServer>& primary) {
    // Stays empty when the primary is not among the collected servers; then just manifests without
    // media types match below.
    std::vector<pipeline::MediaType> reference;
    for (const auto& entry : collection) {
        if (entry.second == primary) {
            reference = entry.first->mediaTypes;
            break;
        }
    }
    RetryingChunkServer::BandwidthMap map;
    for (const auto& [manifest, server] : collection) {
        // The media type lists must be equal, order included. A manifest without an average
        // bandwidth gives no key, so its server is left out even if it is the primary.
        if (manifest->averageBandwidth && manifest->mediaTypes == reference) {
            map.emplace(system::BitsPerSecond(*manifest->averageBandwidth), server);
        }
    }
    return map;
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const ChunkRetryOption& option) {
    switch (option) {
        case ChunkRetryOption::kDoNotRetry:
            return stream << "kDoNotRetry";
        case ChunkRetryOption::kRetry:
            return stream << "kRetry";
    }
    return stream << "[Unknown tavrin::media::dvr::ChunkRetryOption=" << static_cast<uint32_t>(option) << "]";
}

// The subject starts without a map, so a retry asked for before the manifests are in waits for the
// first one.
RetryingChunkServer::RetryingChunkServer(ChunkRetryPredicate&& retryPredicate,
                                         const std::shared_ptr<IChunkServer>& primary,
                                         const std::vector<std::shared_ptr<IChunkServer>>& candidates,
                                         const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                                         const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                                         const std::shared_ptr<logging::Logger>& logger)
    : retryPredicate_(std::move(retryPredicate)),
      primary_(primary),
      candidates_(candidates),
      observableFactory_(observableFactory),
      disposableFactory_(disposableFactory),
      logger_(logger),
      bandwidthMapSubject_(observableFactory->CreateBehaviorSubject<BandwidthMap, MediaStatus>()) {}

RetryingChunkServer::~RetryingChunkServer() {
    manifestSubscription_.reset();
}

std::shared_ptr<RetryingChunkServer> RetryingChunkServer::CreateRetryingChunkServer(
    ChunkRetryPredicate&& retryPredicate, const std::shared_ptr<IChunkServer>& primary,
    const std::vector<std::shared_ptr<IChunkServer>>& candidates,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    // GetChunk and RetryChunk call shared_from_this, which needs a shared pointer to own the
    // server, so creation goes through here. Initialize must run too, or no map would come and the
    // predicate would not be asked.
    std::shared_ptr<RetryingChunkServer> server(new RetryingChunkServer(std::move(retryPredicate), primary, candidates,
                                                                        observableFactory, disposableFactory, logger));
    server->Initialize();
    return server;
}

void RetryingChunkServer::Initialize() {
    using Pair = RetryingChunkServerManifestAndServer;
    std::vector<std::shared_ptr<observable::IObservable<Pair, MediaStatus>>> pairs;
    pairs.reserve(candidates_.size());
    for (const std::shared_ptr<IChunkServer>& candidate : candidates_) {
        // Take(1) gives each candidate one entry; a second manifest from one server would
        // otherwise fill the place of a server still missing.
        pairs.push_back(candidate->GetManifest()->Take(1)->Map<Pair>(
            [candidate](const std::shared_ptr<const ChunkServerManifest>& manifest) {
                return Pair(manifest, candidate);
            }));
    }
    const size_t count = candidates_.size();
    const auto collection = std::make_shared<std::vector<Pair>>();
    collection->reserve(count);
    const auto mutex = std::make_shared<std::mutex>();
    const auto& utilities = observableFactory_->GetUtilities();
    const auto merged =
        std::make_shared<observable::MergeObservable<Pair, MediaStatus>>(pairs, utilities, disposableFactory_);
    const std::shared_ptr<IChunkServer> primary = primary_;
    // With three candidates the sizes 1 and 2 are stopped and size 3 passes, so one map is built
    // from the full collection. If one candidate never delivers a manifest, no map appears and
    // retries keep waiting.
    const auto maps = merged
                          ->Filter([collection, mutex, count](const Pair& pair) {
                              std::lock_guard<std::mutex> lock(*mutex);
                              collection->push_back(pair);
                              return collection->size() == count;
                          })
                          ->Map<BandwidthMap>([collection, mutex, primary](const Pair&) {
                              // Copied under the lock so that the map is built without holding it.
                              std::vector<Pair> copy;
                              {
                                  std::lock_guard<std::mutex> lock(*mutex);
                                  copy = *collection;
                              }
                              return RetryingChunkServerBuildMap(copy, primary);
                          });
    const std::weak_ptr<observable::ISubject<BandwidthMap, MediaStatus>> subject = bandwidthMapSubject_;
    // The empty completion handler leaves the subject open after the last manifest, so later
    // retries can still read the map; an error is passed on and reaches them instead.
    manifestSubscription_ = maps->Subscribe(observable::Subscriber<BandwidthMap, MediaStatus>(
        [subject](const BandwidthMap& map) {
            if (const auto alive = subject.lock()) {
                alive->OnNext(map);
            }
        },
        [] {},
        [subject](const MediaStatus& status) {
            if (const auto alive = subject.lock()) {
                alive->OnError(status);
            }
        }));
}

std::shared_ptr<IChunkServer::ManifestObservable> RetryingChunkServer::GetManifest() const {
    return primary_->GetManifest();
}

std::shared_ptr<IChunkServer::ChunkObservable> RetryingChunkServer::GetChunk(
    uint64_t chunkIndex, std::function<bool()>&& retrieveChunkWhenReady) const {
    // Guard and counter are made per GetChunk call, not per subscription, and the primary and
    // later attempts share them.
    const std::function<bool()> guarded = RetryingChunkServerGuard(std::move(retrieveChunkWhenReady));
    const auto counter = std::make_shared<uint64_t>(0);
    std::function<bool()> forPrimary = guarded;
    const std::weak_ptr<const RetryingChunkServer> weakSelf = shared_from_this();
    const auto factory = observableFactory_;
    return RetryingChunkServerOperators::Catch<RetryingChunkServerChunk, MediaStatus>(
        *observableFactory_, primary_->GetChunk(chunkIndex, std::move(forPrimary)),
        [weakSelf, factory, chunkIndex, guarded, counter](const MediaStatus& status) {
            // With the server gone, the error is replaced by an empty stream: the subscriber gets
            // neither a chunk nor a failure.
            const auto self = weakSelf.lock();
            if (!self) {
                return RetryingChunkServerOperators::Empty<RetryingChunkServerChunk, MediaStatus>(*factory);
            }
            return self->RetryChunk(chunkIndex, guarded, status, counter);
        });
}

std::shared_ptr<IChunkServer::ChunkObservable> RetryingChunkServer::RetryChunk(
    uint64_t chunkIndex, const std::function<bool()>& retrieveChunkWhenReady, MediaStatus status,
    const std::shared_ptr<uint64_t>& attemptCounter) const {
    const std::weak_ptr<const RetryingChunkServer> weakSelf = shared_from_this();
    const auto factory = observableFactory_;
    return bandwidthMapSubject_
        ->FlatMapLatest<ChunkRetryResponse>(
            [weakSelf, factory, status, attemptCounter, chunkIndex](const BandwidthMap& map) {
                const auto self = weakSelf.lock();
                if (!self) {
                    return RetryingChunkServerOperators::Empty<ChunkRetryResponse, MediaStatus>(*factory);
                }
                // The predicate gets the number of attempts started so far: 0 after the primary's
                // failure, 1 after the first failed attempt. It answers with a stream, so the
                // decision may come later.
                return self->retryPredicate_(status, *attemptCounter, chunkIndex, self->primary_, map);
            })
        ->FlatMapLatest<RetryingChunkServerChunk>([weakSelf, factory, status, attemptCounter, chunkIndex,
                                                   retrieveChunkWhenReady](const ChunkRetryResponse& response) {
            const auto self = weakSelf.lock();
            if (!self) {
                return RetryingChunkServerOperators::Empty<RetryingChunkServerChunk, MediaStatus>(*factory);
            }
            switch (response.option) {
                case ChunkRetryOption::kDoNotRetry:
                    return RetryingChunkServerOperators::Throw<RetryingChunkServerChunk, MediaStatus>(*factory, status);
                case ChunkRetryOption::kRetry:
                    // With no server there is nothing to race, so an empty list counts as a
                    // refusal and passes on the last error.
                    if (response.chunkServers.empty()) {
                        return RetryingChunkServerOperators::Throw<RetryingChunkServerChunk, MediaStatus>(*factory,
                                                                                                          status);
                    }
                    return self->StartRetryAttempt(chunkIndex, retrieveChunkWhenReady, response, attemptCounter);
            }
            TAVRIN_FAIL("Unhandled retry option [" << response.option << "]");
            return RetryingChunkServerOperators::Throw<RetryingChunkServerChunk, MediaStatus>(*factory, status);
        });
}

std::shared_ptr<IChunkServer::ChunkObservable> RetryingChunkServer::StartRetryAttempt(
    uint64_t chunkIndex, const std::function<bool()>& retrieveChunkWhenReady, const ChunkRetryResponse& response,
    const std::shared_ptr<uint64_t>& attemptCounter) const {
    // Counted when the attempt is put together, before its delay, so the predicate sees it at the
    // next failure.
    ++*attemptCounter;
    const auto claimed = std::make_shared<std::atomic<bool>>(false);
    const auto remaining = std::make_shared<std::atomic<uint64_t>>(response.chunkServers.size());
    const auto factory = observableFactory_;
    std::vector<std::shared_ptr<ChunkObservable>> racers;
    racers.reserve(response.chunkServers.size());
    for (const std::shared_ptr<IChunkServer>& server : response.chunkServers) {
        // At most one server of the attempt is told to retrieve.
        std::function<bool()> gate = [retrieveChunkWhenReady, claimed] {
            // The caller is asked first, so its refusal leaves the claim free. With an empty
            // function the claim alone decides: the first server to ask gets true, the others
            // false.
            if (retrieveChunkWhenReady && !retrieveChunkWhenReady()) {
                return false;
            }
            return !claimed->exchange(true);
        };
        racers.push_back(RetryingChunkServerOperators::Catch<RetryingChunkServerChunk, MediaStatus>(
            *factory, server->GetChunk(chunkIndex, std::move(gate)), [factory, remaining](const MediaStatus& error) {
                // Only the last server to fail signals, so the race fails only when all have.
                if (remaining->fetch_sub(1) == 1) {
                    return RetryingChunkServerOperators::Throw<RetryingChunkServerChunk, MediaStatus>(*factory, error);
                }
                // Sends no item, no completion and no error. An empty stream would complete, and
                // the race could take that completion as the winning signal.
                return factory->CreateObservable<RetryingChunkServerChunk, MediaStatus>(
                    [](const std::shared_ptr<observable::ISubscriber<RetryingChunkServerChunk, MediaStatus>>&) {
                        return std::make_unique<disposable::NullDisposable>();
                    });
            }));
    }
    const auto race = std::make_shared<observable::AmbObservable<RetryingChunkServerChunk, MediaStatus>>(
        racers, true, factory->GetUtilities(), disposableFactory_);
    const std::weak_ptr<const RetryingChunkServer> weakSelf = shared_from_this();
    const auto retried = RetryingChunkServerOperators::Catch<RetryingChunkServerChunk, MediaStatus>(
        *factory, race,
        [weakSelf, factory, chunkIndex, retrieveChunkWhenReady, attemptCounter](const MediaStatus& error) {
            const auto self = weakSelf.lock();
            if (!self) {
                return RetryingChunkServerOperators::Empty<RetryingChunkServerChunk, MediaStatus>(*factory);
            }
            // Closes the loop: the last server's error becomes the status of the next question to
            // the predicate, whose refusal or empty server list ends a run of failures.
            return self->RetryChunk(chunkIndex, retrieveChunkWhenReady, error, attemptCounter);
        });
    // Delays the subscription only; GetChunk has already been called on the chosen servers while
    // the racers were built.
    return retried->DelaySubscription(std::chrono::microseconds(response.delay));
}

void RetryingChunkServer::Print(std::ostream* stream) const {
    *stream << "RetryingChunkServer[this=" << static_cast<const void*>(this) << "]";
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
