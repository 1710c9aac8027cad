/*
 * Wraps the description reader and writer so that a test gets a value, or null or none, instead of
 * a success flag and an output parameter. The calls go through one factory, built from the builder
 * and line factories held in `objects`.
 */
#pragma once

#include "Protocol/Sdp/SdpObjectFactory.h"

#include "ProtocolTest/SdpTestObjects.h"

#include <boost/optional.hpp>
#include <boost/optional/optional_io.hpp>

#include <memory>
#include <sstream>
#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace test {

// The description reader and writer over the objects a test context shares.
class SdpCodecTestSupport {
public:
    SdpCodecTestSupport()
        : factory(objects.sdpBuilderFactory, objects.mediaBuilderFactory, objects.lineFactory,
                  std::make_shared<logging::Logger>("SdpCodecTest", boost::none, false)) {}

    // A refused line gives null, even if the reader had already set the output value.
    std::shared_ptr<ISdpLineValue> ReadLine(const std::string& line) const {
        std::shared_ptr<ISdpLineValue> value;
        return factory.GetReader()->TryReadLine(line, &value) ? value : nullptr;
    }

    // The line without its line feed, or none when it cannot be written.
    boost::optional<std::string> WriteLine(const ISdpLineValue& value) const {
        std::string text;
        // A line that lacks its closing line feed counts as a failure too, and the check for empty
        // text must come before `back()`.
        if (!factory.GetWriter()->TryWriteLine(value, &text) || text.empty() || text.back() != '\n') {
            return boost::none;
        }
        text.pop_back();
        return text;
    }

    std::shared_ptr<Sdp> Read(const std::string& text) const {
        std::shared_ptr<Sdp> sdp;
        return factory.GetReader()->TryRead(text, &sdp) ? sdp : nullptr;
    }

    boost::optional<std::string> Write(const Sdp& sdp) const {
        std::string text;
        if (!factory.GetStringReaderWriter()->TryToString(sdp, &text)) {
            return boost::none;
        }
        return text;
    }

    // Accepts any type whose `Print` takes a pointer to a string stream.
    template <typename T>
    static std::string Printed(const T& printable) {
        std::ostringstream stream;
        printable.Print(&stream);
        return stream.str();
    }

    // Must stay declared before `factory`: members are initialized in declaration order, and the
    // factory's constructor arguments are read from this one.
    SdpTestObjects objects;
    SdpObjectFactory factory;
};

}  // namespace test
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
