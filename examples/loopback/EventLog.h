#pragma once

#include <mutex>
#include <string>

namespace tavrin {
namespace examples {

// The program's output: one line per event, stamped with the UTC time of day to the millisecond, written
// whole from any thread.
class EventLog {
public:
    void Say(const std::string& text);
    // "FAILED <step>: <detail>".
    void Fail(const std::string& step, const std::string& detail);

private:
    std::mutex mutex_;
};

}  // namespace examples
}  // namespace tavrin
