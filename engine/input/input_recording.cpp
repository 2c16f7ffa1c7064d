/*
 * Captures input events as they are applied, stores them as one JSON object per line, and queues
 * them again for replay. Frames are counted from the start of the recording, so a replay can begin
 * at a different frame of the input module. A text may open with a header that makes it a session,
 * which can also carry frame lengths and window events. Start and Stop control capture, ToText and
 * Save write, and Load and Parse read. Reading checks each line and replaces the held data once
 * the whole text has passed.
 */
#include "engine/input/input_recording.h"

#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/data_folder.h"
#include "engine/core/file_bytes.h"

namespace tt {

namespace {
// These words are part of the file format. EventFromJson compares against the same literals, so a
// changed or added kind has to be edited in both places; PhaseName has the same tie.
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
// A frame number: a whole number from 0 that fits in 64 signed bits.
bool ReadFrame(const nlohmann::json& j, int64_t& frame) {
  auto it = j.find("f");
  if (it == j.end() || !it->is_number_integer()) return false;
  // The JSON library keeps large positive integers as unsigned. Without this test
  // 9223372036854775808 would turn negative when converted to int64_t.
  if (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(INT64_MAX)) return false;
  frame = it->get<int64_t>();
  return frame >= 0;
}

struct WindowName {
  RecordedWindowEvent::Kind kind;
  const char* name;
};
// Used in both directions: ToText looks up the name by kind and Parse the kind by name. A kind
// without a row would be written without its ev field, and Parse refuses such a line.
constexpr WindowName kWindowNames[] = {
    {RecordedWindowEvent::Kind::FocusLost, "focus_lost"}, {RecordedWindowEvent::Kind::FocusGained, "focus_gained"},
    {RecordedWindowEvent::Kind::Hidden, "hidden"},         {RecordedWindowEvent::Kind::Shown, "shown"},
    {RecordedWindowEvent::Kind::Background, "background"}, {RecordedWindowEvent::Kind::Foreground, "foreground"},
    {RecordedWindowEvent::Kind::Resized, "resized"},
};

constexpr const char* kHeaderKey = "taletap_recording";
}  // namespace

void InputRecording::Start(InputSystem& input) {
  // Ends an earlier capture first; otherwise its subscription would remain and events would be
  // stored twice.
  Stop();
  _input = &input;
  // The next frame to be polled becomes frame 0. If input.frame() is 41, the start is 42 and an
  // event applied in frame 45 is stored as 3.
  _startFrame = input.frame() + 1;
  // The callback captures this and Stop uses the raw _input pointer, so the recording must stay in
  // place and the input module must exist until Stop has run.
  _sub = input.onApplied.Subscribe([this](int64_t frame, const RawInput& e) {
    // Events past the limit are dropped without a message. Parse refuses a longer list, so a
    // capture stays within what can be read back.
    if (_events.size() < kMaxEvents) _events.push_back({frame - _startFrame, e});
  });
}

void InputRecording::Stop() {
  if (_input) _input->onApplied.Unsubscribe(_sub);
  _input = nullptr;
}

// Without an indent argument dump() puts the object on one line, and it escapes line breaks inside
// strings, which the line-based format depends on. A touch stores its finger id, held in button,
// under id.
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

namespace {
// An event line already parsed (a recording's lines are parsed once, to tell their kinds apart).
bool EventFromJson(const nlohmann::json& j, RecordedInput& out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (!j.is_object()) return fail("not a JSON object");
  if (!ReadFrame(j, out.frame)) return fail("missing or bad frame");
  // The contains test has to come before the lookup: operator[] on a const JSON object requires
  // the key to exist. The checks below follow the same order.
  if (!j.contains("k") || !j["k"].is_string()) return fail("missing kind");
  const int64_t frame = out.frame;
  // Resets the caller's object so that fields this kind does not set keep their defaults instead
  // of values from an earlier line. The frame just read is carried over.
  out = {};
  out.frame = frame;
  std::string k = j["k"].get<std::string>();
  auto num = [&](const char* key, float& v) {
    if (!j.contains(key) || !j[key].is_number()) return false;
    const double d = j[key].get<double>();
    // Anything a screen or a wheel can report; a file from outside may hold any number.
    if (!std::isfinite(d) || std::abs(d) > InputRecording::kMaxCoordinate) return false;
    v = static_cast<float>(d);
    return true;
  };
  auto integer = [&](const char* key, int64_t lo, int64_t hi, int64_t& v) {
    if (!j.contains(key) || !j[key].is_number_integer()) return false;
    if (j[key].is_number_unsigned() && j[key].get<uint64_t>() > uint64_t(INT64_MAX)) return false;
    v = j[key].get<int64_t>();
    return v >= lo && v <= hi;
  };
  RawInput& e = out.event;
  bool ok = true;
  if (k == "move" || k == "wheel") {
    e.kind = k == "move" ? RawInput::Kind::MouseMove : RawInput::Kind::MouseWheel;
    ok = num("x", e.position.x) && num("y", e.position.y);
  } else if (k == "button") {
    e.kind = RawInput::Kind::MouseButton;
    int64_t b = 0;
    // The range comes out as 0 to 2, the buttons the input module keeps state for.
    ok = num("x", e.position.x) && num("y", e.position.y) && integer("b", 0, InputSystem::kMouseButtons - 1, b) &&
         j.contains("down") && j["down"].is_boolean();
    if (ok) {
      e.button = static_cast<int>(b);
      e.down = j["down"].get<bool>();
    }
  } else if (k == "touch") {
    e.kind = RawInput::Kind::Touch;
    int64_t id = 0;
    // Ids start at 0 because InputSystem uses a negative _primaryFinger to mean that there is
    // none.
    ok = num("x", e.position.x) && num("y", e.position.y) && integer("id", 0, InputRecording::kMaxFingers - 1, id) &&
         j.contains("ph") && j["ph"].is_string();
    if (ok) {
      e.button = static_cast<int>(id);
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
    int64_t key = 0;
    // Accepts any 32-bit number, without checking that it names a known key.
    ok = integer("key", INT32_MIN, INT32_MAX, key) && j.contains("down") && j["down"].is_boolean();
    if (ok) {
      e.key = static_cast<Key>(static_cast<int32_t>(key));
      e.down = j["down"].get<bool>();
    }
  } else if (k == "cancel") {
    e.kind = RawInput::Kind::CancelAll;
  } else {
    return fail("unknown kind \"" + k + "\"");
  }
  return ok ? true : fail("bad fields for \"" + k + "\"");
}
}  // namespace

bool InputRecording::FromJsonLine(const std::string& line, RecordedInput& out, std::string* error) {
  // With exceptions turned off, malformed text comes back as a discarded value, which the next
  // line tests for.
  const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    if (error) *error = "not a JSON object";
    return false;
  }
  return EventFromJson(j, out, error);
}

// A running capture is not stopped: later events still arrive and keep counting from the same
// start frame.
void InputRecording::Clear() {
  _events.clear();
  _deltas.clear();
  _window.clear();
  _header.reset();
}

std::string InputRecording::ToText() const {
  std::string out;
  auto line = [&out](const std::string& text) {
    out += text;
    out += '\n';
  };
  if (_header) {
    const RecordingHeader& h = *_header;
    // The inner braces with two integers make a JSON array, while the outer pairs starting with a
    // string make an object. The limits and types that ParseHeader checks must match what is
    // written here.
    line(nlohmann::json{{kHeaderKey, h.version}, {"build", h.build},   {"seed", h.seed},
                        {"step", h.fixedStep},   {"screen", {h.screenWidth, h.screenHeight}},
                        {"start_us", h.startUnixMicros}, {"tz_min", h.tzOffsetMinutes},
                        {"args", h.args},        {"frames", h.frames}}
             .dump());
  }
  // The index is written although the lines are in order, because Parse compares it with the
  // number of lengths read so far.
  for (size_t f = 0; f < _deltas.size(); ++f) line(nlohmann::json{{"f", f}, {"dt", _deltas[f]}}.dump());
  for (const auto& w : _window) {
    nlohmann::json j{{"f", w.frame}, {"k", "window"}};
    for (const auto& n : kWindowNames)
      if (n.kind == w.kind) j["ev"] = n.name;
    if (w.kind == RecordedWindowEvent::Kind::Resized) {
      j["w"] = w.width;
      j["h"] = w.height;
    }
    line(j.dump());
  }
  for (const auto& r : _events) line(ToJsonLine(r));
  return out;
}

bool InputRecording::Save(const std::filesystem::path& path, std::string* error) const {
  // Through a temporary and a rename, so a crash mid-write never leaves half a recording.
  const std::string text = ToText();
  return WriteFileAtomically(path, text.data(), text.size(), error);
}

bool InputRecording::Load(const std::filesystem::path& path, std::string* error) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadWholeFile(path, kMaxFileBytes, bytes, why)) {
    if (error) *error = path.string() + ": " + why;
    return false;
  }
  if (!Parse(std::string(bytes.begin(), bytes.end()), &why)) {
    // The message from Parse starts with the line number, so a failure reads as path:12: reason.
    // The recording held before the call is left as it was.
    if (error) *error = path.string() + ":" + why;
    return false;
  }
  return true;
}

