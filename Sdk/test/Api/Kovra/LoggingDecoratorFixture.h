#pragma once

#include "SdkTest/MockMediaStream.h"
#include "SdkTest/RecordedLog.h"

#include "Common/Logging/ChannelLevelFilter.h"
#include "Common/Logging/KeyBasedThrottle.h"
#include "Common/Logging/Logger.h"
#include "Common/System/IPrintable.h"
#include "Sdk/Common/Observable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// What a record of a logging decorator must be: written at Info in this scope with this text.
struct ExpectedRecord {
    std::string scope;
    std::string message;
};

inline bool operator==(const ExpectedRecord& left, const RecordedLog::Record& right) {
    return right.level == logging::LogLevel::Info && left.scope == right.scope && left.message == right.message;
}

inline std::ostream& operator<<(std::ostream& stream, const RecordedLog::Record& record) {
    return stream << "[" << record.level << "] " << record.scope << ": " << record.message;
}

inline std::ostream& operator<<(std::ostream& stream, const ExpectedRecord& record) {
    return stream << "[Info] " << record.scope << ": " << record.message;
}

// The ways a record of a decorator can be declined before any of its text is formatted.
enum class Decline { ByLevelFilter, ByKeyReduction };

inline std::ostream& operator<<(std::ostream& stream, Decline decline) {
    return stream << (decline == Decline::ByLevelFilter ? "ByLevelFilter" : "ByKeyReduction");
}

// Declines every Info record of the channel while it lives.
class DeclinedRecords {
public:
    DeclinedRecords(Decline decline, const std::string& channel)
        : previousMask_(logging::KeyBasedThrottle::logReductionMask_) {
        if (decline == Decline::ByLevelFilter) {
            logging::ChannelLevelFilter::Install({{channel, logging::LogLevel::Warn}}, logging::LogLevel::Info);
            installed_ = true;
        } else {
            logging::KeyBasedThrottle::logReductionMask_ = kKey;
        }
    }

    ~DeclinedRecords() {
        if (installed_) {
            logging::ChannelLevelFilter::Uninstall();
        }
        logging::KeyBasedThrottle::logReductionMask_ = previousMask_;
    }

    // A key that the reduction mask of this object silences.
    static constexpr uint32_t kKey = 0x4;

private:
    uint32_t previousMask_;
    bool installed_ = false;
};

// The text a value prints as inside a record: booleans as words.
template <typename T>
std::string RecordText(const T& value) {
    std::ostringstream stream;
    stream << std::boolalpha << value;
    return stream.str();
}

inline std::string PointerText(const void* pointer) {
    std::ostringstream stream;
    stream << pointer;
    return stream.str();
}

// An observable that is only ever handed back, never used.
template <typename T>
class InertObservable : public tavrin::common::Observable<T> {
public:
    std::unique_ptr<tavrin::common::Disposable> Subscribe(
        const std::function<void(const tavrin::common::ObservableChange<T>&)>&) override {
        return nullptr;
    }
    bool HasValue() const override { return false; }
    T GetValue() const override { return T(); }
    T GetValueOrDefault() const override { return T(); }
    void SetValue(const T&) override {}
};

// Stands for the SDK's own media stream, the one stream that prints itself; counts how often it is printed.
class PrintableMediaStream : public MockMediaStream, public system::IPrintable {
public:
    void Print(std::ostream* stream) const override {
        ++prints;
        *stream << "MediaStream[This=" << static_cast<const void*>(this) << ",OriginStreamId=origin-1]";
    }

    std::string OwnText() const { return "MediaStream[This=" + PointerText(this) + ",OriginStreamId=origin-1]"; }

    mutable int prints = 0;
};

// One call through a decorator: what the test runs, and the scope and the entry and exit records it must give.
template <typename Test>
struct ForwardedCall {
    const char* name;
    std::function<void(Test& test)> run;
    std::string scope;
    std::string entry;
    std::string exit;
};

class LoggingDecoratorFixture : public ::testing::Test {
public:
    static constexpr const char* kChannel = "KovraApiDecoratorTest";

    void ExpectRecords(const std::vector<ExpectedRecord>& expected) const {
        const auto records = log_.Records();
        ASSERT_EQ(records.size(), expected.size()) << ::testing::PrintToString(records);
        for (size_t index = 0; index < expected.size(); ++index) {
            EXPECT_TRUE(expected[index] == records[index])
                << "record " << index << ": expected " << expected[index] << ", got " << records[index];
        }
    }

    // Runs each call afresh: exactly its entry and exit records, the inner object reached within the call's
    // scope (its fakes call RecordInnerScope), and every expectation on the inner object met.
    // Test is the fixture class the calls take, which the running test derives from.
    template <typename Test, typename Inner>
    void ExpectEachCallForwarded(const std::vector<ForwardedCall<Test>>& calls, Inner& inner) {
        for (const auto& call : calls) {
            SCOPED_TRACE(call.name);
            log_.Clear();
            innerScope_.clear();
            call.run(static_cast<Test&>(*this));
            ExpectRecords({{call.scope, call.entry}, {call.scope, call.exit}});
            EXPECT_EQ(innerScope_, call.scope);
            ::testing::Mock::VerifyAndClearExpectations(&inner);
        }
    }

    void RecordInnerScope() { innerScope_ = RecordedLog::CurrentScope(); }

    // A logger of the channel that key reduction silences while DeclinedRecords(ByKeyReduction) lives.
    std::shared_ptr<logging::Logger> KeyedLogger() const {
        return std::make_shared<logging::Logger>(kChannel, DeclinedRecords::kKey, false);
    }

    RecordedLog log_{kChannel};
    // The scope in force while the inner object ran.
    std::string innerScope_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>(kChannel, boost::none, false);
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
