#pragma once

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Tags the bytes of an element under an id the system has no kind for.
struct UnknownField {};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
