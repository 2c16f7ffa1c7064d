/*
 * Records a played session and plays it back frame by frame. SessionRecorder collects input,
 * window events, screen sizes and frame times while the game runs, and Finish saves them under a
 * header with the seed, step, start time and options. For a replay, PrepareReplay first turns that
 * header back into Options, then RunReplay alternates SessionReplayer::BeforeFrame with App::Step.
 * Events are stored under a frame index counted from 0, which is frameCount before a step and
 * frameCount - 1 during it. Both sides run the game's calendar from SessionWallClock, so dates
 * depend on the recorded start and the frame times.
 */
#include "app/session_recording.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "app/engine_setup.h"
#include "app/options.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/render/screen.h"
#include "game/game_info.h"
#include "game/util/date_time_converter.h"

namespace tt {

namespace {
// Flags with a value, and flags alone, that change what the game does when it plays.
constexpr const char* kValueFlags[] = {"--ads-fill", "--ads-latency", "--ads-fail", "--lang", "--from-notification"};
// A flag added to either list must also be copied at the end of ApplyRecordedArgs; otherwise a
// replay would accept it and then drop it.
constexpr const char* kBareFlags[] = {"--offline", "--ads-skip"};

bool IsValueFlag(const std::string& a) {
  for (const char* f : kValueFlags)
    if (a == f) return true;
  return false;
}
bool IsBareFlag(const std::string& a) {
  for (const char* f : kBareFlags)
    if (a == f) return true;
  return false;
}

// Folds several SDL events into one kind, so a minimized window is recorded as Hidden. An empty
// result means the event is not recorded.
std::optional<RecordedWindowEvent::Kind> WindowKindOf(const SDL_Event& e) {
  using K = RecordedWindowEvent::Kind;
  // These two are event types of their own, not window events, so they are tested before the
  // filter on SDL_WINDOWEVENT.
  if (e.type == SDL_APP_WILLENTERBACKGROUND) return K::Background;
  if (e.type == SDL_APP_DIDENTERFOREGROUND) return K::Foreground;
  if (e.type != SDL_WINDOWEVENT) return std::nullopt;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST: return K::FocusLost;
    case SDL_WINDOWEVENT_FOCUS_GAINED: return K::FocusGained;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: return K::Hidden;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED: return K::Shown;
    default: return std::nullopt;  // sizes are read from the screen at the frame's end
  }
}

// The way back from WindowKindOf, with one SDL event standing for each kind: a recorded minimize
// comes back as HIDDEN.
SDL_Event SdlEventOf(RecordedWindowEvent::Kind kind) {
  using K = RecordedWindowEvent::Kind;
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  switch (kind) {
    case K::FocusLost: e.window.event = SDL_WINDOWEVENT_FOCUS_LOST; break;
    case K::FocusGained: e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED; break;
    case K::Hidden: e.window.event = SDL_WINDOWEVENT_HIDDEN; break;
    case K::Shown: e.window.event = SDL_WINDOWEVENT_SHOWN; break;
    case K::Background: e.type = SDL_APP_WILLENTERBACKGROUND; break;
    case K::Foreground: e.type = SDL_APP_DIDENTERFOREGROUND; break;
    // PollInput leaves Resized out before it calls this, since BeforeFrame handles sizes.
    case K::Resized: break;
  }
  return e;
}

int64_t UnixMicrosNow() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

int LocalOffsetMinutes(int64_t unixMicros) {
  const std::time_t t = std::time_t(unixMicros / 1'000'000);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_gmtoff counts seconds east of UTC at that very moment, summer time included: 3600 gives 60,
  // and -12600 gives -210.
  return int(local.tm_gmtoff / 60);
}

// Does nothing without a working display. A headless display is resized directly, a real one
// through its SDL window.
void ResizeScreen(App& app, int width, int height) {
  Display* display = Display::Find(app);
  if (!display || !display->ok()) return;
  if (display->headless()) display->ResizeHeadless(width, height);
  else if (SDL_Window* w = display->renderer()->window()) SDL_SetWindowSize(w, width, height);
}
}  // namespace

