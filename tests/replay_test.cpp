// Replay of recordings through the scripted platform: what a host sees when it steps a recording,
// and how the parser refuses malformed text.
#include "support/scripted_fixture.h"

#include <memory>
#include <string>

namespace {

using frameinput::testing::CallbackCall;
using frameinput::testing::Calls;
using frameinput::testing::CScriptedTest;
using frameinput::testing::RecordButtons;
using frameinput::testing::RecordKeys;

const char kHeader[] = "frameinput-recording 1\ncounter 10000000\n";

using ReplayPointer = std::unique_ptr<FiScriptedReplay, decltype(&FiScriptedReplayFree)>;

ReplayPointer Load(const std::string &text, FiScriptedReplayError *error = nullptr) {
    return ReplayPointer(FiScriptedReplayLoad(text.data(), text.size(), error),
                         &FiScriptedReplayFree);
}

class CReplayTest : public CScriptedTest {
protected:
    void SetUp() override {
        CScriptedTest::SetUp();
        ASSERT_EQ(system->CreateKeyboard(&keyboard), S_OK);
        ASSERT_EQ(system->CreateMouse(&mouse), S_OK);
        ASSERT_EQ(keyboard->Acquire(), S_OK);
        ASSERT_EQ(mouse->Acquire(), S_OK);
        keyboard->SetCallback(INPUT_EVENT_PRESSED, RecordKeys<INPUT_EVENT_PRESSED>);
        keyboard->SetCallback(INPUT_EVENT_RELEASED, RecordKeys<INPUT_EVENT_RELEASED>);
        keyboard->SetCallback(INPUT_EVENT_REPEAT, RecordKeys<INPUT_EVENT_REPEAT>);
        mouse->SetCallback(INPUT_EVENT_PRESSED, RecordButtons<INPUT_EVENT_PRESSED>);
        mouse->SetCallback(INPUT_EVENT_DOUBLECLICK, RecordButtons<INPUT_EVENT_DOUBLECLICK>);
    }

    void TearDown() override {
        keyboard->Release();
        mouse->Release();
        CScriptedTest::TearDown();
    }

