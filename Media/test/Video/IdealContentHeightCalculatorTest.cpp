// The on-screen height of video content for a viewport, a content size and an aspect-ratio mode.
#include "Media/Video/IdealContentHeightCalculator.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/Observable/Subscriber.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::video::Dimensions;

// The three subjects stand in for the viewport, content and mode inputs. A test pushes values into
// them and reads the resulting heights from heights_.
class IdealContentHeightCalculatorTest : public ::testing::Test {
protected:
    // The caller must hold the returned calculator while it pushes values. The subscription lives
    // in the fixture instead, so a second call replaces the previous one.
    std::unique_ptr<IdealContentHeightCalculator> Calculator() {
        auto calculator =
            std::make_unique<IdealContentHeightCalculator>(observableFactory_, viewport_, content_, mode_);
        subscription_ = calculator->GetIdealContentHeightObservable()->Subscribe(
            observable::Subscriber<uint64_t, std::exception>([this](uint64_t height) { heights_.push_back(height); }));
        return calculator;
    }

    // Members are initialized in declaration order: this factory feeds observableFactory_, which
    // in turn creates the subjects below, so they can't be reordered.
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_ =
        std::make_shared<const disposable::DisposableFactory>();
    const std::shared_ptr<observable::ObservableFactory> observableFactory_ =
        std::make_shared<observable::ObservableFactory>(
            std::make_shared<observable::ObservableUtilities>(disposableFactory_), disposableFactory_);
    const std::shared_ptr<observable::ISubject<Dimensions, std::exception>> viewport_ =
        observableFactory_->CreateSubject<Dimensions, std::exception>();
    const std::shared_ptr<observable::ISubject<Dimensions, std::exception>> content_ =
        observableFactory_->CreateSubject<Dimensions, std::exception>();
    const std::shared_ptr<observable::ISubject<AspectRatioMode, std::exception>> mode_ =
        observableFactory_->CreateSubject<AspectRatioMode, std::exception>();
    std::vector<uint64_t> heights_;
    // Declared after heights_, so it is destroyed first and the callback goes away before the
    // vector it writes to.
    std::unique_ptr<disposable::IDisposable> subscription_;
};

TEST_F(IdealContentHeightCalculatorTest, FillCoversTheViewportAndLetterboxFitsInside) {
    struct Case {
        Dimensions viewport;
        boost::optional<Dimensions> content;
        AspectRatioMode mode;
        uint64_t height;
    };
    // Scaling the content to the viewport width gives 1080 * 720 / 1280 = 607.5, cut to 607.
    // Letterbox takes the smaller of that and the viewport height, Fill the larger. With no
    // content size, Letterbox yields 562, which is 1000 * 9 / 16 rounded down.
    const std::vector<Case> cases{
        {{1920, 1080}, boost::none, AspectRatioMode::Fill, 1080},
        {{1080, 1920}, Dimensions{1280, 720}, AspectRatioMode::Fill, 1920},
        {{1080, 1920}, Dimensions{1280, 720}, AspectRatioMode::Letterbox, 607},
        {{1920, 1080}, Dimensions{640, 480}, AspectRatioMode::Fill, 1440},
        {{1920, 1080}, Dimensions{640, 480}, AspectRatioMode::Letterbox, 1080},
        {{1000, 1000}, boost::none, AspectRatioMode::Automatic, 1000},
        {{1000, 1000}, boost::none, AspectRatioMode::Letterbox, 562},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.viewport << " " << c.mode);
        heights_.clear();
        // A new calculator per case keeps the content size of an earlier case out of the cases
        // that have none.
        const auto calculator = Calculator();
        // Content and mode first: nothing is emitted before the viewport is known.
        if (c.content) {
            content_->OnNext(*c.content);
        }
        mode_->OnNext(c.mode);
        EXPECT_TRUE(heights_.empty());
        viewport_->OnNext(c.viewport);
        // Comparing whole vectors also proves that the viewport caused exactly one emission.
        EXPECT_EQ(heights_, std::vector<uint64_t>{c.height});
    }
}

TEST_F(IdealContentHeightCalculatorTest, EmitsOnlyChangesOfFiftyPixelsOrMore) {
    const auto calculator = Calculator();
    // Neither mode nor content is sent here, and the viewport alone is enough for a height.
    viewport_->OnNext({1920, 1080});
    viewport_->OnNext({1866, 1050});
    // The distance counts from the last emitted height, not the last computed one: 1050 is 30
    // below 1080 and is dropped, while 1030 is 50 below 1080 and passes, though only 20 below
    // 1050.
    viewport_->OnNext({1831, 1030});
    viewport_->OnNext({1831, 1030});
    EXPECT_EQ(heights_, (std::vector<uint64_t>{1080, 1030}));

    // A late subscriber gets the last height.
    std::vector<uint64_t> late;
    const auto subscription = calculator->GetIdealContentHeightObservable()->Subscribe(
        observable::Subscriber<uint64_t, std::exception>([&late](uint64_t height) { late.push_back(height); }));
    EXPECT_EQ(late, std::vector<uint64_t>{1030});
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