namespace {
// Each failed check uses the comma operator to set why and then return false. By then h may be
// partly filled; Parse works on a local header and discards it in that case.
bool ParseHeader(const nlohmann::json& j, RecordingHeader& h, std::string& why) {
  auto intIn = [&](const char* key, int64_t lo, int64_t hi, int64_t& v) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    if (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(INT64_MAX)) return false;
    v = it->get<int64_t>();
    return v >= lo && v <= hi;
  };
  int64_t version = 0;
  if (!intIn(kHeaderKey, 0, INT32_MAX, version)) return why = "bad recording version", false;
  if (version != RecordingHeader::kVersion)
    return why = "recording version " + std::to_string(version) + " is not the one this game reads (" +
                 std::to_string(RecordingHeader::kVersion) + ")",
           false;
  h.version = int(version);
  auto text = [&](const nlohmann::json& v, std::string& out) {
    if (!v.is_string() || v.get_ref<const std::string&>().size() > RecordingHeader::kMaxText) return false;
    out = v.get<std::string>();
    return true;
  };
  if (!j.contains("build") || !text(j["build"], h.build)) return why = "bad build", false;
  // The seed may use the full unsigned 64-bit range, so values above INT64_MAX pass here, unlike
  // in the other integer fields; negative ones do not.
  if (!j.contains("seed") || !j["seed"].is_number_integer() || (!j["seed"].is_number_unsigned() && j["seed"].get<int64_t>() < 0))
    return why = "bad seed", false;
  h.seed = j["seed"].get<uint64_t>();
  if (!j.contains("step") || !j["step"].is_number()) return why = "bad step", false;
  h.fixedStep = j["step"].get<double>();
  // A step of 0 marks a session on real time, for which Parse expects recorded frame lengths.
  // Otherwise the step must lie between 0.001 and 1.
  if (!std::isfinite(h.fixedStep) || !(h.fixedStep == 0 || (h.fixedStep >= 0.001 && h.fixedStep <= 1)))
    return why = "bad step", false;
  // A missing key becomes a null value, which then fails the array test.
  const auto& screen = j.contains("screen") ? j["screen"] : nlohmann::json();
  if (!screen.is_array() || screen.size() != 2 || !screen[0].is_number_integer() || !screen[1].is_number_integer())
    return why = "bad screen size", false;
  const int64_t sw = screen[0].get<int64_t>(), sh = screen[1].get<int64_t>();
  // A number above INT64_MAX has wrapped to a negative one by now, so the lower bound refuses it.
  if (sw < 1 || sh < 1 || sw > RecordingHeader::kMaxScreenSide || sh > RecordingHeader::kMaxScreenSide)
    return why = "bad screen size", false;
  h.screenWidth = int(sw);
  h.screenHeight = int(sh);
  // 0001-01-01 to 9999-12-31 around 1970, the calendar the game keeps.
  if (!intIn("start_us", -62135596800000000LL, 253402300799000000LL, h.startUnixMicros)) return why = "bad start time", false;
  int64_t tz = 0;
  if (!intIn("tz_min", -24 * 60, 24 * 60, tz)) return why = "bad time zone offset", false;
  h.tzOffsetMinutes = int(tz);
  if (!j.contains("args") || !j["args"].is_array() || j["args"].size() > RecordingHeader::kMaxArgs) return why = "bad args", false;
  h.args.clear();
  for (const auto& a : j["args"]) {
    std::string s;
    if (!text(a, s)) return why = "bad args", false;
    h.args.push_back(std::move(s));
  }
  if (!intIn("frames", 0, RecordingHeader::kMaxFrames, h.frames)) return why = "bad frame count", false;
  return true;
}
}  // namespace

