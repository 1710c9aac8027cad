#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace tavrin {
namespace memory {

// Copies bytes into and out of views across fragment boundaries and makes a view contiguous. Reads
// and writes that fall inside one fragment are a single bounded memcpy.
class Buffer2ViewAccessor {
public:
    // The view's first byte when the view is contiguous; otherwise null (with a warning) and size 0.
    static uint8_t* GetPointer(const Buffer2View<uint8_t*>& view, size_t* size);

    // The view's bytes in one run: the view's own fragment when it is contiguous, otherwise a copy.
    static Buffer2 EnsureContiguous(const std::shared_ptr<const BufferFactory>& factory,
                                    const Buffer2View<const uint8_t*>& view);

    // Calls visitor(data, size) once with all the view's bytes (none for an empty view).
    template <typename Visitor>
    static void VisitContiguous(const std::shared_ptr<const BufferFactory>& factory,
                                const Buffer2View<const uint8_t*>& view, Visitor&& visitor);

    // size bytes from data into the view from offset; throws when the view is too short.
    static void WriteBytes(const Buffer2View<uint8_t*>& destination, size_t offset, const void* data, size_t size) {
        if (size == 0) {
            return;
        }
        uint8_t* target = FindRangeInOneFragment(destination, offset, size);
        if (target != nullptr) {
            std::memcpy(target, data, size);
            return;
        }
        WriteBytesAcrossFragments(destination, offset, data, size);
    }

    // size bytes of the view from offset into data; throws when the view is too short.
    static void ReadBytes(const Buffer2View<const uint8_t*>& source, void* data, size_t offset, size_t size) {
        if (size == 0) {
            return;
        }
        const uint8_t* origin = FindRangeInOneFragment(source, offset, size);
        if (origin != nullptr) {
            std::memcpy(data, origin, size);
            return;
        }
        ReadBytesAcrossFragments(source, data, offset, size);
    }

    static void WriteBytes(const Buffer2View<uint8_t*>& destination, const Buffer2View<const uint8_t*>& source);
    static void WriteBytes(const Buffer2View<uint8_t*>& destination, const Buffer2View<const uint8_t*>& source,
                           size_t size);
    static void WriteBytes(const Buffer2View<uint8_t*>& destination, size_t destinationOffset,
                           const Buffer2View<const uint8_t*>& source);
    static void WriteBytes(const Buffer2View<uint8_t*>& destination, size_t destinationOffset,
                           const Buffer2View<const uint8_t*>& source, size_t sourceOffset, size_t size);

private:
    // The address of the size bytes at offset of the view when they lie in one fragment; null when
    // they cross a boundary or lie (partly) outside the view.
    template <typename T>
    static T FindRangeInOneFragment(const Buffer2View<T>& view, size_t offset, size_t size) {
        auto iterator = view.GetFragmentIterator();
        for (;;) {
            const auto info = iterator.GetFragmentInfo();
            if (offset < info.size) {
                return size <= info.size - offset ? info.data + offset : nullptr;
            }
            offset -= info.size;
            if (!iterator.HasNext()) {
                return nullptr;
            }
            iterator = iterator.GetNext();
        }
    }

    static void WriteBytesAcrossFragments(const Buffer2View<uint8_t*>& destination, size_t offset, const void* data,
                                          size_t size);
    static void ReadBytesAcrossFragments(const Buffer2View<const uint8_t*>& source, void* data, size_t offset,
                                         size_t size);
    static Buffer2 CopyToNewBuffer(const std::shared_ptr<const BufferFactory>& factory,
                                   const Buffer2View<const uint8_t*>& view);
};

template <typename Visitor>
void Buffer2ViewAccessor::VisitContiguous(const std::shared_ptr<const BufferFactory>& factory,
                                          const Buffer2View<const uint8_t*>& view, Visitor&& visitor) {
    if (view.GetSize() == 0) {
        return;
    }
    if (view.GetBuffer() == nullptr || view.GetFragmentIndex() >= Buffer2::kMaxNumberOfFragments) {
        visitor(static_cast<const uint8_t*>(nullptr), size_t{0});
        return;
    }
    if (view.IsContiguous()) {
        const auto info = view.GetFragmentIterator().GetFragmentInfo();
        visitor(info.data, static_cast<size_t>(info.size));
        return;
    }
    const Buffer2 copy = CopyToNewBuffer(factory, view);
    const auto info = Buffer2View<const uint8_t*>(copy).GetFragmentIterator().GetFragmentInfo();
    visitor(info.data, static_cast<size_t>(info.size));
}

}  // namespace memory
}  // namespace tavrin
