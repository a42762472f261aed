// The monitor's host against the scripted platform: what the bundled recording shows, that a
// recording replays into the very reports it was made from, and that the checked-in recording is
// what its generator makes.
#include <frameinput/frameinput.h>
#include <frameinput/keys.h>
#include <frameinput/scripted.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bundled_scenario.h"
#include "click_tracker.h"
#include "session.h"

namespace {

using frameinput::monitor::CMonitorSession;
using frameinput::monitor::DeviceFrame;
using frameinput::monitor::FrameReport;

std::string ReadFile(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

CMonitorSession::Settings SessionSettings() {
    static int window;
    CMonitorSession::Settings settings;
    settings.window = reinterpret_cast<HWND>(&window);
    return settings;
}

// Replays a recording through a fresh session, as frameinput-monitor --replay does.
std::vector<FrameReport> Replay(const std::string &text,
                                CMonitorSession::Settings settings = SessionSettings(),
                                frameinput::monitor::CRecordingWriter *writer = nullptr) {
    FiScriptedReset();
    FiScriptedReplayError error;
    std::unique_ptr<FiScriptedReplay, decltype(&FiScriptedReplayFree)> replay(
        FiScriptedReplayLoad(text.data(), text.size(), &error), &FiScriptedReplayFree);
    EXPECT_NE(replay, nullptr) << "line " << error.line << ": " << error.message;
    std::vector<FrameReport> reports;
    if (replay == nullptr) {
        return reports;
    }
    CMonitorSession session;
    std::string startError;
    EXPECT_TRUE(session.Start(CreateInputSystem, settings, startError)) << startError;
    session.RecordInto(writer);
    int64_t before = FiScriptedGetCounter();
    while (FiScriptedReplayStep(replay.get())) {
        reports.push_back(session.RunFrame(FiScriptedGetCounter() - before));
        before = FiScriptedGetCounter();
    }
    return reports;
}

std::vector<FrameReport> ReplayBundled(CMonitorSession::Settings settings = SessionSettings()) {
    return Replay(ReadFile(FRAMEINPUT_BUNDLED_RECORDING), settings);
}

void ExpectSameDevice(const DeviceFrame &recorded, const DeviceFrame &replayed, uint64_t frame,
                      const char *device) {
    SCOPED_TRACE(std::string(device) + " in frame " + std::to_string(frame));
    EXPECT_EQ(replayed.result, recorded.result);
    EXPECT_EQ(replayed.read, recorded.read);
    EXPECT_EQ(replayed.lists, recorded.lists);
    EXPECT_EQ(std::vector<int32_t>(replayed.motion, replayed.motion + 3),
              std::vector<int32_t>(recorded.motion, recorded.motion + 3));
    EXPECT_EQ(std::vector<uint8_t>(replayed.state, replayed.state + 256),
              std::vector<uint8_t>(recorded.state, recorded.state + 256));
    EXPECT_EQ(replayed.notice, recorded.notice);
}

TEST(MonitorRecordingTest, ARecordingReplaysIntoTheReportsItWasMadeFrom) {
    FiScriptedReset();
    std::vector<FrameReport> recorded;
    frameinput::monitor::CRecordingWriter writer;
    {
        CMonitorSession session;
        std::string error;
        ASSERT_TRUE(session.Start(CreateInputSystem, SessionSettings(), error)) << error;
        session.RecordInto(&writer);
        for (int frame = 1; frame <= frameinput::monitor::kBundledFrames; ++frame) {
            frameinput::monitor::ApplyBundledScenario(frame);
            FiScriptedAdvanceCounter(frameinput::monitor::kBundledFrameCounts);
            recorded.push_back(session.RunFrame(frameinput::monitor::kBundledFrameCounts));
        }
    }
    frameinput::monitor::CRecordingWriter rerecorded;
    const std::vector<FrameReport> replayed = Replay(writer.Text(), SessionSettings(), &rerecorded);
    ASSERT_EQ(replayed.size(), recorded.size());
    for (size_t index = 0; index < recorded.size(); ++index) {
        EXPECT_EQ(replayed[index].intervalCounts, recorded[index].intervalCounts);
        ExpectSameDevice(recorded[index].keyboard, replayed[index].keyboard, index + 1, "keyboard");
        ExpectSameDevice(recorded[index].mouse, replayed[index].mouse, index + 1, "mouse");
    }
    // What the platform answered in the replay is what it answered in the recorded run.
    EXPECT_EQ(rerecorded.Text(), writer.Text());
}

TEST(MonitorRecordingTest, TheBundledRecordingIsWhatItsGeneratorMakes) {
    EXPECT_EQ(ReadFile(FRAMEINPUT_BUNDLED_RECORDING),
              frameinput::monitor::GenerateBundledRecording())
        << "regenerate it: cmake --build <build> --target frameinput_regenerate_recording";
}

// The events that the bundled recording's scenario implies, frame by frame (20 frames a second).
class CBundledRecordingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_reports = ReplayBundled(); }
    static const FrameReport &Frame(int number) { return s_reports.at(number - 1); }
    static std::vector<uint8_t> Keys(int frame, frameinput::monitor::ListIndex list) {
        return Frame(frame).keyboard.lists[list];
    }
    static std::vector<uint8_t> Buttons(int frame, frameinput::monitor::ListIndex list) {
        return Frame(frame).mouse.lists[list];
    }
    static std::vector<FrameReport> s_reports;
};