// Picks out what the header does not store in fields of its own. From "--headless --lang de --seed
// 5" it keeps "--lang de": the seed and the step travel in the header, and headless is up to
// whoever replays.
std::vector<std::string> PlayAffectingArgs(const std::vector<std::string>& args) {
  std::vector<std::string> kept;
  for (size_t i = 0; i < args.size(); ++i) {
    if (IsBareFlag(args[i])) kept.push_back(args[i]);
    else if (IsValueFlag(args[i]) && i + 1 < args.size()) {
      kept.push_back(args[i]);
      kept.push_back(args[++i]);
    }
  }
  return kept;
}

bool ApplyRecordedArgs(const std::vector<std::string>& args, Options& o, std::string& why) {
  // Only the flags a recording may carry: a file from elsewhere must not pick service addresses,
  // folders or files for this run.
  for (size_t i = 0; i < args.size(); ++i) {
    if (IsBareFlag(args[i])) continue;
    if (IsValueFlag(args[i]) && i + 1 < args.size()) {
      // The value is not looked at here. "--ads-fill 3" passes this loop and is refused by the
      // range check in ParseOptions below.
      ++i;
      continue;
    }
    why = "the recording carries an option this game does not replay: '" + args[i] + "'";
    return false;
  }
  ParseResult p = ParseOptions(args);
  if (!p.error.empty()) {
    why = "the recording's options are wrong: " + p.error;
    return false;
  }
  // Copied field by field so that the replay keeps its own folders, files and headless choice.
  // Unset values are copied too: a --lang on the replay's command line gives way to the
  // recording's, even an empty one. o stays untouched on each failure above.
  o.adsFill = p.options.adsFill;
  o.adsLatency = p.options.adsLatency;
  o.adsFail = p.options.adsFail;
  o.offline = p.options.offline;
  o.adsSkip = p.options.adsSkip;
  o.lang = p.options.lang;
  o.services.fromNotification = p.options.services.fromNotification;
  return true;
}

// ---- the clock

void SessionWallClock::Install(App& app, int64_t startUnixMicros) {
  _start = startUnixMicros;
  _now->store(startUnixMicros);
  // The callback owns a share of the value, so it stays valid even if this clock object is
  // destroyed first.
  std::shared_ptr<std::atomic<int64_t>> now = _now;
  (void)app;
  // Workers may read the calendar too: they see the value of the frame that is running.
  DateTime::SetWallClock([now] { return now->load(); });
}

// Built from the app's own time and not the system clock, so equal frame times give equal dates:
// 2.5 seconds in, it reads the start plus 2500000 microseconds.
void SessionWallClock::Update(App& app) { _now->store(_start + int64_t(app.time().realtimeSinceStartup * 1e6)); }

// Sets the time zone of the whole process to a fixed offset without summer time rules. The sign is
// split off first so that it is printed once: -210 becomes "REC+03:30", and 0 becomes "REC+00:00".
void PinTimeZone(int offsetMinutes) {
  // POSIX counts the offset westwards: UTC+1 is "REC-01:00".
  const int a = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  char tz[32];
  std::snprintf(tz, sizeof tz, "REC%c%02d:%02d", offsetMinutes > 0 ? '-' : '+', a / 60, a % 60);
  setenv("TZ", tz, 1);
  tzset();
}

// ---- recording

SessionRecorder::SessionRecorder(App& app, std::filesystem::path file, std::vector<std::string> playArgs)
    : _file(std::move(file)) {
  _header.build = GameTitle() + " " + GameVersion();
  // The config already holds the seed main took from the clock when no --seed was given, so such a
  // run can be replayed as well.
  _header.seed = app.config().seed;
  _header.fixedStep = app.config().fixedStep;
  _header.startUnixMicros = UnixMicrosNow();
  _header.tzOffsetMinutes = LocalOffsetMinutes(_header.startUnixMicros);
  _header.args = std::move(playArgs);
  _clock.Install(app, _header.startUnixMicros);
}

