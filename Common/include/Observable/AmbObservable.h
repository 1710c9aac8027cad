#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableWrapper.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Observable/IObservable.h"
#include "Common/Observable/Internal/DownstreamSubscriber.h"
#include "Common/Observable/Internal/SubscriptionHandle.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tavrin {
namespace observable {

// Follows only the source that delivers an event first (a value, completion or an error); the events of the
// others are dropped. With disposeLosers, the other sources' subscriptions end as soon as the winner is known,
// and sources not yet subscribed by then are not subscribed at all.
template <typename ObservableType, typename ErrorType>
class AmbObservable : public IObservable<ObservableType, ErrorType> {
public:
    using SourcePointer = std::shared_ptr<IObservable<ObservableType, ErrorType>>;

    AmbObservable(const std::vector<SourcePointer>& sources, bool disposeLosers,
                  const std::shared_ptr<const ObservableUtilities>& utilities,
                  const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
        : sources_(sources),
          disposeLosers_(disposeLosers),
          utilities_(utilities),
          disposableFactory_(disposableFactory) {}

    std::unique_ptr<disposable::IDisposable> Subscribe(Subscriber<ObservableType, ErrorType>&& subscriber) override {
        const auto downstream =
            std::make_shared<const internal::DownstreamSubscriber<ObservableType, ErrorType>>(std::move(subscriber));
        const auto winner = std::make_shared<Winner>();
        const auto subscriptions = std::make_shared<SubscriptionList>();
        subscriptions->entries.reserve(sources_.size());
        for (uint64_t index = 0; index < sources_.size(); ++index) {
            if (disposeLosers_ && winner->IsDecided()) {
                break;
            }
            auto proxy = SubscriberProxy::CreateSubscriberProxy(sources_[index], downstream, index, winner,
                                                                subscriptions, disposeLosers_);
            auto entry = std::make_unique<disposable::DisposableWrapper<>>(std::move(proxy));
            std::lock_guard<std::mutex> lock(subscriptions->mutex);
            subscriptions->entries.push_back(std::move(entry));
        }
        if (disposeLosers_) {
            // A winner decided on another thread while later sources were being added.
            if (const auto decided = winner->Get()) {
                subscriptions->ClearExcept(*decided);
            }
        }
        auto handle = std::make_shared<internal::SubscriptionHandle<ObservableType, ErrorType>>(
            downstream->GetAdapter(), nullptr);
        return disposableFactory_->CreateAllDisposable([handle, subscriptions]() mutable {
            handle.reset();  // the client is cut off first
            subscriptions->Clear();
        });
    }

    const std::shared_ptr<const ObservableUtilities>& GetUtilities() const override { return utilities_; }

    class Winner {
    public:
        // Makes index the winner when there is none yet; true when index is the winner.
        bool TryWin(uint64_t index, bool* decidedNow) {
            std::lock_guard<std::mutex> lock(mutex_);
            *decidedNow = !winner_;
            if (!winner_) {
                winner_ = index;
            }
            return *winner_ == index;
        }

        bool IsDecided() const { return static_cast<bool>(Get()); }

        boost::optional<uint64_t> Get() const {
            std::lock_guard<std::mutex> lock(mutex_);
            return winner_;
        }

    private:
        mutable std::mutex mutex_;
        boost::optional<uint64_t> winner_;
    };

    struct SubscriptionList {
        std::mutex mutex;
        // Entry i belongs to source i.
        std::vector<std::unique_ptr<disposable::IDisposable>> entries;

        // Ends every subscription except keep's, outside the lock.
        void ClearExcept(boost::optional<uint64_t> keep) {
            std::vector<std::unique_ptr<disposable::IDisposable>> ended;
            {
                std::lock_guard<std::mutex> lock(mutex);
                for (uint64_t index = 0; index < entries.size(); ++index) {
                    if (!keep || index != *keep) {
                        ended.push_back(std::move(entries[index]));
                    }
                }
            }
        }

        void Clear() { ClearExcept(boost::none); }
    };

    class SubscriberProxy : public disposable::IWrappableInDisposable,
                            public std::enable_shared_from_this<SubscriberProxy> {
    public:
        using DownstreamPointer = std::shared_ptr<const internal::DownstreamSubscriber<ObservableType, ErrorType>>;

        SubscriberProxy(uint64_t index, const DownstreamPointer& subscriber, const std::shared_ptr<Winner>& winner,
                        const std::weak_ptr<SubscriptionList>& subscriptions, bool disposeLosers)
            : index_(index),
              subscriber_(subscriber),
              winner_(winner),
              subscriptions_(subscriptions),
              disposeLosers_(disposeLosers) {}

        static std::shared_ptr<SubscriberProxy> CreateSubscriberProxy(
            const SourcePointer& source, const DownstreamPointer& subscriber, uint64_t index,
            const std::shared_ptr<Winner>& winner, const std::weak_ptr<SubscriptionList>& subscriptions,
            bool disposeLosers) {
            auto proxy = std::make_shared<SubscriberProxy>(index, subscriber, winner, subscriptions, disposeLosers);
            proxy->Initialize(source);
            return proxy;
        }

        void Initialize(const SourcePointer& source) {
            const std::weak_ptr<SubscriberProxy> self = this->shared_from_this();
            upstream_ = source->Subscribe(Subscriber<ObservableType, ErrorType>(
                self, &SubscriberProxy::OnNext, &SubscriberProxy::OnCompleted, &SubscriberProxy::OnError));
        }

        bool AmIMasterSubscriber() const {
            bool decidedNow = false;
            if (!winner_->TryWin(index_, &decidedNow)) {
                return false;
            }
            if (decidedNow && disposeLosers_) {
                if (const auto subscriptions = subscriptions_.lock()) {
                    subscriptions->ClearExcept(index_);
                }
            }
            return true;
        }

        void OnNext(const ObservableType& value) {
            if (AmIMasterSubscriber()) {
                subscriber_->OnNext(value);
            }
        }

        void OnCompleted() {
            if (AmIMasterSubscriber()) {
                subscriber_->OnCompleted();
            }
        }

        void OnError(const ErrorType& error) {
            if (AmIMasterSubscriber()) {
                subscriber_->OnError(error);
            }
        }

    private:
        const uint64_t index_;
        const DownstreamPointer subscriber_;
        const std::shared_ptr<Winner> winner_;
        const std::weak_ptr<SubscriptionList> subscriptions_;
        const bool disposeLosers_;
        std::unique_ptr<disposable::IDisposable> upstream_;
    };

private:
    const std::vector<SourcePointer> sources_;
    const bool disposeLosers_;
    const std::shared_ptr<const ObservableUtilities> utilities_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace observable
}  // namespace tavrin
