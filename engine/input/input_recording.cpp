#include "engine/input/input_recording.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace tt {

namespace {
const char* KindName(RawInput::Kind k) {
  switch (k) {
    case RawInput::Kind::MouseMove: return "move";
    case RawInput::Kind::MouseButton: return "button";
    case RawInput::Kind::MouseWheel: return "wheel";
    case RawInput::Kind::Touch: return "touch";
    case RawInput::Kind::Key: return "key";
    case RawInput::Kind::CancelAll: return "cancel";
  }
  return "?";
}
const char* PhaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began: return "began";
    case TouchPhase::Moved: return "moved";
    case TouchPhase::Stationary: return "stationary";
    case TouchPhase::Ended: return "ended";
    case TouchPhase::Canceled: return "canceled";
  }
  return "?";
}
}  // namespace

void InputRecording::Start(InputSystem& input) {
  Stop();
  _input = &input;
  _startFrame = input.frame() + 1;
  _sub = input.onApplied.Subscribe([this](int64_t frame, const RawInput& e) {
    if (_events.size() < kMaxEvents) _events.push_back({frame - _startFrame, e});
  });
}

void InputRecording::Stop() {
  if (_input) _input->onApplied.Unsubscribe(_sub);
  _input = nullptr;
}

std::string InputRecording::ToJsonLine(const RecordedInput& r) {
  const RawInput& e = r.event;
  nlohmann::json j{{"f", r.frame}, {"k", KindName(e.kind)}};
  switch (e.kind) {
    case RawInput::Kind::MouseMove:
    case RawInput::Kind::MouseWheel: j["x"] = e.position.x; j["y"] = e.position.y; break;
    case RawInput::Kind::MouseButton:
      j["b"] = e.button; j["down"] = e.down; j["x"] = e.position.x; j["y"] = e.position.y;
      break;
    case RawInput::Kind::Touch:
      j["id"] = e.button; j["ph"] = PhaseName(e.phase); j["x"] = e.position.x; j["y"] = e.position.y;
      break;
    case RawInput::Kind::Key: j["key"] = static_cast<int32_t>(e.key); j["down"] = e.down; break;
    case RawInput::Kind::CancelAll: break;
  }
  return j.dump();
}

bool InputRecording::FromJsonLine(const std::string& line, RecordedInput& out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
  if (!j.contains("f") || !j["f"].is_number_integer() || j["f"].get<int64_t>() < 0) return fail("missing or bad frame");
  if (!j.contains("k") || !j["k"].is_string()) return fail("missing kind");
  out = {};
  out.frame = j["f"].get<int64_t>();
  std::string k = j["k"].get<std::string>();
  auto num = [&](const char* key, float& v) {
    if (!j.contains(key) || !j[key].is_number()) return false;
    v = j[key].get<float>();
    return true;
  };
  RawInput& e = out.event;
  bool ok = true;
  if (k == "move" || k == "wheel") {
    e.kind = k == "move" ? RawInput::Kind::MouseMove : RawInput::Kind::MouseWheel;
    ok = num("x", e.position.x) && num("y", e.position.y);
  } else if (k == "button") {
    e.kind = RawInput::Kind::MouseButton;
    ok = num("x", e.position.x) && num("y", e.position.y) && j.contains("b") && j["b"].is_number_integer() &&
         j.contains("down") && j["down"].is_boolean();
    if (ok) {
      e.button = j["b"].get<int>();
      e.down = j["down"].get<bool>();
      ok = e.button >= 0 && e.button < InputSystem::kMouseButtons;
    }
  } else if (k == "touch") {
    e.kind = RawInput::Kind::Touch;
    ok = num("x", e.position.x) && num("y", e.position.y) && j.contains("id") && j["id"].is_number_integer() &&
         j.contains("ph") && j["ph"].is_string();
    if (ok) {
      e.button = j["id"].get<int>();
      std::string ph = j["ph"].get<std::string>();
      if (ph == "began") e.phase = TouchPhase::Began;
      else if (ph == "moved") e.phase = TouchPhase::Moved;
      else if (ph == "stationary") e.phase = TouchPhase::Stationary;
      else if (ph == "ended") e.phase = TouchPhase::Ended;
      else if (ph == "canceled") e.phase = TouchPhase::Canceled;
      else ok = false;
    }
  } else if (k == "key") {
    e.kind = RawInput::Kind::Key;
    ok = j.contains("key") && j["key"].is_number_integer() && j.contains("down") && j["down"].is_boolean();
    if (ok) {
      e.key = static_cast<Key>(j["key"].get<int32_t>());
      e.down = j["down"].get<bool>();
    }
  } else if (k == "cancel") {
    e.kind = RawInput::Kind::CancelAll;
  } else {
    return fail("unknown kind \"" + k + "\"");
  }
  return ok ? true : fail("bad fields for \"" + k + "\"");
}

bool InputRecording::Save(const std::filesystem::path& path, std::string* error) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    if (error) *error = "cannot write " + path.string();
    return false;
  }
  for (const auto& r : _events) out << ToJsonLine(r) << '\n';
  out.flush();
  if (!out) {
    if (error) *error = "write failed for " + path.string();
    return false;
  }
  return true;
}

bool InputRecording::Load(const std::filesystem::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + path.string();
    return false;
  }
  std::vector<RecordedInput> loaded;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty()) continue;
    if (loaded.size() >= kMaxEvents) {
      if (error) *error = path.string() + ": more than " + std::to_string(kMaxEvents) + " events";
      return false;
    }
    RecordedInput r;
    std::string why;
    if (!FromJsonLine(line, r, &why)) {
      if (error) *error = path.string() + ":" + std::to_string(lineNo) + ": " + why;
      return false;
    }
    loaded.push_back(r);
  }
  _events = std::move(loaded);
  return true;
}

void InputRecording::Replay(InputSystem& input) const {
  for (const auto& r : _events) input.Queue(r.event, static_cast<int>(std::min<int64_t>(r.frame, INT32_MAX)));
}

}  // namespace tt