std::vector<FrameReport> CBundledRecordingTest::s_reports;

using Codes = std::vector<uint8_t>;

TEST_F(CBundledRecordingTest, AShiftRepeatsFromItsSecondFrame) {
    EXPECT_EQ(Keys(4, frameinput::monitor::kPressed), Codes{INPUT_KEY_LSHIFT});
    EXPECT_EQ(Keys(4, frameinput::monitor::kRepeat), Codes{});
    EXPECT_EQ(Keys(5, frameinput::monitor::kRepeat), Codes{INPUT_KEY_LSHIFT});
    EXPECT_EQ(Keys(6, frameinput::monitor::kPressed), Codes{INPUT_KEY_H}); // H under the shift
    EXPECT_EQ(Keys(9, frameinput::monitor::kReleased), Codes{INPUT_KEY_LSHIFT});
}

TEST_F(CBundledRecordingTest, AHeldKeyRepeatsOnceItsHoldPassesOneSecond) {
    EXPECT_EQ(Keys(70, frameinput::monitor::kPressed), Codes{INPUT_KEY_SPACE});
    // Twenty frames of 0.05 s after the press: the 32-bit sum has passed 1.0 there, not before.
    EXPECT_EQ(Keys(89, frameinput::monitor::kRepeat), Codes{});
    EXPECT_EQ(Keys(89, frameinput::monitor::kHeld), Codes{INPUT_KEY_SPACE});
    EXPECT_EQ(Keys(90, frameinput::monitor::kRepeat), Codes{INPUT_KEY_SPACE});
    EXPECT_EQ(Keys(99, frameinput::monitor::kRepeat), Codes{INPUT_KEY_SPACE});
    EXPECT_EQ(Keys(100, frameinput::monitor::kReleased), Codes{INPUT_KEY_SPACE});
}

TEST_F(CBundledRecordingTest, TypingPressesAndReleasesEachKeyInOrder) {
    const struct {
        int pressed;
        int released;
        uint8_t code;
    } strokes[] = {{11, 13, INPUT_KEY_I}, {14, 15, INPUT_KEY_COMMA}, {18, 20, INPUT_KEY_T},
                   {21, 23, INPUT_KEY_H}, {24, 25, INPUT_KEY_E},     {27, 29, INPUT_KEY_R},
                   {30, 31, INPUT_KEY_E}};
    for (const auto &stroke : strokes) {
        EXPECT_EQ(Keys(stroke.pressed, frameinput::monitor::kPressed), Codes{stroke.code})
            << stroke.pressed;
        EXPECT_EQ(Keys(stroke.released, frameinput::monitor::kReleased), Codes{stroke.code})
            << stroke.released;
    }
}