bool InputRecording::Parse(std::string_view text, std::string* error) {
  int lineNo = 0;
  // Blank lines are counted too, so the number in a message matches the line in a text editor.
  auto fail = [&](const std::string& why) {
    if (error) *error = std::to_string(lineNo) + ": " + why;
    return false;
  };
  std::optional<RecordingHeader> header;
  std::vector<RecordedInput> events;
  std::vector<double> deltas;
  std::vector<RecordedWindowEvent> window;
  bool sawLine = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // The last line may lack a newline. Setting pos to end + 1 then moves it past the text and
    // ends the loop.
    if (end == std::string_view::npos) end = text.size();
    const std::string_view view = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (view.size() > kMaxLineBytes) return fail("line longer than " + std::to_string(kMaxLineBytes) + " bytes");
    if (view.empty()) continue;
    const std::string line(view);
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    // Blank lines do not count, so a header may follow them but not another object.
    const bool first = !sawLine;
    sawLine = true;
    if (j.contains(kHeaderKey)) {
      if (!first) return fail("the header must be the first line");
      RecordingHeader h;
      std::string why;
      if (!ParseHeader(j, h, why)) return fail(why);
      header = std::move(h);
      continue;
    }
    int64_t frame = 0;
    if (!ReadFrame(j, frame)) return fail("missing or bad frame");
    // Valid frames run from 0 to frames - 1: a session of 100 frames accepts 99 and refuses 100.
    if (header && frame >= header->frames) return fail("frame " + std::to_string(frame) + " is past the session's end");
    if (j.contains("dt")) {
      if (!header) return fail("a frame length outside a session");
      if (header->fixedStep != 0) return fail("a frame length in a session on a fixed step");
      // The index must equal the count so far: after frames 0, 1 and 2 the next length has to be
      // for 3, so gaps and duplicates fail.
      if (frame != int64_t(deltas.size())) return fail("frame lengths out of order");
      if (!j["dt"].is_number()) return fail("bad frame length");
      const double dt = j["dt"].get<double>();
      if (!std::isfinite(dt) || dt < 0 || dt > kMaxFrameSeconds) return fail("bad frame length");
      deltas.push_back(dt);
      continue;
    }
    if (j.contains("k") && j["k"] == "window") {
      if (!header) return fail("a window event outside a session");
      RecordedWindowEvent w;
      w.frame = frame;
      const auto ev = j.find("ev");
      bool known = false;
      for (const auto& n : kWindowNames)
        if (ev != j.end() && ev->is_string() && *ev == n.name) w.kind = n.kind, known = true;
      if (!known) return fail("unknown window event");
      if (w.kind == RecordedWindowEvent::Kind::Resized) {
        auto side = [&](const char* key, int& out) {
          if (!j.contains(key) || !j[key].is_number_integer()) return false;
          const int64_t v = j[key].get<int64_t>();
          if (v < 1 || v > RecordingHeader::kMaxScreenSide) return false;
          out = int(v);
          return true;
        };
        if (!side("w", w.width) || !side("h", w.height)) return fail("bad screen size");
      }
      // Equal frames are allowed, so several events in one frame keep their order from the file.
      // The input events below follow the same rule.
      if (!window.empty() && frame < window.back().frame) return fail("window events out of frame order");
      if (window.size() >= kMaxEvents) return fail("more than " + std::to_string(kMaxEvents) + " window events");
      window.push_back(w);
      continue;
    }
    if (events.size() >= kMaxEvents) return fail("more than " + std::to_string(kMaxEvents) + " events");
    RecordedInput r;
    std::string why;
    if (!EventFromJson(j, r, &why)) return fail(why);
    if (!events.empty() && r.frame < events.back().frame) return fail("events out of frame order");
    events.push_back(r);
  }
  // Together with the order check above, an equal count means that each frame from 0 to frames - 1
  // has its length.
  if (header && header->fixedStep == 0 && int64_t(deltas.size()) != header->frames)
    return fail("a session on real time needs one frame length per frame (" + std::to_string(deltas.size()) + " of " +
                std::to_string(header->frames) + ")");
  // Nothing was stored before this point, so a failed parse leaves the old contents whole. A text
  // without a header also clears the previous header, lengths and window events.
  _events = std::move(events);
  _deltas = std::move(deltas);
  _window = std::move(window);
  _header = std::move(header);
  return true;
}
// Queues the input events at once, each with its own delay: with input.frame() at 100, a stored
// frame 3 is applied in frame 104. Events of one frame keep their order. Frames beyond the int
// range are clamped because Queue takes an int. Frame lengths and window events are not replayed
// here.
void InputRecording::Replay(InputSystem& input) const {
  for (const auto& r : _events) input.Queue(r.event, static_cast<int>(std::min<int64_t>(r.frame, INT32_MAX)));
}

}  // namespace tt
