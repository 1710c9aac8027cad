#pragma once

namespace tavrin {
namespace media {

// Decides what happens when the time spans of successive payloads overlap.
class IOverlapHandlingStrategy {
public:
    virtual ~IOverlapHandlingStrategy() = default;
};

}  // namespace media
}  // namespace tavrin