    IKeyboard *keyboard = nullptr;
    IMouse *mouse = nullptr;
};

std::vector<uint8_t> Flags(std::initializer_list<int> buttons) {
    std::vector<uint8_t> flags(8, 0);
    for (int button : buttons) {
        flags[button] = 0x80;
    }
    return flags;
}

TEST_F(CReplayTest, StepsSetTheCounterStatesAndAnswersOfEachFrame) {
    const ReplayPointer replay = Load(std::string(kHeader) + "frame 1000000\n"
                                                             "keyboard read ok 1E 2A\n"
                                                             "mouse read ok 5 -3 120 80 00 00 00\n"
                                                             "frame 12000000\n"
                                                             "keyboard read ok 1E\n"
                                                             "mouse read 0x8007001E\n"
                                                             "mouse acquire 0x8007000C\n"
                                                             "end 2\n");
    ASSERT_NE(replay, nullptr);
    EXPECT_EQ(FiScriptedReplayFrameCount(replay.get()), 2u);
    const int64_t start = FiScriptedGetCounter();

    ASSERT_EQ(FiScriptedReplayStep(replay.get()), 1);
    EXPECT_EQ(FiScriptedGetCounter(), start + 1000000);
    EXPECT_EQ(keyboard->Update(nullptr), S_OK);
    int32_t deltas[3] = {};
    EXPECT_EQ(mouse->Update(deltas, nullptr), S_OK);
    EXPECT_EQ(deltas[0], 5);
    EXPECT_EQ(deltas[1], -3);
    EXPECT_EQ(deltas[2], 120);

    ASSERT_EQ(FiScriptedReplayStep(replay.get()), 1);
    EXPECT_EQ(FiScriptedReplayPosition(replay.get()), 2u);
    EXPECT_EQ(keyboard->Update(nullptr), S_OK);
    // The failed read makes the mouse acquire again, and the recording refuses that too.
    EXPECT_EQ(mouse->Update(nullptr, nullptr), INPUT_DIERR_NOTACQUIRED);
    EXPECT_EQ(FiScriptedReplayStep(replay.get()), 0);

    const std::vector<CallbackCall> expected = {
        {INPUT_EVENT_REPEAT, {}, {}},
        {INPUT_EVENT_RELEASED, {}, {}},
        {INPUT_EVENT_PRESSED, {0x1E, 0x2A}, {}},
        {INPUT_EVENT_PRESSED, Flags({0}), {5, -3, 120}},
        {INPUT_EVENT_DOUBLECLICK, Flags({}), {5, -3, 120}},
        // 1.2 s after the press, A repeats; the shift went up.
        {INPUT_EVENT_REPEAT, {0x1E}, {}},
        {INPUT_EVENT_RELEASED, {0x2A}, {}},
        {INPUT_EVENT_PRESSED, {}, {}},
    };
    EXPECT_EQ(Calls(), expected);
}

TEST_F(CReplayTest, RewindReplaysTheSameFrames) {
    const ReplayPointer replay =
        Load(std::string(kHeader) + "frame 5\nkeyboard read ok 10\nframe 5\nend 2\n");
    ASSERT_NE(replay, nullptr);
    while (FiScriptedReplayStep(replay.get())) {
    }
    FiScriptedReplayRewind(replay.get());
    EXPECT_EQ(FiScriptedReplayPosition(replay.get()), 0u);
    EXPECT_EQ(FiScriptedReplayStep(replay.get()), 1);
    EXPECT_EQ(keyboard->Update(nullptr), S_OK);
    EXPECT_EQ(Calls().back(), (CallbackCall{INPUT_EVENT_PRESSED, {0x10}, {}}));
}

// The recorded host acquired again in the first frame, where the replaying one is still acquired:
// the refusal it got there must not answer the library's own Acquire of the second frame.
TEST_F(CReplayTest, AnswersTheHostDidNotAskForEndWithTheirFrame) {
    const ReplayPointer replay = Load(std::string(kHeader) + "frame 10\n"
                                                             "keyboard acquire 0x8007000C\n"
                                                             "keyboard read ok\n"
                                                             "frame 10\n"
                                                             "keyboard read 0x8007001E\n"
                                                             "keyboard acquire ok\n"
                                                             "keyboard acquire 0x8007000C\n"
                                                             "end 2\n");
    ASSERT_NE(replay, nullptr);
    FiScriptedAnswerNext(FI_CALL_SETCOOPERATIVELEVEL, FI_DEVICE_KEYBOARD, INPUT_DIERR_ACQUIRED);
    ASSERT_EQ(FiScriptedReplayStep(replay.get()), 1);
    EXPECT_EQ(keyboard->Update(nullptr), S_OK);
    ASSERT_EQ(FiScriptedReplayStep(replay.get()), 1);
    EXPECT_EQ(keyboard->Update(nullptr), S_OK) << "the first frame's refusal answered";
    EXPECT_EQ(FiScriptedReplayStep(replay.get()), 0);
    // The second frame's unused refusal went with the step past the end.
    EXPECT_EQ(keyboard->Unacquire(), S_OK);
    EXPECT_EQ(keyboard->Acquire(), S_OK);
    // What the host queued itself outlives the frames.
    EXPECT_EQ(
        keyboard->SetCooperativeLevel(nullptr, INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_BACKGROUND),
        INPUT_DIERR_ACQUIRED);
}

TEST(ReplayFileTest, AMissingFileIsReportedAtLineZero) {
    FiScriptedReplayError error;
    EXPECT_EQ(FiScriptedReplayLoadFile("/nonexistent/recording.firec", &error), nullptr);
    EXPECT_EQ(error.line, 0u);
    EXPECT_NE(std::string(error.message).find("cannot open"), std::string::npos);
}

struct MalformedCase {
    const char *name;
    std::string text;
    size_t line;
    const char *message; // a part of the message that names the fault
};

void PrintTo(const MalformedCase &malformed, std::ostream *out) { *out << malformed.name; }

std::string Frames(const std::string &body) { return std::string(kHeader) + body; }

class CMalformedRecordingTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(CMalformedRecordingTest, IsRefusedAtItsLine) {
    const MalformedCase &malformed = GetParam();
    FiScriptedReplayError error;
    error.line = 12345;
    EXPECT_EQ(FiScriptedReplayLoad(malformed.text.data(), malformed.text.size(), &error), nullptr);
    EXPECT_EQ(error.line, malformed.line) << error.message;
    EXPECT_NE(std::string(error.message).find(malformed.message), std::string::npos)
        << error.message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CMalformedRecordingTest,
    ::testing::Values(
        MalformedCase{"Empty", "", 0, "empty"},
        MalformedCase{"NotARecording", "hello\n", 1, "not a frameinput recording"},
        MalformedCase{"WrongVersion", "frameinput-recording 2\n", 1, "unsupported version 2"},
        MalformedCase{"HugeVersion", "frameinput-recording 99999999999999999999\n", 1,
                      "out of range"},
        MalformedCase{"OtherCounterFrequency", "frameinput-recording 1\ncounter 1000\n", 2,
                      "differs"},
        MalformedCase{"NoCounterLine", "frameinput-recording 1\n", 1, "before its counter"},
        MalformedCase{"TruncatedFile", Frames("frame 10\nkeyboard read ok 1E\n"), 4,
                      "without its end line"},
        MalformedCase{"TruncatedMouseLine", Frames("frame 10\nmouse read ok 5 -3\nend 1\n"), 4,
                      "successful mouse read"},
        MalformedCase{"TruncatedFrameLine", Frames("frame\nend 1\n"), 3, "frame line"},
        MalformedCase{"KeyCodeAboveFF", Frames("frame 10\nkeyboard read ok 100\nend 1\n"), 4,
                      "wrong format"},
        MalformedCase{"KeyCodeOfOneDigit", Frames("frame 10\nkeyboard read ok 2A E\nend 1\n"), 4,
                      "key code 'E' has the wrong format"},
        MalformedCase{"KeyCodeOfThreeDigits", Frames("frame 10\nkeyboard read ok 01E\nend 1\n"), 4,
                      "key code '01E' has the wrong format"},
        MalformedCase{"KeyCodeWithAPrefix", Frames("frame 10\nkeyboard read ok 0x1E\nend 1\n"), 4,
                      "not a hexadecimal byte"},
        MalformedCase{"KeyCodeNotHex", Frames("frame 10\nkeyboard read ok 2G\nend 1\n"), 4,
                      "not a hexadecimal byte"},
        MalformedCase{"KeyCodeTwice", Frames("frame 10\nkeyboard read ok 1E 1E\nend 1\n"), 4,
                      "ascending"},
        MalformedCase{"ButtonByteAboveFF",
                      Frames("frame 10\nmouse read ok 0 0 0 80 100 00 00\nend 1\n"), 4,
                      "button byte '100' has the wrong format"},
        MalformedCase{"ButtonByteOfOneDigit",
                      Frames("frame 10\nmouse read ok 0 0 0 8 00 00 00\nend 1\n"), 4,
                      "button byte '8' has the wrong format"},
        MalformedCase{"MotionMinusZero",
                      Frames("frame 10\nmouse read ok 0 -0 0 00 00 00 00\nend 1\n"), 4,
                      "y motion '-0' has the wrong format"},
        MalformedCase{"MotionWithALeadingZero",
                      Frames("frame 10\nmouse read ok -05 0 0 00 00 00 00\nend 1\n"), 4,
                      "x motion '-05' has the wrong format"},
        MalformedCase{"MotionWithAPlus",
                      Frames("frame 10\nmouse read ok 0 0 +120 00 00 00 00\nend 1\n"), 4,
                      "wheel motion '+120' is not a number"},
        MalformedCase{"MotionOutOfRange",
                      Frames("frame 10\nmouse read ok 2147483648 0 0 00 00 00 00\nend 1\n"), 4,
                      "x motion out of range"},
        MalformedCase{"NegativeInterval", Frames("frame -5\nend 1\n"), 3, "negative"},
        MalformedCase{"IntervalMinusZero", Frames("frame -0\nend 1\n"), 3,
                      "frame interval '-0' has the wrong format"},
        MalformedCase{"IntervalWithALeadingZero", Frames("frame 010\nend 1\n"), 3, "wrong format"},
        MalformedCase{"IntervalWithAPlus", Frames("frame +10\nend 1\n"), 3, "not a number"},
        MalformedCase{"LoneMinus", Frames("frame -\nend 1\n"), 3, "not a number"},
        MalformedCase{"HugeInterval", Frames("frame 9223372036854775808\nend 1\n"), 3,
                      "out of range"},
        MalformedCase{"IntervalOverAnHour", Frames("frame 36000000001\nend 1\n"), 3,
                      "out of range"},
        MalformedCase{"NegativeFrameCount", Frames("frame 1\nend -1\n"), 4, "negative"},
        MalformedCase{"FrameCountMinusZero", Frames("end -0\n"), 3, "wrong format"},
        MalformedCase{"FrameCountWithALeadingZero", Frames("frame 1\nend 01\n"), 4, "wrong format"},
        MalformedCase{"VersionWithALeadingZero", "frameinput-recording 01\n", 1, "wrong format"},
        MalformedCase{"CounterWithALeadingZero", "frameinput-recording 1\ncounter 010000000\n", 2,
                      "wrong format"},
        MalformedCase{"WrongFrameCount", Frames("frame 1\nend 2\n"), 4, "counts 2 frames"},
        MalformedCase{"BinaryJunk", Frames(std::string("frame 1\n\x7f\x45LF\x01\x02", 12)), 4,
                      "unexpected byte 0x7F"},
        MalformedCase{"NulByte", Frames(std::string("frame 1\0\n", 9)), 3, "unexpected byte 0x00"},
        MalformedCase{"StateOfAFailedRead", Frames("frame 1\nkeyboard read 0x80000000 1E\n"), 4,
                      "failed read"},
        MalformedCase{"SecondReadInAFrame",
                      Frames("frame 1\nkeyboard read ok\nkeyboard read ok\nend 1\n"), 5,
                      "second keyboard read"},
        MalformedCase{"BadResult", Frames("frame 1\nmouse acquire 0x123456789\nend 1\n"), 4,
                      "a result is"},
        MalformedCase{"ResultWithACapitalX", Frames("frame 1\nmouse acquire 0X8007001E\nend 1\n"),
                      4, "a result is"},
        MalformedCase{"ResultWithoutDigits", Frames("frame 1\nmouse acquire 0x\nend 1\n"), 4,
                      "a result is"},
        MalformedCase{"ResultOkInCapitals", Frames("frame 1\nmouse acquire OK\nend 1\n"), 4,
                      "a result is"},
        MalformedCase{"DeviceLineBeforeFrames", Frames("mouse read ok 0 0 0 00 00 00 00\n"), 3,
                      "before the first frame"},
        MalformedCase{"UnknownLine", Frames("frame 1\njoystick read ok\nend 1\n"), 4,
                      "unknown line 'joystick'"},
        MalformedCase{"TextAfterTheEnd", Frames("end 0\nframe 1\n"), 4, "after the end"},
        MalformedCase{"LongLine", Frames("# " + std::string(5000, 'x') + "\n"), 3, "longer than"}),
    [](const ::testing::TestParamInfo<MalformedCase> &info) { return info.param.name; });

// What the format leaves open, read as its document says: hexadecimal in either case, results of
// fewer than eight digits, any run of spaces and tabs around fields, the extremes of each range.
struct WellFormedCase {
    const char *name;
    std::string frame; // the device lines of one frame
    std::vector<uint8_t> pressedKeys;
    std::vector<int32_t> deltas;
    std::vector<uint8_t> pressedButtons; // the flags of the mouse's pressed callback
};

void PrintTo(const WellFormedCase &wellFormed, std::ostream *out) { *out << wellFormed.name; }

class CWellFormedRecordingTest : public CReplayTest,
                                 public ::testing::WithParamInterface<WellFormedCase> {};

TEST_P(CWellFormedRecordingTest, ReplaysWhatItSays) {
    const WellFormedCase &wellFormed = GetParam();
    FiScriptedReplayError error;
    const ReplayPointer replay = Load(Frames("frame 0\n" + wellFormed.frame + "end 1\n"), &error);
    ASSERT_NE(replay, nullptr) << error.line << ": " << error.message;
    ASSERT_EQ(FiScriptedReplayStep(replay.get()), 1);
    ASSERT_EQ(keyboard->Update(nullptr), S_OK);
    int32_t deltas[3] = {};
    ASSERT_EQ(mouse->Update(deltas, nullptr), S_OK);
    std::vector<uint8_t> pressedKeys;
    std::vector<uint8_t> pressedButtons;
    for (const CallbackCall &call : Calls()) {
        if (call.kind == INPUT_EVENT_PRESSED) {
            (call.deltas.empty() ? pressedKeys : pressedButtons) = call.items;
        }
    }
    EXPECT_EQ(pressedKeys, wellFormed.pressedKeys);
    EXPECT_EQ(std::vector<int32_t>(deltas, deltas + 3), wellFormed.deltas);
    EXPECT_EQ(pressedButtons, wellFormed.pressedButtons);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CWellFormedRecordingTest,
    ::testing::Values(
        WellFormedCase{"HexadecimalInEitherCase",
                       "keyboard read 0x0000000a 1e 2A cf\nmouse read ok 0 0 0 8f 00 00 00\n",
                       {0x1E, 0x2A, 0xCF},
                       {0, 0, 0},
                       Flags({0})},
        WellFormedCase{"RunsOfSpacesAndTabs",
                       "\t keyboard  read\tok   1E \t\nmouse\tread ok 7 -7  0\t00 80 00 00  \n",
                       {0x1E},
                       {7, -7, 0},
                       Flags({1})},
        WellFormedCase{"EndsOfEveryRange",
                       "keyboard read 0x1 00 FF\n"
                       "mouse read ok -2147483648 2147483647 0 FF FF FF FF\n",
                       {0x00, 0xFF},
                       {INT32_MIN, INT32_MAX, 0},
                       Flags({0, 1, 2, 3})}),
    [](const ::testing::TestParamInfo<WellFormedCase> &info) { return info.param.name; });

TEST(ReplayParseTest, CommentsBlankLinesAndWindowsLineEndsAreAccepted) {
    const std::string text = "frameinput-recording 1\r\n# made by hand\r\ncounter 10000000\r\n"
                             "\r\n  frame 10\r\n\tkeyboard read ok 1e 2A\r\nend 1";
    FiScriptedReplayError error;
    const ReplayPointer replay = Load(text, &error);
    ASSERT_NE(replay, nullptr) << error.line << ": " << error.message;
    EXPECT_EQ(FiScriptedReplayFrameCount(replay.get()), 1u);
}

} // namespace
