#pragma once

#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"

#include <memory>

namespace tavrin {
namespace test {

// The SDK's own application-state layer over an event source of the test's: the test posts the
// life-cycle events an application would, and whatever follows the notifier hears them at once, on
// the posting thread, as it would hear the platform's.
class ApplicationLifeCycle {
public:
    ApplicationLifeCycle();
    ~ApplicationLifeCycle();

    std::shared_ptr<os::event::IApplicationStatusChangeNotifier> GetNotifier() const;

    // Resign active, then enter the background.
    void EnterBackground();
    // Enter the foreground, then become active.
    void EnterForeground();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace test
}  // namespace tavrin
