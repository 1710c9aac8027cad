#pragma once

namespace tavrin {
namespace express {

// How the application wants its streams watched; built by a MonitorOptionsBuilder.
class MonitorOptions {
public:
    virtual ~MonitorOptions() = default;
};

}  // namespace express
}  // namespace tavrin
