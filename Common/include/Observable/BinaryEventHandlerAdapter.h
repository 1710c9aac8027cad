#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Common/Observable/IObservable.h"
#include "Common/Observable/ISubject.h"

#include <functional>
#include <memory>
#include <utility>

namespace tavrin {
namespace observable {

// Turns a pair of events into an observable of bool: true when the first fires, false when the second does.
// Over a behaviour subject, a subscriber first receives the current state when one is known. Never completes.
template <typename ErrorType, typename... EventArgs>
class BinaryEventHandlerAdapter : public IObservable<bool, ErrorType> {
public:
    using DelegateType = typename event::EventHandler<EventArgs...>::InternalDelegateType;
    using RegisterFunction = std::function<std::unique_ptr<disposable::IDisposable>(const DelegateType&)>;
    using SubjectPointer = std::shared_ptr<ISubject<bool, ErrorType>>;

    BinaryEventHandlerAdapter(SubjectPointer&& subject, const RegisterFunction& registerTrue,
                              const RegisterFunction& registerFalse)
        : subject_(std::move(subject)),
          trueRegistration_(registerTrue(CreateListener(true))),
          falseRegistration_(registerFalse(CreateListener(false))) {}

    ~BinaryEventHandlerAdapter() override {
        trueRegistration_.reset();
        falseRegistration_.reset();
    }

    std::unique_ptr<disposable::IDisposable> Subscribe(Subscriber<bool, ErrorType>&& subscriber) override {
        return subject_->Subscribe(std::move(subscriber));
    }

    const std::shared_ptr<const ObservableUtilities>& GetUtilities() const override { return subject_->GetUtilities(); }

private:
    // The listener holds the subject itself rather than this adapter: a trigger running on another thread may
    // still call it after the adapter has gone.
    DelegateType CreateListener(bool state) const {
        return event::EventHandler<EventArgs...>::CreateEventListenerFromLambda(
            [subject = subject_, state](const auto&...) { subject->OnNext(state); });
    }

    const SubjectPointer subject_;
    std::unique_ptr<disposable::IDisposable> trueRegistration_;
    std::unique_ptr<disposable::IDisposable> falseRegistration_;
};

}  // namespace observable
}  // namespace tavrin
