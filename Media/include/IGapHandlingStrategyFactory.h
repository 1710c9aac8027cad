#pragma once

namespace tavrin {
namespace media {

// Makes the strategies that decide what fills a gap between successive payloads.
class IGapHandlingStrategyFactory {
public:
    virtual ~IGapHandlingStrategyFactory() = default;
};

}  // namespace media
}  // namespace tavrin
