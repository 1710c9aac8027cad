#pragma once

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "Common/System/Uri.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {

// The text of a chunk URI, kept in a buffer that the chunks of one playlist share: a playlist's
// entries cost one allocation, not one each. Copies share the buffer (a reference count, no copy of
// the text), and one kept alone keeps the whole buffer: ToUri copies the text out. The buffer is
// never written once its writer is gone, and from then on copies may be read and released on any
// thread.
class HlsSharedUri {
    struct Buffer {
        std::atomic<size_t> references;
        std::unique_ptr<char[]> characters;
        size_t size;
        size_t capacity;
    };

public:
    // Writes texts one after another into one buffer; each Append gives the URI of its text. The
    // writer and its URIs stay on its thread while it appends: a later text may move the buffer.
    class Writer {
    public:
        // capacity: the characters expected in all, reserved at once.
        explicit Writer(size_t capacity);
        ~Writer() { HlsSharedUri::Release(buffer_, spareReferences_ + 1); }
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;

        // The pieces joined.
        HlsSharedUri Append(std::initializer_list<std::string_view> pieces) {
            size_t length = 0;
            for (const std::string_view piece : pieces) {
                length += piece.size();
            }
            Buffer& buffer = *buffer_;
            const size_t offset = buffer.size;
            if (buffer.capacity - offset < length) {
                Grow(offset + length);
            }
            char* at = buffer.characters.get() + offset;
            for (const std::string_view piece : pieces) {
                std::char_traits<char>::copy(at, piece.data(), piece.size());
                at += piece.size();
            }
            buffer.size = offset + length;
            if (spareReferences_ == 0) {
                TakeReferences();
            }
            --spareReferences_;
            return HlsSharedUri(buffer_, offset, length);
        }

    private:
        void Grow(size_t capacity);
        void TakeReferences();

        Buffer* const buffer_;
        // References taken from the buffer's count in one step and not yet handed out.
        size_t spareReferences_ = 0;
    };

    HlsSharedUri() noexcept = default;
    // A buffer of its own holding the URI's text.
    HlsSharedUri(const system::Uri& uri);  // NOLINT(google-explicit-constructor): entries take a Uri
    HlsSharedUri(const HlsSharedUri& other) noexcept
        : buffer_(other.buffer_), offset_(other.offset_), length_(other.length_) {
        if (buffer_ != nullptr) {
            buffer_->references.fetch_add(1, std::memory_order_relaxed);
        }
    }
    HlsSharedUri(HlsSharedUri&& other) noexcept
        : buffer_(other.buffer_), offset_(other.offset_), length_(other.length_) {
        other.buffer_ = nullptr;
        other.offset_ = 0;
        other.length_ = 0;
    }
    HlsSharedUri& operator=(const HlsSharedUri& other) noexcept {
        HlsSharedUri copy(other);
        Swap(copy);
        return *this;
    }
    HlsSharedUri& operator=(HlsSharedUri&& other) noexcept {
        HlsSharedUri moved(std::move(other));
        Swap(moved);
        return *this;
    }
    ~HlsSharedUri() { Release(buffer_, 1); }

    // Valid while this URI or a copy of it exists.
    std::string_view GetText() const {
        return buffer_ == nullptr ? std::string_view() : std::string_view(buffer_->characters.get() + offset_, length_);
    }
    // A URI of its own: a copy of the text.
    system::Uri ToUri() const { return system::Uri(std::string(GetText())); }
    operator system::Uri() const { return ToUri(); }  // NOLINT(google-explicit-constructor)

    friend bool operator==(const HlsSharedUri& a, const HlsSharedUri& b) { return a.GetText() == b.GetText(); }
    friend bool operator!=(const HlsSharedUri& a, const HlsSharedUri& b) { return !(a == b); }
    friend bool operator==(const HlsSharedUri& a, const system::Uri& b) { return a.GetText() == b.GetText(); }
    friend bool operator!=(const HlsSharedUri& a, const system::Uri& b) { return !(a == b); }
    friend bool operator==(const system::Uri& a, const HlsSharedUri& b) { return b == a; }
    friend bool operator!=(const system::Uri& a, const HlsSharedUri& b) { return !(b == a); }
    friend std::ostream& operator<<(std::ostream& stream, const HlsSharedUri& uri) { return stream << uri.GetText(); }

private:
    HlsSharedUri(Buffer* buffer, size_t offset, size_t length) noexcept
        : buffer_(buffer), offset_(offset), length_(length) {}

    void Swap(HlsSharedUri& other) noexcept {
        std::swap(buffer_, other.buffer_);
        std::swap(offset_, other.offset_);
        std::swap(length_, other.length_);
    }

    static void Release(Buffer* buffer, size_t references) noexcept {
        if (buffer != nullptr && buffer->references.fetch_sub(references, std::memory_order_acq_rel) == references) {
            delete buffer;
        }
    }

    Buffer* buffer_ = nullptr;
    size_t offset_ = 0;
    size_t length_ = 0;
};

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
