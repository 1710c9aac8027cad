#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace threading {

// What a producer-consumer dispatcher does when its queue is full.
enum class ProducerConsumerOverflowPolicy : uint32_t {
    // The new function is discarded; the call returns normally.
    DropLatest = 1,
    // The oldest queued function is discarded and the new one queued.
    DropEarliest = 2,
    // The call throws TavrinException; the new function is discarded.
    Fail = 3,
};

// Writes the value as a number; a value outside 1 to 3 as
// "[Unknown tavrin::threading::ProducerConsumerOverflowPolicy=<value>]".
std::ostream& operator<<(std::ostream& stream, const ProducerConsumerOverflowPolicy& policy);

}  // namespace threading
}  // namespace tavrin
