#pragma once

#include "Common/System/IPrintable.h"

#include <ostream>
#include <vector>

namespace tavrin {
namespace threading {

// Decides whether a size-managed queue may take one more item and keeps its own account of what is
// queued. Called with the queue's mutex held, so it needs no lock of its own for these calls.
template <typename T>
class IBufferSizeManager : public system::IPrintable {
public:
    // When false, may write the reason to errorText.
    virtual bool CanBufferMessage(const T& item, std::ostream* errorText) = 0;
    // Told about every item that leaves the queue.
    virtual void OnMessagesRemovedFromBuffer(const std::vector<T>& items) = 0;
};

}  // namespace threading
}  // namespace tavrin
