#pragma once

#include "Protocol/Rtp/Parsing/RtpHeaderExtensionElement.h"

#include <boost/container/small_vector.hpp>

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// The elements of one block in block order; up to 16 are held without allocating.
class RtpHeaderExtensionElementContainer {
public:
    static constexpr size_t kInlineCapacity = 16;
    using Elements = boost::container::small_vector<RtpHeaderExtensionElement, kInlineCapacity>;
    using iterator = Elements::iterator;
    using const_iterator = Elements::const_iterator;

    void PushBack(RtpHeaderExtensionElement&& element) { elements_.push_back(element); }
    // Removes the element; the later ones keep their order. Returns the position of the next one.
    iterator Erase(const_iterator position) { return elements_.erase(position); }
    void Clear() { elements_.clear(); }

    size_t GetSize() const { return elements_.size(); }
    bool IsEmpty() const { return elements_.empty(); }
    const RtpHeaderExtensionElement& operator[](size_t index) const { return elements_[index]; }
    RtpHeaderExtensionElement& operator[](size_t index) { return elements_[index]; }
    iterator begin() { return elements_.begin(); }
    iterator end() { return elements_.end(); }
    const_iterator begin() const { return elements_.begin(); }
    const_iterator end() const { return elements_.end(); }

    // The first element with the id; null when there is none.
    const RtpHeaderExtensionElement* Find(uint8_t id) const {
        for (const auto& element : elements_) {
            if (element.id == id) {
                return &element;
            }
        }
        return nullptr;
    }
    RtpHeaderExtensionElement* Find(uint8_t id) {
        return const_cast<RtpHeaderExtensionElement*>(
            static_cast<const RtpHeaderExtensionElementContainer*>(this)->Find(id));
    }

private:
    Elements elements_;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
