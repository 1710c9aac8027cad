#pragma once

#include <string>
#include <thread>

namespace tavrin {
namespace threading {

// The platform hook that applies operating-system attributes to a thread.
class INativeThreadAttributeSetter {
public:
    virtual ~INativeThreadAttributeSetter() = default;

    // Called on the starting thread once the thread exists.
    virtual void Initialize(const std::thread& thread) = 0;
    virtual void SetThreadName(const std::string& name) = 0;
    // Called on the new thread itself before its function runs.
    virtual void SetThreadNameOnCallingThread(const std::string& name) = 0;
};

}  // namespace threading
}  // namespace tavrin
