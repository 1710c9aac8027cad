#pragma once

#include "Common/System/IPrintable.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace pipeline {

template <typename T>
class MediaSinkHandler2;

// A media stage: takes one payload and passes zero or more payloads to the sink, at once or later.
// T is `const std::shared_ptr<Payload>&` (shared payloads) or `PayloadContainer&&` (the RTP send
// path). A filter that defers keeps a copy of the sink, never a reference to it. Always owned by a
// std::shared_ptr.
template <typename T>
class IPayloadFilter2 : public system::IPrintable, public std::enable_shared_from_this<IPayloadFilter2<T>> {
public:
    using FlowType = T;

    ~IPayloadFilter2() override = default;

    virtual void ApplyFilter(T payload, const MediaSinkHandler2<T>& sink) = 0;

    // The filter doing the work, looking through decorating filters.
    virtual std::shared_ptr<IPayloadFilter2<T>> Unwrap() const {
        return std::const_pointer_cast<IPayloadFilter2<T>>(this->shared_from_this());
    }

    // Upper bound of the bytes this stage appends to a container's assembly-line payload.
    virtual size_t GetPotentialSizeAddedToContainer() const { return 0; }
};

}  // namespace pipeline
}  // namespace tavrin
