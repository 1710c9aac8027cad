#include "Platform/AudioToolbox/CoreFoundationObject.h"

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

std::atomic<int64_t> CoreFoundationObject::liveObjects_{0};

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
