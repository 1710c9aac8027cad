/*
 * Provides the stream factories, session description parser, buffers and manual clock on which a
 * switching benchmark builds its inputs. A benchmark derives from the struct or holds one, asks it
 * for a description per SSRC and creates streams from that. The members are wired together by
 * their default initializers, which run in order of declaration, so each has to stay below the
 * ones it uses.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Protocol/Sdp/SdpLineFactory.h"
#include "Protocol/Sdp/SdpMediaBuilderFactory.h"
#include "Protocol/Sdp/SdpObjectFactory.h"
#include "Webrtc/StreamFactory.h"
#include "Webrtc/StreamIdGenerator.h"
#include "Webrtc/StreamSubscriptionFactory.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace tavrin {
namespace bench {

// A steady clock the benchmark moves by hand.
class SteppedClock final : public environment::ITimeProvider {
public:
    // Adds to the current time; a negative step would turn the steady clock back, which its
    // readers do not expect.
    void Advance(int64_t microseconds) { now_ += microseconds; }
    // Only the steady clock moves. This and the other wall-clock getters return fixed default
    // values, so code that measures by them sees no time pass.
    std::time_t GetTime() const override { return 0; }
    boost::posix_time::ptime GetPosixLocalTime() const override { return {}; }
    boost::posix_time::ptime GetPosixUniversalTime() const override { return {}; }
    SteadyClockTimePoint GetSteadyClockTimePoint() const override {
        return SteadyClockTimePoint(std::chrono::microseconds(now_.load()));
    }
    SystemClockTimePoint GetSystemClockTimePoint() const override { return {}; }

private:
    // Starts at 1000 seconds, well away from zero; one step of 40000 gives 1000040000
    // microseconds. It is atomic so that other threads may read the time while the benchmark
    // advances it.
    std::atomic<int64_t> now_{1000000000};
};

// The stream model the switching benchmarks build their inputs on, and H.264 descriptions for them.
struct SwitchingBenchStreams {
    explicit SwitchingBenchStreams(const std::string& loggerName)
        : logger(std::make_shared<logging::Logger>(loggerName, boost::none, false)) {}

    // One H.264 video section under the SSRC.
    std::shared_ptr<protocol::sdp::Sdp> Read(uint32_t ssrc) const {
        // The SSRC is the only part that varies, so descriptions for 100 and 101 differ in just
        // the a=ssrc line.
        const std::string text =
            "v=0\no=- 1 1 IN IP4 127.0.0.1\ns=-\nt=0 0\nm=video 9 UDP/TLS/RTP/SAVPF 96\n"
            "c=IN IP4 0.0.0.0\na=rtpmap:96 H264/90000\na=ssrc:" +
            std::to_string(ssrc) + " cname:bench\n";
        std::shared_ptr<protocol::sdp::Sdp> read;
        sdp.GetReader()->TryRead(text, &read);
        return read;
    }

    std::shared_ptr<disposable::DisposableFactory> disposables = std::make_shared<disposable::DisposableFactory>();
    std::shared_ptr<event::EventHandlerFactory> events = std::make_shared<event::EventHandlerFactory>(disposables);
    // Set by the constructor's initializer list, yet still initialized at this place in the order.
    // It has to stay above the subscription and stream factories, which copy the pointer when they
    // are built.
    std::shared_ptr<logging::Logger> logger;
    std::shared_ptr<webrtc::StreamIdGenerator> ids = std::make_shared<webrtc::StreamIdGenerator>(1);
    std::shared_ptr<webrtc::StreamSubscriptionFactory> subscriptions =
        std::make_shared<webrtc::StreamSubscriptionFactory>(ids, logger, events, disposables);
    // Shares its id generator with the subscription factory, so both draw ids from one source.
    std::shared_ptr<webrtc::StreamFactory> streams =
        std::make_shared<webrtc::StreamFactory>(ids, subscriptions, events, disposables, logger);
    std::shared_ptr<disposable::DisposableFactory> sdpDisposables = std::make_shared<disposable::DisposableFactory>();
    protocol::sdp::SdpObjectFactory sdp{std::make_shared<protocol::sdp::SdpBuilderFactory>(sdpDisposables),
                                        std::make_shared<protocol::sdp::SdpMediaBuilderFactory>(sdpDisposables),
                                        std::make_shared<protocol::sdp::SdpLineFactory>(), logger};
    std::shared_ptr<const memory::BufferFactory> buffers = std::make_shared<memory::BufferFactory>();
    // Keeps the concrete type so that a benchmark can call Advance on the same object it hands to
    // the code under test as its time provider.
    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
};

}  // namespace bench
}  // namespace tavrin
