/*
 * Gives read-only, container-style access to a run of SSRCs stored elsewhere, holding just a
 * pointer and a count. The vector overloads of the comparison operators wrap the vector in a
 * temporary view, so a single element-by-element loop decides equality for them all. Copying a
 * view copies the pointer, not the SSRCs; the conversion to a vector is what copies those.
 */
#pragma once

#include "Protocol/Rtp/Parsing/RtpSsrc.h"

#include <cstddef>
#include <stdexcept>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The media sources a packet is about, as a view over the SSRCs the packet keeps: valid while the
// packet lives. Copy it into a vector to keep it longer.
class RtcpMediaSsrcs {
public:
    using value_type = rtp::parsing::RtpSsrc;
    using const_iterator = const rtp::parsing::RtpSsrc*;
    using iterator = const_iterator;

    // An empty view: null data and size 0, so begin() equals end() and a loop over it runs zero
    // times.
    constexpr RtcpMediaSsrcs() = default;
    // The data must hold at least size elements. A packet with one SSRC can pass the address of a
    // single field and 1.
    constexpr RtcpMediaSsrcs(const rtp::parsing::RtpSsrc* data, size_t size) : data_(data), size_(size) {}

    const_iterator begin() const { return data_; }
    const_iterator end() const { return data_ + size_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const rtp::parsing::RtpSsrc* data() const { return data_; }
    // Unchecked, as is front(): index must be below size(), and front() needs a view that is not
    // empty.
    const rtp::parsing::RtpSsrc& operator[](size_t index) const { return data_[index]; }
    const rtp::parsing::RtpSsrc& front() const { return data_[0]; }
    const rtp::parsing::RtpSsrc& at(size_t index) const {
        // With size 2, index 1 passes and index 2 throws; on an empty view even index 0 throws.
        if (index >= size_) {
            throw std::out_of_range("RtcpMediaSsrcs::at");
        }
        return data_[index];
    }

    // A copy that outlives the packet.
    operator std::vector<rtp::parsing::RtpSsrc>() const {  // NOLINT(google-explicit-constructor)
        return std::vector<rtp::parsing::RtpSsrc>(begin(), end());
    }

    friend bool operator==(const RtcpMediaSsrcs& a, const RtcpMediaSsrcs& b) {
        if (a.size_ != b.size_) {
            return false;
        }
        // The sizes match by now, so one bound serves both sides. Order counts: {1, 2} differs
        // from {2, 1}.
        for (size_t index = 0; index < a.size_; ++index) {
            if (a.data_[index] != b.data_[index]) {
                return false;
            }
        }
        return true;
    }
    friend bool operator!=(const RtcpMediaSsrcs& a, const RtcpMediaSsrcs& b) { return !(a == b); }
    friend bool operator==(const RtcpMediaSsrcs& a, const std::vector<rtp::parsing::RtpSsrc>& b) {
        return a == RtcpMediaSsrcs(b.data(), b.size());
    }
    friend bool operator==(const std::vector<rtp::parsing::RtpSsrc>& a, const RtcpMediaSsrcs& b) { return b == a; }
    friend bool operator!=(const RtcpMediaSsrcs& a, const std::vector<rtp::parsing::RtpSsrc>& b) { return !(a == b); }
    friend bool operator!=(const std::vector<rtp::parsing::RtpSsrc>& a, const RtcpMediaSsrcs& b) { return !(b == a); }

private:
    const rtp::parsing::RtpSsrc* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
