#include "Common/Threading/ProducerConsumerOverflowPolicy.h"

namespace tavrin {
namespace threading {

std::ostream& operator<<(std::ostream& stream, const ProducerConsumerOverflowPolicy& policy) {
    const auto value = static_cast<uint32_t>(policy);
    switch (policy) {
        case ProducerConsumerOverflowPolicy::DropLatest:
        case ProducerConsumerOverflowPolicy::DropEarliest:
        case ProducerConsumerOverflowPolicy::Fail:
            return stream << value;
    }
    return stream << "[Unknown tavrin::threading::ProducerConsumerOverflowPolicy=" << value << "]";
}

}  // namespace threading
}  // namespace tavrin
