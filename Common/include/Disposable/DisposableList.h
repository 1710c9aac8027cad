#pragma once

#include "Common/Container/ThreadsafeList.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Disposable/IDisposableCollection.h"

#include <memory>

namespace tavrin {
namespace disposable {

// Holds registrations and ends them together, the most recently added first. It stays usable
// after Dispose: disposables added later are held until the next Dispose.
class DisposableList : public IDisposable, public IDisposableCollection {
public:
    DisposableList() = default;
    ~DisposableList() override;

    void AddDisposable(std::unique_ptr<IDisposable> disposable) override;

    // A new list holding clones of the current elements, in the reverse order of this list.
    std::unique_ptr<IDisposable> Clone() const override;
    void Dispose() override;

private:
    container::ThreadsafeList<std::unique_ptr<IDisposable>> items_;
};

}  // namespace disposable
}  // namespace tavrin
