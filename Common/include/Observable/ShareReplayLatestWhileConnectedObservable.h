#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Observable/BehaviorSubject.h"
#include "Common/Observable/IObservable.h"
#include "Common/Observable/Subject.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

namespace tavrin {
namespace observable {

template <typename ObservableType, typename ErrorType>
class Subject;
template <typename ObservableType, typename ErrorType>
class BehaviorSubject;

// Shares one subscription of the source among all current subscribers: the source is subscribed when the first
// subscriber arrives and unsubscribed when the last one leaves. A subscriber joining a live connection first
// receives its latest value (or its terminal event); a new connection starts with nothing remembered.
template <typename ObservableType, typename ErrorType>
class ShareReplayLatestWhileConnectedObservable : public IObservable<ObservableType, ErrorType> {
public:
    using SourcePointer = std::shared_ptr<IObservable<ObservableType, ErrorType>>;
    using SubjectType = BehaviorSubject<ObservableType, ErrorType>;

    ShareReplayLatestWhileConnectedObservable(
        const std::shared_ptr<const ObservableUtilities>& utilities,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory, const SourcePointer& source)
        : utilities_(utilities), disposableFactory_(disposableFactory), source_(source) {}

    ~ShareReplayLatestWhileConnectedObservable() override { sourceSubscription_.reset(); }

    std::unique_ptr<disposable::IDisposable> Subscribe(Subscriber<ObservableType, ErrorType>&& subscriber) override {
        const std::weak_ptr<IObservable<ObservableType, ErrorType>> self = this->shared_from_this();
        bool first = false;
        std::shared_ptr<SubjectType> subject;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            first = connectedSubscribers_++ == 0;
            if (first) {
                sharedSubject_ = SubjectType::CreateBehaviorSubject(
                    utilities_, std::make_shared<Subject<ObservableType, ErrorType>>(utilities_, disposableFactory_));
            }
            subject = sharedSubject_;
        }

        std::shared_ptr<disposable::IDisposable> registration;
        try {
            registration = subject->Subscribe(std::move(subscriber));
            if (first) {
                Connect(subject);
            }
        } catch (...) {
            if (registration) {
                registration->Dispose();
            }
            Disconnect();
            throw;
        }

        return disposableFactory_->CreateAllDisposable([registration, self, subject] {
            registration->Dispose();
            if (const auto alive = self.lock()) {
                static_cast<ShareReplayLatestWhileConnectedObservable&>(*alive).Disconnect();
            }
        });
    }

    const std::shared_ptr<const ObservableUtilities>& GetUtilities() const override { return utilities_; }

private:
    void Connect(const std::shared_ptr<SubjectType>& subject) {
        const std::weak_ptr<SubjectType> weakSubject = subject;
        std::unique_ptr<disposable::IDisposable> subscription =
            source_->Subscribe(Subscriber<ObservableType, ErrorType>(weakSubject, &SubjectType::OnNext,
                                                                     &SubjectType::OnCompleted, &SubjectType::OnError));
        std::lock_guard<std::mutex> lock(mutex_);
        // Whatever was stored is released after the lock, with the local.
        std::swap(sourceSubscription_, subscription);
    }

    // Takes back one subscriber; the last one ends the connection. The source's teardown runs outside the lock.
    void Disconnect() {
        std::unique_ptr<disposable::IDisposable> subscription;
        std::shared_ptr<SubjectType> subject;
        std::lock_guard<std::mutex> lock(mutex_);
        if (--connectedSubscribers_ == 0) {
            subscription = std::move(sourceSubscription_);
            subject = std::move(sharedSubject_);
        }
    }

    const std::shared_ptr<const ObservableUtilities> utilities_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const SourcePointer source_;

    std::mutex mutex_;
    uint64_t connectedSubscribers_ = 0;
    std::shared_ptr<SubjectType> sharedSubject_;
    std::unique_ptr<disposable::IDisposable> sourceSubscription_;
};

}  // namespace observable
}  // namespace tavrin
