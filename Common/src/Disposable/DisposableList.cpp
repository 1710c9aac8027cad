#include "Common/Disposable/DisposableList.h"

#include <utility>

namespace tavrin {
namespace disposable {

DisposableList::~DisposableList() {
    items_.Clear();
}

void DisposableList::AddDisposable(std::unique_ptr<IDisposable> disposable) {
    items_.PushFront(std::move(disposable));
}

std::unique_ptr<IDisposable> DisposableList::Clone() const {
    auto clone = std::make_unique<DisposableList>();
    items_.Visit([&clone](const std::unique_ptr<IDisposable>& item) {
        if (item) {
            clone->AddDisposable(item->Clone());
        }
    });
    return clone;
}

void DisposableList::Dispose() {
    items_.Clear();
}

}  // namespace disposable
}  // namespace tavrin
