/*
 * Keeps the time-shift contexts of a renderer in a map by identifier, and handles their lookup,
 * stopping and removal. One mutex guards the map and the render devices. A context is first
 * stopped when its time shift stops playout, and is stopped again and erased when the time shift
 * is destroyed. Viewport changes take a separate path, as predicates published on a subject that
 * needs none of the guarded state. Logging goes through Print, which must therefore work with the
 * mutex held or free.
 */
#include "Api/Kovra/HlsTimeShiftManager.h"

#include "Api/Kovra/TimeShift.h"
#include "Api/Kovra/TimeShiftRenditionPredicates.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Media/DVR/HLS/IHlsStream.h"

#include <boost/lexical_cast.hpp>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Before C++17, static constexpr members need these definitions outside the class as soon as one
// is bound to a reference, or linking fails.
constexpr uint64_t HlsTimeShiftManager::kChunkCacheLimit;
constexpr std::chrono::milliseconds HlsTimeShiftManager::kDefaultChunkRetrievalTimeout;
constexpr uint64_t HlsTimeShiftManager::kRetriesOnSameRendition;
constexpr uint64_t HlsTimeShiftManager::kMaximumRetries;
constexpr std::chrono::milliseconds HlsTimeShiftManager::kFirstRetryDelay;
constexpr size_t HlsTimeShiftManager::kReplayDispatcherCapacity;

// The stream and the observable factory are dereferenced in the initializer list, so neither may
// be null. The subject starts with a predicate made from the options, so there is one before any
// content height is known.
HlsTimeShiftManager::HlsTimeShiftManager(
    const std::string& tag, const tavrin::kovra::TimeShiftOptions& options,
    tavrin::kovra::HardwareAcceleratedDecodingMode decodingMode,
    const std::shared_ptr<pipeline::Switcher>& audioSwitcher, const std::shared_ptr<pipeline::Switcher>& videoSwitcher,
    const std::shared_ptr<const media::dvr::hls::IHlsStream>& hlsStream,
    const std::shared_ptr<const media::dvr::ChunkServerFactory>& chunkServerFactory,
    const std::shared_ptr<const ITimeShiftSegmentFactory>& segmentFactory,
    const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
    const std::shared_ptr<const network::BackoffDelayCalculatorFactory>& backoffDelayCalculatorFactory,
    const std::shared_ptr<const os::IAppPermissions>& appPermissions,
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
    const Rendering& rendering, const std::shared_ptr<logging::Logger>& logger)
    : tag_(tag),
      options_(options),
      decodingMode_(decodingMode),
      audioSwitcher_(audioSwitcher),
      videoSwitcher_(videoSwitcher),
      hlsStream_(hlsStream),
      chunkServerFactory_(chunkServerFactory),
      segmentFactory_(segmentFactory),
      observablePropertyFactory_(observablePropertyFactory),
      observableFactory_(observableFactory),
      disposableFactory_(disposableFactory),
      dispatcherFactory_(dispatcherFactory),
      backoffDelayCalculatorFactory_(backoffDelayCalculatorFactory),
      appPermissions_(appPermissions),
      applicationStatusChangeNotifier_(applicationStatusChangeNotifier),
      rendering_(rendering),
      logger_(logger),
      predicateSubject_(observableFactory->CreateBehaviorSubject<Predicate, std::exception>(
          TimeShiftRenditionPredicates::CreateInitialPredicate(options))),
      dvrType_(hlsStream->GetDvrType()) {
    TAVRIN_LOG(logger_, Info) << *this << ": Created";
}

HlsTimeShiftManager::~HlsTimeShiftManager() {
    TAVRIN_LOG(logger_, Info) << *this << ": Destroying";
    // The contexts stop as they go; their time shifts are not stopped.
    std::unordered_map<uint64_t, std::shared_ptr<TimeShiftContext>> contexts;
    {
        // Only the swap runs under the lock. The local map is declared outside this block, so the
        // contexts are released after the unlock but before the manager's members go.
        std::lock_guard<std::mutex> lock(mutex_);
        contexts.swap(contexts_);
    }
}

