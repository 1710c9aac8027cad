#pragma once

#include "Common/System/TavrinDebugAssert.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadContainer.h"

#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavrin {
namespace pipeline {
namespace threading {

// Watches that every payload passing this point of a pipeline does so on one thread, and reports
// (throttled, at Warn) a payload from any other; it never changes, delays or drops a payload. Filters
// sharing one asserter watch one thread together. T is `const std::shared_ptr<Payload>&` or
// `PayloadContainer&&`.
template <typename T>
class SingleThreadAssertingFilter : public IPayloadFilter2<T> {
public:
    SingleThreadAssertingFilter(std::shared_ptr<tavrin::threading::ThreadAsserter> threadAsserter,
                                std::vector<std::string> tags)
        : threadAsserter_(std::move(threadAsserter)), tags_(std::move(tags)) {}

    void ApplyFilter(T payload, const MediaSinkHandler2<T>& sink) override {
        std::thread::id owner;
        const boost::optional<bool> sameThread = threadAsserter_->TryIsSameThread(&owner);
        if (!(sameThread && *sameThread) &&
            !tavrin::threading::ThreadAsserter::disabledAsserting_.load(std::memory_order_relaxed)) {
            std::ostringstream description;
            system::TavrinDebugAssert::PrepareStream(description);
            description << "[";
            WriteTags(description);
            description << "]: process payload [";
            WritePayload(description, payload);
            description << "]";
            threadAsserter_->AssertSingleThread(sameThread, owner, description.str());
        }
        sink(std::forward<T>(payload));
    }

    void Print(std::ostream* stream) const override {
        *stream << "SingleThreadAssertingFilter[Tags=[";
        WriteTags(*stream);
        *stream << "], ThreadAsserter=" << *threadAsserter_ << "]";
    }

private:
    void WriteTags(std::ostream& stream) const {
        const char* separator = "";
        for (const auto& tag : tags_) {
            stream << separator << tag;
            separator = ", ";
        }
    }

    static void WritePayload(std::ostream& stream, const std::shared_ptr<Payload>& payload) {
        if (payload) {
            stream << *payload;
        } else {
            stream << "null";
        }
    }

    static void WritePayload(std::ostream& stream, const PayloadContainer& container) { stream << container; }

    const std::shared_ptr<tavrin::threading::ThreadAsserter> threadAsserter_;
    const std::vector<std::string> tags_;
};

}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