// Runs at the first PollInput and not in the constructor, because main adds the recorder before
// the engine's modules and there would be no input or display to find yet.
void SessionRecorder::Hook(App& app) {
  _hooked = true;
  if (InputSystem* input = app.GetModule<InputSystem>()) _rec.Start(*input);
  if (Display* display = Display::Find(app)) {
    // The listener is held by the display and may outlive the recorder. Once _alive is gone it
    // returns before it touches this.
    std::weak_ptr<bool> alive = _alive;
    display->AddEventListener([this, alive, &app](const SDL_Event& e) {
      if (!alive.lock()) return;
      if (auto kind = WindowKindOf(e)) _rec.AddWindowEvent({app.time().frameCount - 1, *kind, 0, 0});
    });
  }
}

void SessionRecorder::PollInput(App& app) {
  if (!_hooked) Hook(app);
  _clock.Update(app);
  // Stores one delta per frame, since BeforeFrame looks them up by frame number. On a fixed step
  // the header's value is enough.
  if (_header.fixedStep == 0) _rec.AddFrameDelta(app.time().realDeltaTime);
}

// Finds size changes by comparing with the previous frame. The first frame's size goes into the
// header; if the size differs at the end of the sixth frame, a Resized event is stored under index
// 5, and the replay asks for that size just before the same frame.
void SessionRecorder::EndFrame(App& app) {
  const int w = Screen::width(), h = Screen::height();
  if (app.time().frameCount == 1) {
    _header.screenWidth = w;
    _header.screenHeight = h;
  } else if (w != _screenW || h != _screenH) {
    _rec.AddWindowEvent({app.time().frameCount - 1, RecordedWindowEvent::Kind::Resized, w, h});
  }
  _screenW = w;
  _screenH = h;
}

bool SessionRecorder::Finish(App& app, std::string* error) {
  *_alive = false;
  _rec.Stop();
  _header.frames = app.time().frameCount;
  // Without a single frame EndFrame has not run, so the size is still missing from the header.
  if (_header.frames == 0) {
    _header.screenWidth = Screen::width();
    _header.screenHeight = Screen::height();
  }
  _rec.SetHeader(_header);
  return _rec.Save(_file, error);
}

// ---- replay

SessionReplayer::SessionReplayer(App& app, InputRecording recording, bool window)
    : _rec(std::move(recording)), _window(window) {
  // Needs a recording with a header; PrepareReplay refuses one without it before main gets here.
  _clock.Install(app, _rec.header()->startUnixMicros);
}

// Must run after the display is attached and before the first scene loads, so that the scene
// starts at the recorded size.
void SessionReplayer::Begin(App& app) {
  const RecordingHeader& h = header();
  if (Screen::width() != h.screenWidth || Screen::height() != h.screenHeight) ResizeScreen(app, h.screenWidth, h.screenHeight);
  if (Display* display = Display::Find(app); display && _window) {
    // The viewer may close the window; nothing else it does reaches the recorded session.
    display->pumpFilter = [](const SDL_Event& e) {
      return e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE);
    };
  }
}

// Hands over what the coming frame needs before App::Step starts it, and returns false once the
// recorded frames are used up.
bool SessionReplayer::BeforeFrame(App& app) {
  const int64_t frame = app.time().frameCount;  // the frame about to run
  if (frame >= header().frames) return false;
  InputSystem* input = app.GetModule<InputSystem>();
  const auto& events = _rec.events();
  // Relies on events sorted by frame. With <= an event of an earlier frame is still delivered and
  // cannot block those behind it.
  while (_nextInput < events.size() && events[_nextInput].frame <= frame) {
    if (input) input->Queue(events[_nextInput].event);
    ++_nextInput;
  }
  const auto& window = _rec.windowEvents();
  // The window events are walked twice with separate positions: sizes here, ahead of the frame,
  // and the other kinds in PollInput, during it. Each walk steps over what belongs to the other.
  while (_nextResize < window.size() && window[_nextResize].frame <= frame) {
    const auto& w = window[_nextResize++];
    if (w.kind == RecordedWindowEvent::Kind::Resized) ResizeScreen(app, w.width, w.height);
  }
  if (header().fixedStep == 0) app.SetNextRealDelta(_rec.frameDeltas()[size_t(frame)]);
  return true;
}

