#include "Http/EndLatchingStreamBuffer.h"

#include <algorithm>

namespace tavrin {
namespace http {

EndLatchingStreamBuffer::int_type EndLatchingStreamBuffer::underflow() {
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    if (ended_) {
        return traits_type::eof();
    }
    // One read of the source at most, then only what it already holds: a reader gets bytes as they come.
    if (traits_type::eq_int_type(source_->sgetc(), traits_type::eof())) {
        ended_ = true;
        return traits_type::eof();
    }
    const std::streamsize available = std::max<std::streamsize>(source_->in_avail(), 1);
    const std::streamsize count =
        source_->sgetn(block_.data(), std::min<std::streamsize>(available, static_cast<std::streamsize>(kBlockSize)));
    if (count <= 0) {
        ended_ = true;
        return traits_type::eof();
    }
    setg(block_.data(), block_.data(), block_.data() + count);
    return traits_type::to_int_type(*gptr());
}

}  // namespace http
}  // namespace tavrin
