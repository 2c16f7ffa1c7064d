/*
 * Checks that recorded input can be saved, loaded and replayed with the same effect, and that
 * damaged files are refused with a useful reason. A recording is filled either by Start, which
 * listens to an InputSystem while frames run, or by hand through SetHeader, AddFrameDelta and
 * AddWindowEvent. Save writes one JSON object per line, and Load or Parse reads it back. Replay
 * hands the events to another app's InputSystem, and that app must then be stepped for them to
 * show. Two kinds of file are covered: plain lists of events, and sessions that open with a header
 * line.
 */
#include "engine/input/input_recording.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/engine/core/test_app.h"

namespace tt {
namespace {

TEST(InputRecording, ReplayRepeatsTheSessionFrameForFrame) {
  auto dir = test::TempFolder("InputRecording");
  std::vector<std::string> original;
  {
    // This app lives in a block of its own so that it is gone before the second one is created.
    // Only the saved file and the strings in original carry over.
    App app(test::TestConfig("InputRecordingA"));
    auto& input = app.AddModule<InputSystem>();
    app.RunFrames(3);  // recording starts mid-session: frames count from its start
    InputRecording rec;
    rec.Start(input);
    input.InjectKey(Key::Escape, true);
    input.InjectTouch(0, TouchPhase::Began, {10.5f, 20}, 2);
    input.InjectTouch(0, TouchPhase::Moved, {30, 40}, 3);
    input.InjectMouseMove({1, 2}, 3);
    input.InjectTouch(0, TouchPhase::Ended, {30, 40}, 4);
    input.InjectKey(Key::Escape, false, 5);
    // An event with delay n shows in step n + 1, so the key release with delay 5 lands in step 6
    // and the seventh step records the state after it.
    for (int i = 0; i < 7; ++i) {
      app.Step();
      // One string sums up a frame: Escape held, touch count, left button edge, mouse x. In the
      // third frame the touch begins with Escape still held, which gives "111" followed by
      // 10.500000.
      original.push_back(std::to_string(Input::GetKey(Key::Escape)) + std::to_string(Input::touchCount()) +
                         std::to_string(Input::GetMouseButtonDown(0)) + std::to_string(Input::mousePosition().x));
    }
    rec.Stop();
    input.InjectKey(Key::A, true);  // after Stop: not recorded
    app.Step();
    // The six are two key events, three touch events and one mouse move. The press of A came after
    // Stop and must not be among them.
    EXPECT_EQ(rec.events().size(), 6u);  // the mouse mirror of the touch is derived, not recorded
    ASSERT_TRUE(rec.Save(dir / "session.jsonl"));
  }
  App app(test::TestConfig("InputRecordingB"));
  auto& input = app.AddModule<InputSystem>();
  InputRecording rec;
  std::string err;
  ASSERT_TRUE(rec.Load(dir / "session.jsonl", &err)) << err;
  // No warm-up frames are run here, although the original session had three before Start. The
  // replay lines up all the same because event frames are counted from the start of the recording.
  rec.Replay(input);
  std::vector<std::string> replayed;
  for (int i = 0; i < 7; ++i) {
    app.Step();
    replayed.push_back(std::to_string(Input::GetKey(Key::Escape)) + std::to_string(Input::touchCount()) +
                       std::to_string(Input::GetMouseButtonDown(0)) + std::to_string(Input::mousePosition().x));
  }
  EXPECT_EQ(replayed, original);
}

TEST(InputRecording, MalformedLinesAreRefusedWithTheirLine) {
  auto dir = test::TempFolder("InputRecordingBad");
  App app(test::TestConfig("InputRecordingBad"));
  struct Case { const char* text; const char* why; };
  for (auto [text, why] : std::vector<Case>{
           {"{\"f\":1,\"k\":\"key\",\"key\":27,\"down\":true}\n{\"f\":2,\"k\":\"warp\"}\n", ":2: unknown kind"},
           {"not json\n", ":1: not a JSON object"},
           {"{\"f\":-4,\"k\":\"cancel\"}\n", ":1: missing or bad frame"},
           {"{\"f\":1,\"k\":\"touch\",\"id\":0,\"ph\":\"sideways\",\"x\":1,\"y\":1}\n", ":1: bad fields"},
           {"{\"f\":1,\"k\":\"button\",\"b\":7,\"down\":true,\"x\":1,\"y\":1}\n", ":1: bad fields"},
       }) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // Load opens it. Opening it again for the next row replaces the old contents.
    std::ofstream(dir / "bad.jsonl") << text;
    InputRecording rec;
    std::string err;
    EXPECT_FALSE(rec.Load(dir / "bad.jsonl", &err));
    EXPECT_NE(err.find(why), std::string::npos) << err;
    EXPECT_TRUE(rec.events().empty());
  }
  InputRecording rec;
  std::string err;
  EXPECT_FALSE(rec.Load(dir / "missing.jsonl", &err));
}

TEST(InputRecording, SessionPartsSurviveTheFileExactly) {
  auto dir = test::TempFolder("InputRecordingSession");
  InputRecording rec;
  RecordingHeader h;
  h.build = "Tale Tap 9.9.9";
  // This is 2^64 - 1, which a double cannot hold exactly, so the seed must not pass through
  // floating point on its way to the file and back.
  h.seed = 18446744073709551615ull;  // the whole range of --seed
  // A step of 0 means that the frames have lengths of their own, so the three frames declared
  // below need exactly three AddFrameDelta calls. Otherwise Load would refuse the file.
  h.fixedStep = 0;
  h.screenWidth = 540;
  h.screenHeight = 960;
  h.startUnixMicros = 1798159632374834;
  h.tzOffsetMinutes = -330;
  h.args = {"--ads-fill", "0.5", "--offline"};
  h.frames = 3;
  rec.SetHeader(h);
  // Real frame lengths must come back to the last bit, or a replay's clock drifts.
  for (double dt : {0.1 + 0.2, 1.0 / 60, 0.333333333333333314829616256247}) rec.AddFrameDelta(dt);
  rec.AddWindowEvent({1, RecordedWindowEvent::Kind::FocusLost, 0, 0});
  rec.AddWindowEvent({2, RecordedWindowEvent::Kind::Resized, 960, 540});
  ASSERT_TRUE(rec.Save(dir / "s.jsonl"));
  InputRecording back;
  std::string err;
  ASSERT_TRUE(back.Load(dir / "s.jsonl", &err)) << err;
  ASSERT_TRUE(back.header());
  EXPECT_EQ(back.header()->seed, h.seed);
  EXPECT_EQ(back.header()->startUnixMicros, h.startUnixMicros);
  EXPECT_EQ(back.header()->tzOffsetMinutes, -330);
  EXPECT_EQ(back.header()->args, h.args);
  // The doubles are compared exactly. 0.1 + 0.2 is 0.30000000000000004, so writing too few digits
  // would fail here.
  EXPECT_EQ(back.frameDeltas(), rec.frameDeltas());
  // Asserted and not just expected, because element 1 is read below.
  ASSERT_EQ(back.windowEvents().size(), 2u);
  EXPECT_EQ(back.windowEvents()[1].kind, RecordedWindowEvent::Kind::Resized);
  EXPECT_EQ(back.windowEvents()[1].width, 960);
}

TEST(InputRecording, SessionFilesFromOutsideAreChecked) {
  // Two valid headers for two frames each: head has step 0 and needs one dt line per frame, while
  // fixed has step 0.02 and must have none.
  const std::string head =
      R"({"taletap_recording":1,"build":"b","seed":1,"step":0,"screen":[540,960],"start_us":0,"tz_min":0,"args":[],"frames":2})";
  const std::string fixed =
      R"({"taletap_recording":1,"build":"b","seed":1,"step":0.02,"screen":[540,960],"start_us":0,"tz_min":0,"args":[],"frames":2})";
  const std::string dts = "{\"f\":0,\"dt\":0.01}\n{\"f\":1,\"dt\":0.02}\n";
  struct Case { std::string text; const char* why; };
  // A null reason marks text that must be accepted. Frames count from 0, so with two frames the
  // last valid event frame is 1, and a cancel at frame 2 is past the end. Input events may stand
  // in a file without a header, but frame lengths and window events may not. The last row is one
  // byte over the line limit.
  for (const auto& [text, why] : std::vector<Case>{
           {head + "\n" + dts, nullptr},
           {fixed + "\n{\"f\":1,\"k\":\"window\",\"ev\":\"hidden\"}\n", nullptr},
           {"{\"f\":0,\"k\":\"cancel\"}\n" + head + "\n", "header must be the first line"},
           {dts, "outside a session"},
           {head + "\n{\"f\":0,\"dt\":0.01}\n", "one frame length per frame"},
           {head + "\n{\"f\":1,\"dt\":0.01}\n{\"f\":0,\"dt\":0.01}\n", "frame lengths out of order"},
           {head + "\n{\"f\":0,\"dt\":-1}\n{\"f\":1,\"dt\":0.01}\n", "bad frame length"},
           {fixed + "\n{\"f\":0,\"dt\":0.01}\n", "fixed step"},
           {fixed + "\n{\"f\":2,\"k\":\"cancel\"}\n", "past the session's end"},
           {fixed + "\n{\"f\":1,\"k\":\"window\",\"ev\":\"shaken\"}\n", "unknown window event"},
           {fixed + "\n{\"f\":1,\"k\":\"window\",\"ev\":\"resized\",\"w\":0,\"h\":5}\n", "bad screen size"},
           {"{\"f\":1,\"k\":\"window\",\"ev\":\"hidden\"}\n", "outside a session"},
           {R"({"taletap_recording":1,"build":"b","seed":-1,"step":0,"screen":[540,960],"start_us":0,"tz_min":0,"args":[],"frames":0})", "bad seed"},
           {R"({"taletap_recording":1,"build":"b","seed":1,"step":5,"screen":[540,960],"start_us":0,"tz_min":0,"args":[],"frames":0})", "bad step"},
           {R"({"taletap_recording":1,"build":"b","seed":1,"step":0,"screen":[0,960],"start_us":0,"tz_min":0,"args":[],"frames":0})", "bad screen"},
           {R"({"taletap_recording":1,"build":"b","seed":1,"step":0,"screen":[540,960],"start_us":0,"tz_min":0,"args":[],"frames":99999999999})", "bad frame count"},
           {R"({"taletap_recording":1,"build":"b","seed":1,"step":0,"screen":[540,960],"start_us":0,"tz_min":9999,"args":[],"frames":0})", "time zone"},
           {R"({"taletap_recording":1,"build":"b","seed":1,"step":0,"screen":[540,960],"start_us":0,"tz_min":0,"args":[3],"frames":0})", "bad args"},
           {"{\"f\":3,\"k\":\"cancel\"}\n{\"f\":2,\"k\":\"cancel\"}\n", "events out of frame order"},
           {"{\"f\":1,\"k\":\"touch\",\"id\":4000000000,\"ph\":\"began\",\"x\":1,\"y\":1}\n", "bad fields"},
           {"{\"f\":1,\"k\":\"move\",\"x\":1e300,\"y\":1}\n", "bad fields"},
           {"{\"f\":18446744073709551615,\"k\":\"cancel\"}\n", "bad frame"},
           {std::string(InputRecording::kMaxLineBytes + 1, ' ') + "\n", "line longer"},
       }) {
    InputRecording rec;
    std::string err;
    const bool ok = rec.Parse(text, &err);
    if (!why) {
      EXPECT_TRUE(ok) << err;
      continue;
    }
    EXPECT_FALSE(ok) << text;
    EXPECT_NE(err.find(why), std::string::npos) << err;
    // Refused text must leave nothing behind, even when the header itself was good and the error
    // came on a later line.
    EXPECT_FALSE(rec.header());
    EXPECT_TRUE(rec.frameDeltas().empty());
  }
}

}  // namespace
}  // namespace tt
