#pragma once

#include "Common/System/IPrintable.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace memory {

class IBuffer;
template <typename T>
class Buffer2View;

// Appends bytes at the current position. A write yields the bytes written; fewer than handed in
// means failure.
class IBufferWriter : public virtual system::IPrintable {
public:
    ~IBufferWriter() override = default;

    virtual size_t WriteByte(uint8_t value) = 0;
    virtual size_t Write(const std::shared_ptr<const IBuffer>& buffer) = 0;
    virtual size_t Write(const Buffer2View<const uint8_t*>& view) = 0;
    virtual void Flush() = 0;
    virtual bool TrySeek(uint64_t position) = 0;
    virtual uint64_t GetCurrentPosition() const = 0;
    virtual boost::optional<uint64_t> TryGetTotalSize() const = 0;
    virtual void Close() = 0;
};

}  // namespace memory
}  // namespace tavrin