TEST_F(CBundledRecordingTest, ASecondPressWithinThreeTenthsIsADoubleClickALaterOneIsNot) {
    EXPECT_EQ(Buttons(104, frameinput::monitor::kPressed), Codes{0});
    EXPECT_EQ(Buttons(104, frameinput::monitor::kDoubleClick), Codes{});
    EXPECT_EQ(Buttons(109, frameinput::monitor::kPressed),
              Codes{0}); // 0.15 s after the release at 106
    EXPECT_EQ(Buttons(109, frameinput::monitor::kDoubleClick), Codes{0});
    EXPECT_EQ(Buttons(124, frameinput::monitor::kPressed),
              Codes{1}); // 0.4 s after the release at 116
    EXPECT_EQ(Buttons(124, frameinput::monitor::kDoubleClick), Codes{});
}

TEST_F(CBundledRecordingTest, MotionAndWheelArriveInTheirFrames) {
    EXPECT_EQ(std::vector<int32_t>(Frame(2).mouse.motion, Frame(2).mouse.motion + 3),
              (std::vector<int32_t>{6, 2, 0}));
    EXPECT_EQ(Frame(40).mouse.motion[0], -15);
    EXPECT_EQ(Frame(102).mouse.motion[2], 120);
    EXPECT_EQ(Frame(103).mouse.motion[2], -120);
}

TEST_F(CBundledRecordingTest, LostInputIsReportedAndTheKeyboardAcquiredAgain) {
    EXPECT_EQ(Frame(132).keyboard.result, INPUT_DIERR_NOTACQUIRED);
    EXPECT_FALSE(Frame(132).keyboard.read);
    EXPECT_EQ(Frame(132).keyboard.notice, "input lost (0x8007000C), re-acquiring");
    EXPECT_FALSE(Frame(133).keyboard.read); // the monitor's own Acquire is refused too
    EXPECT_EQ(Frame(134).keyboard.notice, "acquired again");
    EXPECT_TRUE(Frame(134).keyboard.read);
    EXPECT_TRUE(Frame(133).mouse.read); // the mouse went on meanwhile
}

TEST(MonitorSensitivityTest, SensitivitiesApplyToTheRecordedRawMotionAtReplay) {
    CMonitorSession::Settings settings = SessionSettings();
    settings.sensitivity[0] = 0.5f;
    settings.sensitivity[2] = -1.0f;
    const std::vector<FrameReport> reports = ReplayBundled(settings);
    ASSERT_EQ(reports.size(), static_cast<size_t>(frameinput::monitor::kBundledFrames));
    EXPECT_EQ(reports[39].mouse.motion[0], -7); // -15 * 0.5, truncated toward zero
    EXPECT_EQ(reports[39].mouse.motion[1], -4);
    EXPECT_EQ(reports[101].mouse.motion[2], -120);
}

// A frame in which the mouse's button 0 is in the given lists.
FrameReport MouseFrame(double time, std::initializer_list<frameinput::monitor::ListIndex> lists) {
    FrameReport report;
    report.time = time;
    for (frameinput::monitor::ListIndex list : lists) {
        report.mouse.lists[list].push_back(0);
    }
    return report;
}

TEST(ClickTrackerTest, AFirstClicksWindowDrainsFromItsReleaseAndADoubleClickClosesIt) {
    using frameinput::monitor::kPressed;
    frameinput::monitor::CClickTracker tracker;
    tracker.Add(MouseFrame(1.0, {kPressed}));
    EXPECT_EQ(tracker.DoubleClickLeft(0), 0.0f) << "open before the release";
    tracker.Add(MouseFrame(1.1, {frameinput::monitor::kReleased}));
    EXPECT_EQ(tracker.DoubleClickLeft(0), 1.0f);
    tracker.Add(MouseFrame(1.25, {}));
    EXPECT_NEAR(tracker.DoubleClickLeft(0), 0.5f, 1e-5);
    tracker.Add(MouseFrame(1.3, {kPressed, frameinput::monitor::kDoubleClick}));
    EXPECT_EQ(tracker.DoubleClickLeft(0), 0.0f) << "still open after the double-click";
    double late = 0.0;
    EXPECT_FALSE(tracker.PressedLate(0, late)) << "a double-click counted as a late press";
}

