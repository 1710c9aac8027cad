#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <boost/log/core/core.hpp>
#include <boost/log/sinks/basic_sink_backend.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/shared_ptr.hpp>

namespace tavrin {
namespace test {

// Captures the messages of every record that reaches the Boost.Log core while it lives.
class CapturingLogSink {
public:
    struct Line {
        std::string channel;
        int level;
        std::string message;
    };

    CapturingLogSink();
    ~CapturingLogSink();

    std::vector<Line> Lines() const;
    bool Contains(const std::string& text) const;

private:
    class Backend;
    boost::shared_ptr<Backend> backend_;
    boost::shared_ptr<boost::log::sinks::synchronous_sink<Backend>> frontend_;
    bool wasEnabled_ = false;
};

}  // namespace test
}  // namespace tavrin
