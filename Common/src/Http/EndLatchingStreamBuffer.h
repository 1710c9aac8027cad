#pragma once

#include <array>
#include <streambuf>

namespace tavrin {
namespace http {

// Reads through another stream buffer and stays at the end once it has reached it. The HTTP library's
// chunked body goes on to read the connection for the next response when asked again after its end,
// which would block until the time-out; behind this buffer it is never asked again.
class EndLatchingStreamBuffer final : public std::streambuf {
public:
    static constexpr size_t kBlockSize = 8192;

    explicit EndLatchingStreamBuffer(std::streambuf* source) : source_(source) {}

    bool ReachedEnd() const { return ended_; }

protected:
    int_type underflow() override;

private:
    std::streambuf* source_;
    bool ended_ = false;
    std::array<char, kBlockSize> block_{};
};

}  // namespace http
}  // namespace tavrin
