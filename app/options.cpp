/*
 * Turns the words of the command line into an Options value or a single error message, and holds
 * the help text. ParseOptions walks the words once from left to right, and a flag that needs a
 * value also consumes the word after it. The first mistake ends the walk, so the error names that
 * one and the options hold only what was read before it. Rules about flags that exclude each other
 * run after a walk without errors. Nothing is printed here, but two flags make the parser try a
 * folder on disk.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>

#include "engine/core/data_folder.h"
#include "engine/core/from_chars.h"

namespace tt {

namespace {
// True only when the whole text is one number: for "30x" the conversion stops at the x, p falls
// short of the end and the answer is false.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  auto [p, ec] = FromChars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size();
}
}  // namespace

// The limits and defaults in this text are typed by hand. "At most 100000000" repeats kMaxFrames
// and "default 30" repeats Options::screenshotEvery, so a change in options.h needs the same
// change here.
std::string UsageText() {
  return
      "Usage: taletap [options]\n"
      "\n"
      "  --headless              no window: dummy video and audio, fixed time step\n"
      "  --frames N              run N frames, then quit (at most 100000000)\n"
      "  --data-dir DIR          the folder for the save file, settings and logs\n"
      "                          (default $XDG_DATA_HOME/taletap or ~/.local/share/taletap)\n"
      "  --seed N                seed of the game's random source (default: from the clock)\n"
      "  --fixed-step [SECONDS]  every frame lasts SECONDS of game time, 0.001 to 1 (default 1/60)\n"
      "  --real-time             frames follow the wall clock (default in a window)\n"
      "  --screenshot-dir DIR    save the screen as PNG every K frames and at the last frame\n"
      "  --screenshot-every K    frames between screenshots (default 30)\n"
      "  --lang CODE             the language to show (default: the device language)\n"
      "  --gallery               the widget gallery instead of the game\n"
      "  --list-assets           print every asset key with its type and labels\n"
      "  --view KEY              play a skeleton asset, cycling its animations with the arrow keys\n"
      "  --autoplay N            a bot plays N levels through the screens, then prints a JSON line\n"
      "  --policy P              the bot's answers: right (default), wrong, random or ads\n"
      "  --mode M                what the bot plays: story (default), drag or premium levels\n"
      "  --spend                 after each win the bot shops, equips and takes the free spin\n"
      "  --ads-fill RATE         share of test ad loads that succeed, 0 to 1 (default 1)\n"
      "  --ads-latency SECONDS   time from an ad request to its answer (default 0.5)\n"
      "  --ads-fail CODE         failed ad loads and every ad show report this error code\n"
      "  --offline               the device reports no connection\n"
      "  --ads-skip              close rewarded ads as soon as they allow (no reward)\n"
      "  --remote-config FILE    read the remote settings template from FILE instead of the network\n"
      "  --service KEY=VALUE     a service address or key (analytics_url, remote_config_url, ...)\n"
      "  --from-notification ID  start as a tap on reminder notification ID would\n"
      "  --report-every N        the bot prints a line of pace and memory every N levels\n"
      "  --record FILE           write the session's input, frame times and seed to FILE at the end\n"
      "  --replay FILE           play a recorded session back (headless or in a window) into a fresh\n"
      "                          data folder (--data-dir, which must hold no save; default: a new one)\n"
      "  --version               print the version and exit\n"
      "  --help                  print this help and exit\n";
}

// Expects the words without the program's name. When the result carries an error its options are
// half filled and must not be used to start a run.
ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i onto the value so the loop does not read it as a flag. The word is taken whatever it
    // looks like, which lets "--ads-fail -5" through. The reference a was bound before the move,
    // so it still names the flag afterwards. On false the error is set and the branch must break.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        r.error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--version") o.version = true;
    else if (a == "--headless") o.headless = true;
    else if (a == "--gallery") o.gallery = true;
    else if (a == "--list-assets") o.listAssets = true;
    else if (a == "--real-time") o.fixedStep = false;
    else if (a == "--fixed-step") {
      // Three states: left unset, the step follows headless; --fixed-step stores true and
      // --real-time false, and the later of the two wins.
      o.fixedStep = true;
      // The value is optional here, and rfind at position 0 is a test for a prefix. "--fixed-step
      // --headless" keeps the default step and leaves --headless to the next round, while
      // "--fixed-step 0.02" sets 0.02 and skips that word.
      if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
        double s = 0;
        // from_chars reads "nan" and "inf" too; a step must be a real fraction of a second.
        if (!ParseNumber(args[i + 1], s) || !std::isfinite(s) || s < kMinFixedStep || s > kMaxFixedStep) {
          r.error = "--fixed-step needs seconds from 0.001 to 1, not '" + args[i + 1] + "'";
          break;
        }
        o.step = s;
        ++i;
      }
    } else if (a == "--frames") {
      if (!value(v)) break;
      int64_t n = 0;
      // Zero is allowed and differs from no flag at all: the optional then holds 0 and the frame
      // loop in main ends before its first step.
      if (!ParseNumber(v, n) || n < 0) { r.error = "--frames needs a whole number of frames, not '" + v + "'"; break; }
      if (n > kMaxFrames) { r.error = "--frames is at most " + std::to_string(kMaxFrames) + " (about 19 days at 60 frames a second)"; break; }
      o.frames = n;
    } else if (a == "--data-dir") {
      if (!value(v)) break;
      if (v.empty()) { r.error = "--data-dir needs a folder (an empty one would mean the home data folder)"; break; }
      o.dataDir = v;
    } else if (a == "--seed") {
      if (!value(v)) break;
      if (!ParseNumber(v, o.seed)) { r.error = "--seed needs a whole number, not '" + v + "'"; break; }
      // Seed 0 is a valid choice, so this flag, not the value, tells main to leave the clock out
      // of it.
      o.seedGiven = true;
    } else if (a == "--screenshot-dir") {
      if (!value(v)) break;
      // Found out now, not after a whole run that could not keep a single picture.
      std::string why;
      if (v.empty() || !FolderIsWritable(v, &why)) {
        r.error = "--screenshot-dir: cannot write pictures in '" + v + "'" + (why.empty() ? "" : ": " + why);
        break;
      }
      o.screenshotDir = v;
    } else if (a == "--screenshot-every") {
      if (!value(v)) break;
      if (!ParseNumber(v, o.screenshotEvery) || o.screenshotEvery <= 0) { r.error = "--screenshot-every needs a positive number"; break; }
    } else if (a == "--lang") {
      if (!value(o.lang)) break;
    } else if (a == "--view") {
      if (!value(o.viewKey)) break;
      // An empty key is how Options says "no viewer", so letting it through would start the game
      // instead.
      if (o.viewKey.empty()) { r.error = "--view needs an asset key (see --list-assets)"; break; }
    } else if (a == "--remote-config") {
      if (!value(o.services.remoteConfigFile)) break;
    } else if (a == "--service") {
      std::string kv;
      if (!value(kv)) break;
      auto eq = kv.find('=');
      // Splits at the first '=', so the value may contain more of them: "k=a=b" gives the key "k"
      // and the value "a=b". An empty value is accepted, an empty key is not.
      if (eq == std::string::npos || eq == 0) { r.error = "--service needs KEY=VALUE"; break; }
      o.services.settings.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
    } else if (a == "--from-notification") {
      std::string v;
      if (!value(v)) break;
      int id = 0;
      if (!ParseNumber(v, id) || id <= 0) { r.error = "--from-notification needs a notification id, not '" + v + "'"; break; }
      o.services.fromNotification = id;
    } else if (a == "--autoplay") {
      if (!value(v)) break;
      int n = 0;
      if (!ParseNumber(v, n) || n < 1 || n > kMaxAutoplayLevels) {
        r.error = "--autoplay needs a number of levels from 1 to " + std::to_string(kMaxAutoplayLevels) + ", not '" + v + "'";
        break;
      }
      o.autoplay = n;
    } else if (a == "--ads-fill") {
      if (!value(v)) break;
      double f = 0;
      // Written as "not inside the range" because NaN fails both comparisons and is refused this
      // way; "f < 0 || f > 1" would let it pass. The latency check below does the same.
      if (!ParseNumber(v, f) || !(f >= 0 && f <= 1)) { r.error = "--ads-fill needs a share from 0 to 1, not '" + v + "'"; break; }
      o.adsFill = f;
    } else if (a == "--ads-latency") {
      if (!value(v)) break;
      double s = 0;
      // The 60 in the message is typed by hand and has to follow kMaxAdsLatency.
      if (!ParseNumber(v, s) || !(s >= 0 && s <= kMaxAdsLatency)) { r.error = "--ads-latency needs seconds from 0 to 60, not '" + v + "'"; break; }
      o.adsLatency = s;
    } else if (a == "--ads-fail") {
      if (!value(v)) break;
      int code = 0;
      if (!ParseNumber(v, code)) { r.error = "--ads-fail needs a whole error code, not '" + v + "'"; break; }
      o.adsFail = code;
    } else if (a == "--offline") {
      o.offline = true;
    } else if (a == "--ads-skip") {
      o.adsSkip = true;
    } else if (a == "--policy") {
      if (!value(o.policy)) break;
      // main dereferences the result of ParseAutoplayPolicy without a test, so a word must be
      // refused here if that function does not know it. A new policy has to be added to this list
      // too, and the same goes for --mode.
      if (o.policy != "right" && o.policy != "wrong" && o.policy != "random" && o.policy != "ads") {
        r.error = "--policy is right, wrong, random or ads, not '" + o.policy + "'";
        break;
      }
    } else if (a == "--spend") {
      o.spend = true;
    } else if (a == "--mode") {
      if (!value(o.mode)) break;
      if (o.mode != "story" && o.mode != "drag" && o.mode != "premium") {
        r.error = "--mode is story, drag or premium, not '" + o.mode + "'";
        break;
      }
    } else if (a == "--report-every") {
      if (!value(v)) break;
      // The range starts at 1, which leaves 0, the default, to mean that the flag was not given.
      if (!ParseNumber(v, o.reportEvery) || o.reportEvery < 1 || o.reportEvery > kMaxAutoplayLevels) {
        r.error = "--report-every needs a number of levels from 1 to " + std::to_string(kMaxAutoplayLevels) + ", not '" + v + "'";
        break;
      }
    } else if (a == "--record" || a == "--replay") {
      if (!value(v)) break;
      // An empty path means "not recording" or "not replaying" everywhere else, so the flag would
      // be ignored without a word.
      if (v.empty()) { r.error = a + " needs a file"; break; }
      (a == "--record" ? o.recordFile : o.replayFile) = v;
    } else {
      r.error = "unknown option '" + a + "'";
      break;
    }
  }
  // Checked once all words are read, so the order of the flags makes no difference, and only
  // without an earlier error, which would be overwritten.
  if (r.error.empty() && (!o.recordFile.empty() || !o.replayFile.empty())) {
    const char* flag = o.replayFile.empty() ? "--record" : "--replay";
    // The first conflict found is the one reported. In the --replay rule o.fixedStep is tested for
    // being set, not for its value, so --real-time, which stores false, is refused just like
    // --fixed-step.
    if (!o.recordFile.empty() && !o.replayFile.empty()) r.error = "--record and --replay do not go together";
    else if (o.gallery || o.listAssets || !o.viewKey.empty()) r.error = std::string(flag) + " takes the game, not --gallery, --list-assets or --view";
    else if (!o.replayFile.empty() && (o.autoplay || o.seedGiven || o.fixedStep))
      r.error = "--replay takes its seed, time step and moves from the recording (no --autoplay, --seed, --fixed-step or --real-time)";
    if (r.error.empty() && !o.recordFile.empty()) {
      // Found out now, not after a whole session that could not be kept.
      std::filesystem::path folder = o.recordFile.parent_path();
      std::string why;
      // A bare file name such as "run.rec" has no parent path; the file will land in the current
      // folder, so that is the one to try.
      if (folder.empty()) folder = ".";
      if (!FolderIsWritable(folder, &why)) r.error = "--record: cannot write '" + o.recordFile.string() + "'" + (why.empty() ? "" : ": " + why);
    }
  }
  return r;
}

}  // namespace tt
