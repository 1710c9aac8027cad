#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace tavrin {
namespace memory {

// Passes on only one byte range of what a buffer visits.
class BufferByteUtilities {
public:
    using Visitor = std::function<void(const uint8_t*, size_t)>;

    // The state of a range visitor: handed the segments of a buffer in order, it calls the visitor
    // with exactly the non-empty pieces of the bytes from offset to offset + length.
    template <typename Target>
    class RangeVisitor {
    public:
        RangeVisitor(size_t offset, size_t length, const Target& visitor)
            : toSkip_(offset), toPass_(length), visitor_(visitor) {}

        void operator()(const uint8_t* data, size_t length) {
            const size_t skip = std::min(toSkip_, length);
            const size_t pass = std::min(toPass_, length - skip);
            if (pass != 0) {
                visitor_(data + skip, pass);
                toPass_ -= pass;
            }
            toSkip_ -= skip;
        }

        bool IsDone() const { return toPass_ == 0; }

    private:
        size_t toSkip_;
        size_t toPass_;
        const Target& visitor_;
    };

    // The visitor refers to `visitor` without copying it: `visitor` must outlive every call.
    static Visitor CreateRangeBufferVisitor(size_t offset, size_t length, const Visitor& visitor) {
        return RangeVisitor<Visitor>(offset, length, visitor);
    }
};

}  // namespace memory
}  // namespace tavrin
