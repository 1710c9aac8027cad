#pragma once

namespace tavrin {
namespace media {

// A frame in the platform's own representation (on Linux, the platform layer's sample buffer, retained
// by whoever holds it). The SDK passes it by pointer and never looks inside; the render layer that makes
// and reads such frames defines it.
class NativeFrame;

}  // namespace media
}  // namespace tavrin
