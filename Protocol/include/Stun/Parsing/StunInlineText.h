#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// A byte string held inside the object when it is short, as ICE user names and passwords are, and on
// the heap otherwise: making one of up to kInlineCapacity bytes allocates nothing. Zero bytes are
// ordinary bytes.
class StunInlineText {
public:
    static constexpr size_t kInlineCapacity = 48;

    StunInlineText() = default;
    explicit StunInlineText(std::string_view text) { Assign(text, {}); }
    // first and second joined by separator.
    StunInlineText(std::string_view first, char separator, std::string_view second) {
        Assign(first, std::string_view(&separator, 1), second);
    }
    StunInlineText(const StunInlineText& other) { Assign(other.View(), {}); }
    StunInlineText& operator=(const StunInlineText& other);
    ~StunInlineText() = default;

    std::string_view View() const { return std::string_view(Data(), length_); }
    size_t GetSize() const { return length_; }
    std::string ToString() const { return std::string(Data(), length_); }

private:
    const char* Data() const { return heap_ != nullptr ? heap_.get() : inline_; }
    void Assign(std::string_view first, std::string_view second, std::string_view third = {});

    size_t length_ = 0;
    // Set only for a text longer than the inline bytes.
    std::unique_ptr<char[]> heap_;
    char inline_[kInlineCapacity];
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