TEST(ClickTrackerTest, APressAfterTheWindowIsLateByItsTimeSinceTheRelease) {
    using frameinput::monitor::kPressed;
    frameinput::monitor::CClickTracker tracker;
    tracker.Add(MouseFrame(1.0, {kPressed}));
    tracker.Add(MouseFrame(1.1, {frameinput::monitor::kReleased}));
    tracker.Add(MouseFrame(1.45, {}));
    EXPECT_EQ(tracker.DoubleClickLeft(0), 0.0f) << "open past 0.3 s";
    tracker.Add(MouseFrame(1.5, {kPressed}));
    double late = 0.0;
    ASSERT_TRUE(tracker.PressedLate(0, late));
    EXPECT_NEAR(late, 0.4, 1e-9);
}

TEST(ClickTrackerTest, ARepeatStartsOncePerPress) {
    using frameinput::monitor::kRepeat;
    frameinput::monitor::CClickTracker tracker;
    FrameReport pressed;
    pressed.keyboard.lists[frameinput::monitor::kPressed] = {INPUT_KEY_SPACE};
    FrameReport repeating;
    repeating.keyboard.lists[kRepeat] = {INPUT_KEY_SPACE};
    const FrameReport frames[] = {pressed, repeating, repeating, pressed, repeating};
    std::vector<bool> started;
    for (const FrameReport &frame : frames) {
        tracker.Add(frame);
        started.push_back(tracker.RepeatStarted(true, INPUT_KEY_SPACE));
    }
    EXPECT_EQ(started, (std::vector<bool>{false, true, false, false, true}));
    EXPECT_FALSE(tracker.RepeatStarted(false, INPUT_KEY_SPACE))
        << "the keyboard's repeat seen on the mouse";
}

struct RefusalCase {
    const char *name;
    FiScriptedCall call;
    FiScriptedDevice device;
    HRESULT result;
    const char *error;
};

void PrintTo(const RefusalCase &refusal, std::ostream *out) { *out << refusal.name; }

class CMonitorStartTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CMonitorStartTest, ARefusalEndsTheStartWithOneLineNamingIt) {
    FiScriptedReset();
    FiScriptedSetResult(GetParam().call, GetParam().device, GetParam().result);
    CMonitorSession session;
    std::string error;
    EXPECT_FALSE(session.Start(CreateInputSystem, SessionSettings(), error));
    EXPECT_EQ(error, GetParam().error);
    FiScriptedReset();
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, CMonitorStartTest,
    ::testing::Values(
        RefusalCase{"KeyboardAcquire", FI_CALL_ACQUIRE, FI_DEVICE_KEYBOARD,
                    INPUT_DIERR_OTHERAPPHASPRIO,
                    "the keyboard refused to be acquired (0x80070005 INPUT_DIERR_OTHERAPPHASPRIO)"},
        RefusalCase{"MouseAcquire", FI_CALL_ACQUIRE, FI_DEVICE_MOUSE, INPUT_DIERR_OTHERAPPHASPRIO,
                    "the mouse refused to be acquired (0x80070005 INPUT_DIERR_OTHERAPPHASPRIO)"},
        RefusalCase{
            "CooperativeLevel", FI_CALL_SETCOOPERATIVELEVEL, FI_DEVICE_KEYBOARD,
            INPUT_DIERR_INVALIDPARAM,
            "the keyboard refused its cooperative level (0x80070057 INPUT_DIERR_INVALIDPARAM)"},
        RefusalCase{"DirectInput", FI_CALL_DIRECTINPUT8CREATE, FI_DEVICE_NONE,
                    INPUT_DIERR_NOTINITIALIZED,
                    "cannot create the input system (0x80070015 INPUT_DIERR_NOTINITIALIZED)"},
        // A code the header does not name is given by its value alone.
        RefusalCase{"UnnamedResult", FI_CALL_ACQUIRE, FI_DEVICE_KEYBOARD,
                    static_cast<HRESULT>(0x80004005),
                    "the keyboard refused to be acquired (0x80004005)"}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return info.param.name; });

} // namespace
