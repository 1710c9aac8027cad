/*
 * Checks the rules for opening a camera, attaching it to a session and running that session. An
 * input is created from a camera first, then added to the session, which can start only while the
 * input's camera is connected. Presets, nested configuration and the directory of cameras are
 * covered separately. The directory is one object for the whole process, so its test restores the
 * default list after replacing it.
 */
#include "Platform/Capture/CaptureDevice.h"
#include "Platform/Capture/CaptureDeviceDirectory.h"
#include "Platform/Capture/CaptureDeviceInput.h"
#include "Platform/Capture/CaptureSession.h"
#include "Platform/Capture/PixelFormatType.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {
namespace {

std::shared_ptr<CaptureDevice> MakeCamera(const std::string& id = "cam") {
    return std::make_shared<CaptureDevice>(id, "Camera", CaptureDevicePosition::Front,
                                           std::vector<uint32_t>{PixelFormatType::k32BGRA});
}

TEST(CaptureSessionTest, InputOpensOnlyAConnectedCameraNotHeldElsewhere) {
    struct Case {
        bool connected;
        bool heldElsewhere;
        bool opens;
    };
    for (const auto& c :
         {Case{true, false, true}, Case{false, false, false}, Case{true, true, false}, Case{false, true, false}}) {
        auto camera = MakeCamera();
        camera->SetConnected(c.connected);
        camera->SetHeldElsewhere(c.heldElsewhere);
        std::string error;
        auto input = CaptureDeviceInput::Create(camera, &error);
        EXPECT_EQ(input != nullptr, c.opens) << c.connected << c.heldElsewhere;
        // The message is filled exactly when the input is refused, so callers can rely on either
        // sign.
        EXPECT_EQ(error.empty(), c.opens) << error;
    }
    std::string error;
    EXPECT_EQ(CaptureDeviceInput::Create(nullptr, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(CaptureSessionTest, HoldsOneInputAndOneOutputAndRunsOnlyWithAConnectedInput) {
    CaptureSession session;
    auto camera = MakeCamera();
    auto first = CaptureDeviceInput::Create(camera, nullptr);
    // A second input on the same camera opens as well, so the refusal below comes from the
    // session, whose single input place is taken.
    auto second = CaptureDeviceInput::Create(camera, nullptr);

    session.StartRunning();
    EXPECT_FALSE(session.IsRunning());  // no input yet

    ASSERT_TRUE(session.CanAddInput(first));
    session.AddInput(first);
    EXPECT_FALSE(session.CanAddInput(second));
    EXPECT_FALSE(session.CanAddInput(nullptr));
    session.RemoveInput(second);  // not attached: no effect
    ASSERT_EQ(session.GetInputs().size(), 1u);

    session.StartRunning();
    EXPECT_TRUE(session.IsRunning());
    session.StopRunning();
    // The connection is looked at when the session starts, not just when the input was opened: the
    // same input that ran a moment ago no longer starts.
    camera->SetConnected(false);
    session.StartRunning();
    EXPECT_FALSE(session.IsRunning());

    session.RemoveInput(first);
    EXPECT_TRUE(session.GetInputs().empty());
    // The place is free again. The camera is still disconnected here, so adding an input does not
    // depend on the connection; only starting does.
    EXPECT_TRUE(session.CanAddInput(second));
}

TEST(CaptureSessionTest, PresetsOutsideTheSupportedSetAreRefused) {
    CaptureSession session;
    EXPECT_EQ(session.GetSessionPreset(), CaptureSession::kPresetHigh);
    session.SetSupportedPresets({CaptureSession::kPresetHigh, CaptureSession::kPreset640x480});
    EXPECT_FALSE(session.CanSetSessionPreset(CaptureSession::kPreset1280x720));
    // Setting an unsupported preset is ignored and the previous one stays, so a caller has to ask
    // CanSetSessionPreset to learn of the refusal.
    session.SetSessionPreset(CaptureSession::kPreset1280x720);
    EXPECT_EQ(session.GetSessionPreset(), CaptureSession::kPresetHigh);
    session.SetSessionPreset(CaptureSession::kPreset640x480);
    EXPECT_EQ(session.GetSessionPreset(), CaptureSession::kPreset640x480);

    // Begin and commit nest by counting: the depth goes 1, 2, then 1 and 0 with the commits, and
    // stays at 0 for the extra one.
    session.BeginConfiguration();
    session.BeginConfiguration();
    session.CommitConfiguration();
    EXPECT_EQ(session.GetConfigurationDepth(), 1);
    session.CommitConfiguration();
    session.CommitConfiguration();  // unbalanced commit: no effect
    EXPECT_EQ(session.GetConfigurationDepth(), 0);
}

TEST(CaptureSessionTest, DirectoryListsTheBackCameraAsDefaultThenTheFrontCamera) {
    auto& directory = CaptureDeviceDirectory::Instance();
    // Starts from the default list, whatever an earlier test in this process left behind.
    directory.Reset();
    const auto devices = directory.GetDevices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0]->GetPosition(), CaptureDevicePosition::Back);
    EXPECT_EQ(devices[1]->GetPosition(), CaptureDevicePosition::Front);
    // Compares pointers: the default is the same object as the listed back camera, not an equal
    // copy.
    EXPECT_EQ(directory.GetDefaultDevice(), devices[0]);
    EXPECT_EQ(directory.GetDeviceWithUniqueId(devices[1]->GetUniqueId()), devices[1]);
    EXPECT_EQ(directory.GetDeviceWithUniqueId("missing"), nullptr);

    auto camera = MakeCamera();
    // The default is set apart from the list, so a directory can hold a camera and still have no
    // default.
    directory.Replace({camera}, nullptr);
    EXPECT_EQ(directory.GetDefaultDevice(), nullptr);
    EXPECT_EQ(directory.GetDevices().size(), 1u);
    directory.Reset();

    std::string error;
    ASSERT_TRUE(camera->LockForConfiguration(&error));
    // The lock is not recursive: even the holder is refused, with a message, until it unlocks.
    EXPECT_FALSE(camera->LockForConfiguration(&error));
    EXPECT_FALSE(error.empty());
    camera->UnlockForConfiguration();
    // The error pointer may be null.
    EXPECT_TRUE(camera->LockForConfiguration(nullptr));
    EXPECT_EQ(camera->GetDescription(), "<CaptureDevice: Camera [cam]>");
}

}  // namespace
}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
