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
    for (int i = 0; i < 7; ++i) {
      app.Step();
      original.push_back(std::to_string(Input::GetKey(Key::Escape)) + std::to_string(Input::touchCount()) +
                         std::to_string(Input::GetMouseButtonDown(0)) + std::to_string(Input::mousePosition().x));
    }
    rec.Stop();
    input.InjectKey(Key::A, true);  // after Stop: not recorded
    app.Step();
    EXPECT_EQ(rec.events().size(), 6u);  // the mouse mirror of the touch is derived, not recorded
    ASSERT_TRUE(rec.Save(dir / "session.jsonl"));
  }
  App app(test::TestConfig("InputRecordingB"));
  auto& input = app.AddModule<InputSystem>();
  InputRecording rec;
  std::string err;
  ASSERT_TRUE(rec.Load(dir / "session.jsonl", &err)) << err;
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

}  // namespace
}  // namespace tt
