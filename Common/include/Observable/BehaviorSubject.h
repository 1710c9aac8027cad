#pragma once

#include "Common/Observable/ISubject.h"
#include "Common/Observable/Subject.h"

#include <boost/optional.hpp>

#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace tavrin {
namespace observable {

template <typename ObservableType, typename ErrorType>
class Subject;

// A subject that remembers its latest value, or its terminal event, and replays it to each new subscriber at
// the subscriber's turn in the delivery order: a new subscriber receives the state current at that point and
// then every later event, none lost and none repeated. After the terminal event only that event is replayed
// (completion wins; an error replays the first error).
template <typename ObservableType, typename ErrorType>
class BehaviorSubject : public ISubject<ObservableType, ErrorType> {
public:
    using StoredValue = std::remove_cv_t<std::remove_reference_t<ObservableType>>;

    static std::shared_ptr<BehaviorSubject> CreateBehaviorSubject(
        const std::shared_ptr<const ObservableUtilities>& utilities,
        const std::shared_ptr<Subject<ObservableType, ErrorType>>& subject) {
        auto behaviorSubject = std::make_shared<BehaviorSubject>(utilities, subject);
        behaviorSubject->Initialize();
        return behaviorSubject;
    }

    static std::shared_ptr<BehaviorSubject> CreateBehaviorSubject(
        const std::shared_ptr<const ObservableUtilities>& utilities,
        const std::shared_ptr<Subject<ObservableType, ErrorType>>& subject, const ObservableType& initialValue) {
        auto behaviorSubject = std::make_shared<BehaviorSubject>(utilities, subject, initialValue);
        behaviorSubject->Initialize();
        return behaviorSubject;
    }

    BehaviorSubject(const std::shared_ptr<const ObservableUtilities>& utilities,
                    const std::shared_ptr<Subject<ObservableType, ErrorType>>& subject)
        : utilities_(utilities), subject_(subject) {}

    BehaviorSubject(const std::shared_ptr<const ObservableUtilities>& utilities,
                    const std::shared_ptr<Subject<ObservableType, ErrorType>>& subject,
                    const ObservableType& initialValue)
        : utilities_(utilities), subject_(subject), latestValue_(initialValue) {}

    // Subscribes this behaviour subject first to its subject, so that it records each event before any other
    // subscriber sees it.
    void Initialize() {
        const std::weak_ptr<BehaviorSubject> self = SharedSelf();
        subjectSubscription_ = subject_->Subscribe(Subscriber<ObservableType, ErrorType>(
            self, &BehaviorSubject::OnSubjectNext, &BehaviorSubject::OnSubjectCompleted,
            &BehaviorSubject::OnSubjectError));
    }

    std::unique_ptr<disposable::IDisposable> Subscribe(Subscriber<ObservableType, ErrorType>&& subscriber) override {
        const std::weak_ptr<BehaviorSubject> self = SharedSelf();
        return subject_->SubscribeAtTurn(std::move(subscriber),
                                         [self](const ISubscriber<ObservableType, ErrorType>& target) {
                                             if (const auto alive = self.lock()) {
                                                 alive->Replay(target);
                                             }
                                         });
    }

    const std::shared_ptr<const ObservableUtilities>& GetUtilities() const override { return utilities_; }

    void OnNext(const ObservableType& value) override { subject_->OnNext(value); }
    void OnCompleted() override { subject_->OnCompleted(); }
    void OnError(const ErrorType& error) override { subject_->OnError(error); }

    void OnSubjectNext(const ObservableType& value) {
        std::lock_guard<std::mutex> lock(mutex_);
        latestValue_ = value;
    }

    void OnSubjectCompleted() {
        std::lock_guard<std::mutex> lock(mutex_);
        isCompleted_ = true;
    }

    void OnSubjectError(const ErrorType& error) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!error_) {
            error_ = error;
        }
    }

private:
    std::shared_ptr<BehaviorSubject> SharedSelf() {
        return std::static_pointer_cast<BehaviorSubject>(this->shared_from_this());
    }

    // Runs at the new subscriber's turn, so the recorded state is exactly what the events before it left.
    void Replay(const ISubscriber<ObservableType, ErrorType>& target) const {
        boost::optional<StoredValue> value;
        boost::optional<ErrorType> error;
        bool completed = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            completed = isCompleted_;
            if (!completed) {
                error = error_;
                if (!error) {
                    value = latestValue_;
                }
            }
        }
        if (completed) {
            target.OnCompleted();
        } else if (error) {
            target.OnError(*error);
        } else if (value) {
            target.OnNext(*value);
        }
    }

    const std::shared_ptr<const ObservableUtilities> utilities_;
    const std::shared_ptr<Subject<ObservableType, ErrorType>> subject_;
    std::unique_ptr<disposable::IDisposable> subjectSubscription_;

    mutable std::mutex mutex_;
    boost::optional<StoredValue> latestValue_;
    bool isCompleted_ = false;
    boost::optional<ErrorType> error_;
};

}  // namespace observable
}  // namespace tavrin