void SessionReplayer::PollInput(App& app) {
  // The clock moves first, so whatever reacts to the window events below reads this frame's time.
  _clock.Update(app);
  const int64_t frame = app.time().frameCount - 1;
  Display* display = Display::Find(app);
  const auto& window = _rec.windowEvents();
  while (_nextWindow < window.size() && window[_nextWindow].frame <= frame) {
    const auto& w = window[_nextWindow++];
    if (w.kind != RecordedWindowEvent::Kind::Resized && display) display->ApplyWindowEvent(app, SdlEventOf(w.kind));
  }
}


// ---- the executable's side

bool PrepareReplay(Options& o, InputRecording& rec) {
  // Runs before the App is built, because it changes the options the App's config is made from. On
  // false the reason has been printed and main exits with 2.
  std::string why;
  if (!rec.Load(o.replayFile, &why)) {
    std::fprintf(stderr, "taletap: cannot replay %s\n", why.c_str());
    return false;
  }
  if (!rec.header()) {
    std::fprintf(stderr, "taletap: cannot replay %s: it holds input events but no session header (not made by --record)\n",
                 o.replayFile.string().c_str());
    return false;
  }
  const RecordingHeader& h = *rec.header();
  if (!ApplyRecordedArgs(h.args, o, why)) {
    std::fprintf(stderr, "taletap: cannot replay %s: %s\n", o.replayFile.string().c_str(), why.c_str());
    return false;
  }
  const std::string build = GameTitle() + " " + GameVersion();
  if (h.build != build)
    std::fprintf(stderr, "taletap: %s was recorded by %s, this is %s; the session may go differently\n",
                 o.replayFile.string().c_str(), h.build.c_str(), build.c_str());
  o.seed = h.seed;
  o.seedGiven = true;
  // Set explicitly in both cases: left unset, a real-time recording replayed headless would fall
  // back to a fixed step.
  o.fixedStep = h.fixedStep > 0;
  if (h.fixedStep > 0) o.step = h.fixedStep;
  PinTimeZone(h.tzOffsetMinutes);

  // A replay starts a fresh game, as the recording did; it never plays over a player's save.
  std::error_code ec;
  if (o.dataDir.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "taletap-replay-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name from here on.
    if (!mkdtemp(pattern.data())) {
      std::fprintf(stderr, "taletap: cannot make a data folder for the replay in %s\n", pattern.c_str());
      return false;
    }
    o.dataDir = pattern;
    std::fprintf(stderr, "taletap: replaying into the data folder %s\n", pattern.c_str());
  } else if (std::filesystem::exists(o.dataDir / "GameData.gd", ec) || std::filesystem::exists(o.dataDir / "GameData.gd.bak", ec)) {
    std::fprintf(stderr, "taletap: cannot replay into %s: it holds a save, which the replay would overwrite\n",
                 o.dataDir.string().c_str());
    return false;
  }
  return true;
}

// Returns the app's exit code when every recorded frame ran, and 1 when it stopped short, for
// example when the viewer closed the window at frame 300 of 900.
int RunReplay(App& app, SessionReplayer& replayer, bool window) {
  using Clock = std::chrono::steady_clock;
  const RecordingHeader& h = replayer.header();
  replayer.Begin(app);
  app.scenes().LoadScene(0);
  // The quit test comes first, so nothing is queued for a frame that will not run.
  while (!app.quitRequested() && replayer.BeforeFrame(app)) {
    const auto start = Clock::now();
    app.Step();
    // In a window the session goes at the pace it was played; headless it runs flat out.
    if (window) std::this_thread::sleep_until(start + std::chrono::duration<double>(app.time().realDeltaTime));
  }
  const int64_t ran = app.time().frameCount;
  app.SendQuit();  // the save is written here, as at the recording's end
  FinishEngineModules(app);
  Log::Info("[Replay] " + std::to_string(ran) + " of " + std::to_string(h.frames) + " frames");
  if (ran != h.frames) {
    std::fprintf(stderr, "taletap: the replay stopped at frame %lld of %lld\n", static_cast<long long>(ran),
                 static_cast<long long>(h.frames));
    return 1;
  }
  return app.exitCode();
}

}  // namespace tt
