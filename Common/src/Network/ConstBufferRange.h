#pragma once

#include <cstddef>
#include <vector>

#include <boost/asio/buffer.hpp>

namespace tavrin {
namespace network {

// A buffer sequence over constant buffers kept elsewhere: the I/O library copies the sequence into
// its operation, and copying this copies two pointers instead of a vector. The buffers it ranges
// over must stay in place until the operation completes.
class ConstBufferRange {
public:
    using value_type = boost::asio::const_buffer;
    using const_iterator = const boost::asio::const_buffer*;

    explicit ConstBufferRange(const std::vector<boost::asio::const_buffer>& buffers)
        : begin_(buffers.data()), end_(buffers.data() + buffers.size()) {}

    const_iterator begin() const { return begin_; }
    const_iterator end() const { return end_; }

private:
    const_iterator begin_;
    const_iterator end_;
};

}  // namespace network
}  // namespace tavrin
