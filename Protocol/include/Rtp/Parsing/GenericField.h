#pragma once

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Tags the bytes of an element whose kind the system knows but keeps as bytes.
struct GenericField {};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
