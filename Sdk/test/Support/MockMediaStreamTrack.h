/*
 * Stands in for a media track in tests; SetEnabled and IsEnabled are not linked, so IsEnabled
 * gives false until a test scripts it.
 */
#pragma once

#include "Sdk/Kovra/MediaStreamTrack.h"

#include <gmock/gmock.h>

namespace tavrin {
namespace sdk {
namespace test {

class MockMediaStreamTrack : public tavrin::kovra::MediaStreamTrack {
public:
    MOCK_METHOD(void, SetEnabled, (bool enabled), (override));
    MOCK_METHOD(bool, IsEnabled, (), (const, override));
    MOCK_METHOD(std::unique_ptr<tavrin::common::Disposable>, LimitBandwidth, (uint64_t bandwidthLimitInBps),
                (override));
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
