#pragma once

#include "Sdk/Facade/TavrinDisposable.h"
#include "Sdk/Facade/TavrinObservableChange.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace facade {

// Raises TavrinGenericException "TavrinObservable should never be instantiated".
[[noreturn]] void RefuseBareTavrinObservable();

// A value that changes over time, of the public value type V. This base serves nothing: every call
// raises TavrinGenericException; the typed observables (TavrinObservableWrapper.h) serve them all.
template <typename V>
class TavrinObservable {
public:
    using Change = TavrinObservableChange<V>;
    using ChangeBlock = std::function<void(const TavrinObservableChange<V>&)>;

    virtual ~TavrinObservable() = default;

    // The block gets each change on the thread that reports it; the subscription lasts as long as the result.
    virtual std::shared_ptr<TavrinDisposable> subscribe(const ChangeBlock& block) {
        static_cast<void>(block);
        RefuseBareTavrinObservable();
    }
    virtual bool hasValue() const { RefuseBareTavrinObservable(); }
    virtual V getValue() const { RefuseBareTavrinObservable(); }
    virtual V getValueOrDefault() const { RefuseBareTavrinObservable(); }
    virtual void setValue(const V& value) {
        static_cast<void>(value);
        RefuseBareTavrinObservable();
    }
};

}  // namespace facade
}  // namespace tavrin
