#include "Media/Stream/Switching/SwitchingStreamOriginManager.h"

namespace tavrin {
namespace media {
namespace stream {
namespace switching {

SwitchingStreamIdentifier SwitchingStreamOriginManager::Create() {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "Create");
    return SwitchingStreamIdentifier(nextIdentifier_++);
}

}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
