#include "Media/Stream/Transcoder/Manager.h"

namespace tavrin {
namespace media {
namespace stream {
namespace transcoder {

Identifier Manager::CreateTranscoder() {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "CreateTranscoder");
    return Identifier(nextIdentifier_++);
}

}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