// Takes no lock, because OnTimeShiftDestroyed logs this object while holding the mutex, and
// std::mutex must not be locked twice by one thread. That is why the count comes from an atomic
// and not from the map.
void HlsTimeShiftManager::Print(std::ostream* stream) const {
    *stream << "TimeShiftManager[this=" << static_cast<const void*>(this) << ", tag=" << tag_
            << ", hlsStream=" << *hlsStream_ << ", options=" << options_ << ", dvrType=";
    switch (dvrType_) {
        case media::dvr::DvrType::vod:
            *stream << "vod";
            break;
        case media::dvr::DvrType::live:
            *stream << "live";
            break;
        // An unlisted type is printed with its number, so logging does not fail on it.
        default:
            *stream << "[Unknown tavrin::media::dvr::DvrType=" << static_cast<int32_t>(dvrType_) << "]";
            break;
    }
    *stream << ", #contexts=" << contextCount_.load() << "]";
}

void HlsTimeShiftManager::StopAll() {
    std::vector<std::shared_ptr<TimeShiftContext>> contexts;
    {
        // The contexts are copied so that their time shifts can be stopped without the lock.
        // OnTimeShiftStoppingPlayout takes the same mutex, and a stop that led there on this
        // thread would otherwise deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& entry : contexts_) {
            contexts.push_back(entry.second);
        }
    }
    {
        std::ostringstream listed;
        // Two contexts are listed as {A, B}, and an empty map as {}.
        for (size_t i = 0; i < contexts.size(); ++i) {
            listed << (i == 0 ? "" : ", ") << *contexts[i];
        }
        TAVRIN_LOG(logger_, Info) << *this << ": Stopping time-shift contexts: {" << listed.str() << "}";
    }
    for (const auto& context : contexts) {
        // A context that yields no time shift is skipped. Contexts stay in the map here;
        // OnTimeShiftDestroyed is what erases them.
        if (const auto timeShift = context->TryGetTimeShift()) {
            timeShift->Stop();
        }
    }
    // The devices are let go after the time shifts have been told to stop, under a fresh lock.
    std::lock_guard<std::mutex> lock(mutex_);
    audioRenderDevice_ = boost::none;
    videoRenderDevice_ = boost::none;
}

void HlsTimeShiftManager::OnIdealContentHeightChanged(uint64_t idealContentHeight) {
    TAVRIN_LOG(logger_, Info) << *this << ": ideal content height has changed to [" << idealContentHeight << "]";
    // The predicate gets this object's description as text and not a pointer to the manager. The
    // text is a snapshot, so the context count in it does not change later.
    const std::string printed = boost::lexical_cast<std::string>(*this);
    predicateSubject_->OnNext(
        TimeShiftRenditionPredicates::CreateViewportPredicate(printed, logger_, idealContentHeight));
}

boost::optional<std::shared_ptr<TimeShiftContext>> HlsTimeShiftManager::TryGetContext(
    uint64_t contextIdentifier) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = contexts_.find(contextIdentifier);
    if (found == contexts_.end()) {
        return boost::none;
    }
    // Returns a copy of the shared pointer, so the context stays alive for the caller even if it
    // is erased once the lock is released.
    return found->second;
}

void HlsTimeShiftManager::OnTimeShiftStoppingPlayout(uint64_t contextIdentifier) {
    const auto context = TryGetContext(contextIdentifier);
    // The context may be gone already, since playout can stop after OnTimeShiftDestroyed has
    // erased it.
    if (!context) {
        TAVRIN_LOG(logger_, Warn) << *this << ": A time-shift context with id [" << contextIdentifier
                                  << "] is attempting to stop playout, but mapping for this context was removed "
                                     "already";
        return;
    }
    TAVRIN_LOG(logger_, Info) << *this << ": Time-shift context [" << **context
                              << "] is stopping playout now. Disposing rendering pipelines";
    (*context)->Stop();
}

void HlsTimeShiftManager::OnTimeShiftDestroyed(uint64_t contextIdentifier) {
    // Declared before the lock so that it outlives it: if this is the last reference, the context
    // is destroyed with the mutex free.
    std::shared_ptr<TimeShiftContext> removed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = contexts_.find(contextIdentifier);
        if (found == contexts_.end()) {
            return;
        }
        removed = found->second;
        // Logged before the erase, so the count still includes this context: with three contexts
        // the line shows 3, and the counter then drops to 2.
        TAVRIN_LOG(logger_, Info) << *this << ": Removing time-shift context [" << *removed
                                  << "] as its time-shift has gone out of scope";
        // This runs with the mutex held, so stopping a context must not call back into a method
        // here that locks it. It must also tolerate an earlier stop from
        // OnTimeShiftStoppingPlayout.
        removed->Stop();
        contexts_.erase(found);
        contextCount_ = contexts_.size();
    }
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
