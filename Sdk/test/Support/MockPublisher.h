/*
 * Plays the publisher of a stream in tests, which script its state and capture the callbacks set
 * on it in order to fire them themselves.
 */
#pragma once

#include "Sdk/Kovra/Publisher.h"

#include <gmock/gmock.h>

namespace tavrin {
namespace sdk {
namespace test {

class MockPublisher : public tavrin::kovra::Publisher {
public:
    using EndedInfo = std::shared_ptr<tavrin::common::Observable<tavrin::kovra::PublisherEndedInfo>>;

    MOCK_METHOD(std::string, GetStreamId, (), (const, override));
    // Stop does not affect this value: it stays false until the test scripts another.
    MOCK_METHOD(bool, HasEnded, (), (const, override));
    MOCK_METHOD(void, Stop, (const std::string& reason), (override));
    MOCK_METHOD(void, SetPublisherEndedCallback, (const PublisherEndedCallback& callback), (override));
    MOCK_METHOD(void, SetDataQualityChangedCallback, (const DataQualityChangedCallback& callback), (override));
    // The result is move-only, so an action must move a handle out or create one per call; the
    // default is null.
    MOCK_METHOD(std::unique_ptr<tavrin::common::Disposable>, LimitBandwidth, (uint64_t bandwidthLimitInBps),
                (override));
    MOCK_METHOD(EndedInfo, GetObservableEndedInfo, (), (const, override));
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
