#include "Protocol/Stun/ActiveStunConnectionProvider.h"

#include "Common/Logging/LogStatement.h"

#include <chrono>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

void PrintLast(std::ostream& stream, const boost::optional<std::shared_ptr<StunConnection>>& last) {
    if (!last) {
        stream << "N/A";
    } else if (*last == nullptr) {
        stream << "NULL";
    } else {
        stream << **last;
    }
}

struct PrintedLast {
    const boost::optional<std::shared_ptr<StunConnection>>& last;
};

std::ostream& operator<<(std::ostream& stream, const PrintedLast& printed) {
    PrintLast(stream, printed.last);
    return stream;
}

}  // namespace

bool ActiveStunConnectionProvider::TrySetActiveStunConnection(std::shared_ptr<StunConnection>* connection) {
    if (!strategy_->TryGetActiveStunConnection(componentId_, &chosen_)) {
        return false;
    }
    if (!lastActiveStunConnection_ || *lastActiveStunConnection_ != chosen_) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, std::chrono::seconds(2))
            << "Rtp socket sending changed from [" << PrintedLast{lastActiveStunConnection_} << "] to [" << *chosen_
            << "]";
        lastActiveStunConnection_ = chosen_;
    }
    if (connection != nullptr) {
        *connection = chosen_;
    }
    return true;
}

void ActiveStunConnectionProvider::Print(std::ostream* stream) const {
    *stream << "ActiveStunConnectionProvider[lastActiveStunConnection_=";
    PrintLast(*stream, lastActiveStunConnection_);
    *stream << "]";
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
