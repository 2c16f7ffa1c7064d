// Sections: helpers and curves; parsing a beat; the verbs; writing the animation.
#include "tools/levelgen/beats.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <sstream>

#include "tools/levelgen/level_error.h"

namespace tt {

namespace {

// Curves shared by the verbs: a jump leaves fast and hangs at the top, falls gather speed, pops
// overshoot their size before settling.
const nlohmann::json kLinear = nullptr;
// A curve sits on the key where a stretch begins and shapes the way to the next key. kLinear is
// null, which Finish writes as no curve at all.
const nlohmann::json kEaseOut = "easeOut";
const nlohmann::json kEaseIn = "easeIn";
const nlohmann::json kEaseInOut = "easeInOut";
const nlohmann::json kJumpUp = {0.2, 0.7, 0.4, 1.0};
const nlohmann::json kJumpDown = {0.6, 0.0, 0.8, 0.3};
const nlohmann::json kFall = {0.55, 0.0, 1.0, 0.45};
const nlohmann::json kPop = {0.3, 1.7, 0.6, 1.0};
const nlohmann::json kStepped = "stepped";

// Half the stage width in level units; Target adds the actor's own width to it to find a place out
// of sight.
constexpr double kStageHalfWidth = 540;

// Keeps three decimals: 0.48349 becomes 0.483, and -0.0004 rounds to -0, which compares equal to 0
// and is returned as plain 0.
double Round(double v) {
  double r = std::round(v * 1000.0) / 1000.0;
  return r == 0 ? 0 : r;  // no "-0" in the files
}

// Runs of blanks count as one separator, so no word is ever empty. A blank text gives an empty
// list, which Parse reports as an empty beat.
std::vector<std::string> Split(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

}  // namespace

// The rig's first bone is its root and stands for the actor's own bone; the others get the actor's
// id in front, so "head" of tom is "tom.head". The rig must have at least one named bone.
std::string Actor::BoneOf(const std::string& rigBone) const {
  return rigBone == rig->bones[0]["name"].get<std::string>() ? bone : id + "." + rigBone;
}

std::string Actor::SlotOf(const std::string& rigSlot) const { return id + "." + rigSlot; }

// Two copies of the starting state are kept: _state moves on with each expanded beat, while _start
// stays as it was for Finish to compare with the setup pose. Members are initialised in the order
// of their declaration, so _start has to be declared before _state, which takes the map by move.
AnimationBuilder::AnimationBuilder(const std::map<std::string, Actor>& actors,
                                   const std::map<std::string, std::pair<double, double>>& points, StateMap start,
                                   std::string file, std::string where)
    : _actors(actors), _points(points), _start(start), _state(std::move(start)), _file(std::move(file)),
      _where(std::move(where)) {}

// ---- parsing -------------------------------------------------------------------------------

double AnimationBuilder::Number(const std::string& text, const std::string& where) const {
  try {
    size_t used = 0;
    double v = std::stod(text, &used);
    // stod stops at the first character it can't use, so "12px" would pass as 12 without the
    // length check. Infinity and NaN are turned down as well, and its exceptions for unreadable or
    // too large numbers end in the same error below.
    if (used == text.size() && std::isfinite(v)) return v;
  } catch (const std::exception&) {
  }
  throw LevelGenError(_file, where, "'" + text + "' is not a number");
}

// Reads marks, then actor and verb, then options and arguments, and places the beat in time. By
// default a beat starts where the one before it ended: "tom wave" runs 0 to 1.2, "& ann nod" then
// runs 0 to 0.6 beside it, and a following "tom jump" starts at 1.2.
AnimationBuilder::Beat AnimationBuilder::Parse(const std::string& text, const std::string& where) {
  std::vector<std::string> w = Split(text);
  Beat b;
  bool parallel = false;
  std::optional<double> at;
  size_t i = 0;
  // The marks may come in either order and end at the first other word. A lone "@" is no mark and
  // is read as a name.
  for (; i < w.size(); ++i) {
    if (w[i] == "&") parallel = true;
    else if (w[i].size() > 1 && w[i][0] == '@') at = Number(w[i].substr(1), where);
    else break;
  }
  if (i >= w.size()) throw LevelGenError(_file, where, "an empty beat");
  // A pause belongs to nobody, so the actor stays empty; the cast check below and Expand both rely
  // on that.
  if (w[i] == "wait") {
    b.verb = "wait";
    ++i;
  } else if (w[i] == "move") {
    // "move ball to 200,-300": the prop comes after the verb, as one says it.
    if (i + 1 >= w.size()) throw LevelGenError(_file, where, "'move' needs what to move");
    b.verb = "move";
    b.actor = w[i + 1];
    i += 2;
  } else {
    b.actor = w[i];
    if (i + 1 >= w.size()) throw LevelGenError(_file, where, "'" + b.actor + "' needs a verb");
    b.verb = w[i + 1];
    i += 2;
  }
  const Verb* info = FindVerb(b.verb);
  if (!info) throw LevelGenError(_file, where, "unknown verb '" + b.verb + "'");
  // An unknown name is reported here, before the options are read, so a misspelt actor is not
  // hidden behind a later error.
  if (!b.actor.empty()) ActorOf(b.actor, where);
  for (; i < w.size(); ++i) {
    const std::string& t = w[i];
    // These words take the next word as their value, whatever it is, and a repeated one overwrites
    // the earlier value. Everything else is kept by position for the verb's handler.
    if (t == "for" || t == "arc" || t == "from" || t == "to" || t == "height") {
      if (i + 1 >= w.size()) throw LevelGenError(_file, where, "'" + t + "' needs a value");
      b.named[t] = w[++i];
    } else {
      b.args.push_back(t);
    }
  }
  // The length comes from the verb table, then from the argument of wait, then from "for", each
  // overriding the one before: "wait 2" lasts 2 s and "wait 2 for 3" lasts 3 s.
  b.duration = info->duration;
  if (b.verb == "wait" && !b.args.empty()) b.duration = Number(b.args[0], where);
  if (auto it = b.named.find("for"); it != b.named.end()) b.duration = Number(it->second, where);
  if (b.duration < 0) throw LevelGenError(_file, where, "a negative duration");
  // An explicit "@" time wins over "&", which by itself means the start of the beat before.
  b.start = at ? *at : parallel ? _lastStart : _cursor;
  if (b.start < 0) throw LevelGenError(_file, where, "a negative start time");
  _lastStart = b.start;
  // A parallel beat can push the cursor on but never back, so a short one beside a long one does
  // not pull the next beat forward. Without "&" the cursor goes to this beat's end even when "@"
  // set it earlier than before, which is why _end keeps the latest end separately.
  _cursor = parallel ? std::max(_cursor, b.start + b.duration) : b.start + b.duration;
  _end = std::max(_end, b.start + b.duration);
  return b;
}

// Parses and expands one beat at a time in list order, because handlers read the _state that
// earlier beats left. That order is by position and not by time: a beat with "@0" written after a
// walk still takes the walk's end as its starting place.
void AnimationBuilder::AddBeats(const nlohmann::json& beats) {
  if (beats.is_string()) {
    AddBeats(nlohmann::json::array({beats}));
    return;
  }
  if (!beats.is_array()) throw LevelGenError(_file, _where, "a list of beats is expected");
  for (size_t i = 0; i < beats.size(); ++i) {
    std::string where = _where + "[" + std::to_string(i) + "]";
    if (!beats[i].is_string()) throw LevelGenError(_file, where, "a beat is a string such as \"tom wave\"");
    Beat b = Parse(beats[i].get<std::string>(), where);
    Expand(b, where);
  }
}

// Gives each visible character or animal an idle from 0 for the whole duration; props and actors
// that _state has as hidden are passed over. The beats are built by hand and skip Parse, so the
// cursor does not move and only _end is raised.
void AnimationBuilder::AddDefaultIdle(double duration) {
  for (auto& [id, a] : _actors) {
    if (a.rig->kind != "character" && a.rig->kind != "animal") continue;
    if (_state[id].alpha <= 0) continue;
    Beat b{id, "idle", {}, {}, 0, duration};
    Expand(b, _where);
  }
  _end = std::max(_end, duration);
}

const Actor& AnimationBuilder::ActorOf(const std::string& id, const std::string& where) const {
  auto it = _actors.find(id);
  if (it == _actors.end()) throw LevelGenError(_file, where, "no cast member '" + id + "'");
  return it->second;
}

// Returns the bone name as the rig knows it, so the caller still has to pass it through BoneOf. An
// empty result lets a verb leave out a part the rig lacks.
std::optional<std::string> AnimationBuilder::OptRole(const Actor& a, const std::string& role) const {
  auto it = a.rig->roles.find(role);
  if (it == a.rig->roles.end()) return std::nullopt;
  return it->second;
}

// For parts a verb can't do without: a missing one is an error, and the name returned is already
// the actor's full bone name.
std::string AnimationBuilder::Role(const Actor& a, const std::string& role, const std::string& verb,
                                   const std::string& where) const {
  auto r = OptRole(a, role);
  if (!r) throw LevelGenError(_file, where, "rig '" + a.rig->name + "' of '" + a.id + "' has no " + role + " for '" + verb + "'");
  return a.BoneOf(*r);
}

// "200,-300" (x and y), "200" (x only), a point of the level, or another cast member's place.
std::pair<double, double> AnimationBuilder::Target(const Actor& a, const std::string& text, const std::string& where) const {
  // The result is an offset from the actor's own place, as ActorState and the translate keys use
  // it: for an actor at 100,-200 the text "200,-300" gives 100,-100. Names are tried first, so a
  // point called "left" hides the side of that name.
  const ActorState& s = _state.at(a.id);
  double wx, wy;
  if (auto p = _points.find(text); p != _points.end()) {
    wx = p->second.first;
    wy = p->second.second;
  } else if (auto o = _actors.find(text); o != _actors.end()) {
    // Another actor counts where the beats so far have left it, not where the level first put it.
    const ActorState& os = _state.at(o->first);
    wx = o->second.x + os.x;
    wy = o->second.y + os.y;
  } else if (auto comma = text.find(','); comma != std::string::npos) {
    wx = Number(text.substr(0, comma), where);
    wy = Number(text.substr(comma + 1), where);
  } else if (text == "left" || text == "right") {
    // A full width beyond the edge, so no part stays in view: an actor 200 wide at scale 0.5 goes
    // to 640 on either side. Its height stays as it is.
    double off = kStageHalfWidth + a.rig->width * a.scale;
    wx = text == "left" ? -off : off;
    wy = a.y + s.y;
  } else {
    wx = Number(text, where);
    wy = a.y + s.y;
  }
  return {wx - a.x, wy - a.y};
}

// ---- keys ----------------------------------------------------------------------------------

void AnimationBuilder::Rotate(const std::string& bone, double t, double v, nlohmann::json curve) {
  // Keys are only appended here, in the order beats are expanded; Finish sorts them by time. Keys
  // with the same time keep this order, which verbs use to make a value jump at one instant.
  _bones[bone]["rotate"].push_back({t, {v}, std::move(curve), std::nullopt});
}
void AnimationBuilder::Translate(const std::string& bone, double t, double x, double y, nlohmann::json curve) {
  _bones[bone]["translate"].push_back({t, {x, y}, std::move(curve), std::nullopt});
}
void AnimationBuilder::Scale(const std::string& bone, double t, double x, double y, nlohmann::json curve) {
  _bones[bone]["scale"].push_back({t, {x, y}, std::move(curve), std::nullopt});
}
// Transparency is keyed on every slot, scaled by the slot's own alpha: a slot drawn at 0.5 gets
// 0.5 for a full show and not 1. The slotAlpha names are used as they are, without SlotOf.
void AnimationBuilder::Alpha(const Actor& a, double t, double v, nlohmann::json curve) {
  for (auto& [slot, base] : a.slotAlpha) _slots[slot]["alpha"].push_back({t, {v * base}, curve, std::nullopt});
}
void AnimationBuilder::Attach(const Actor& a, const std::string& rigSlot, double t, const std::optional<std::string>& name) {
  auto& keys = _slots[a.SlotOf(rigSlot)]["attachment"];
  // Until its first switch the slot shows what it showed when the animation began.
  if (keys.empty() && t > 0) keys.push_back({0, {}, nullptr, _state[a.id].attachments[rigSlot]});
  keys.push_back({t, {}, nullptr, name});
  // The state is kept under the rig's own slot name, while the timeline above uses the full name.
  // A name of nullopt empties the slot.
  _state[a.id].attachments[rigSlot] = name;
}

void AnimationBuilder::SetFace(const Actor& a, const std::string& face, double t, const std::string& where) {
  auto it = a.rig->faces.find(face);
  if (it == a.rig->faces.end()) {
    if (where.empty()) return;  // a verb's own face change is skipped on rigs without that face
    throw LevelGenError(_file, where, "rig '" + a.rig->name + "' has no face '" + face + "'");
  }
  // Only the slots this face lists are switched; any other slot keeps what it shows.
  for (auto& [slot, att] : it->second) Attach(a, slot, t, att);
  _state[a.id].face = face;
}

// Every eye slot that has the blink attachment closes at once, so a blink is never a wink.
void AnimationBuilder::Blink(const Actor& a, double t) {
  if (a.rig->blink.empty()) return;
  for (auto it = a.rig->attachments.begin(); it != a.rig->attachments.end(); ++it) {
    if (!it.value().contains(a.rig->blink)) continue;
    // Taken as a copy before the first Attach, which overwrites the state; the second Attach needs
    // it to open the eye with what was there.
    auto now = _state[a.id].attachments[it.key()];
    // An empty slot has no eye to close, and one already closed would only be set to closed again.
    if (!now || *now == a.rig->blink) continue;
    Attach(a, it.key(), t, a.rig->blink);
    // The eye stays shut for 0.12 s whatever length the beat has.
    Attach(a, it.key(), t + 0.12, now);
  }
}

// Legs and arms swing in opposite pairs with a small bob of the body, steps of 0.3 s.
void AnimationBuilder::Walk(const Actor& a, double t0, double d, double toX) {
  // The walk starts from s.x, so a caller that wants another starting place sets it first. Only x
  // changes; the height is kept.
  ActorState& s = _state[a.id];
  Translate(a.bone, t0, s.x, s.y, nlohmann::json{0.3, 0.2, 0.7, 0.9});
  Translate(a.bone, t0 + d, toX, s.y);
  s.x = toX;
  auto legL = OptRole(a, "legL"), legR = OptRole(a, "legR"), armL = OptRole(a, "armL"), armR = OptRole(a, "armR");
  auto body = OptRole(a, "body");
  // A walk of 1.2 s makes 4 steps of 0.3 s; one of 0.4 s would round to 1, so it takes the minimum
  // of 2 steps of 0.2 s. The step length is fitted so the last step ends exactly with the walk.
  int steps = std::max(2, static_cast<int>(std::round(d / 0.3)));
  double step = d / steps;
  for (int i = 0; i <= steps; ++i) {
    double t = t0 + i * step;
    // The swing is 0 at both ends and alternates between, for 4 steps 0, 1, -1, 1, 0, so the limbs
    // start and finish at rest.
    double sw = (i == 0 || i == steps) ? 0 : (i % 2 ? 1 : -1);
    if (legL) Rotate(a.BoneOf(*legL), t, 22 * sw, kEaseInOut);
    if (legR) Rotate(a.BoneOf(*legR), t, -22 * sw, kEaseInOut);
    if (armL) Rotate(a.BoneOf(*armL), t, -18 * sw, kEaseInOut);
    if (armR) Rotate(a.BoneOf(*armR), t, -18 * sw, kEaseInOut);
    // The body is down at the start of each step and 9 up halfway through it. The last turn of the
    // loop has no step after it; the key below the loop puts the body back at 0.
    if (body && i < steps) {
      Translate(a.BoneOf(*body), t, 0, 0, kEaseOut);
      Translate(a.BoneOf(*body), t + step / 2, 0, 9, kEaseIn);
    }
  }
  if (body) Translate(a.BoneOf(*body), t0 + d, 0, 0);
}

// ---- verbs ---------------------------------------------------------------------------------

// One row per verb, in the order of the verb table in docs/level-format.md: its default length in
// seconds ("for D" overrides it) and the handler that keys it.
std::span<const AnimationBuilder::Verb> AnimationBuilder::VerbTable() {
  // Static, because the returned span and the pointers from FindVerb refer into it. Rows that
  // share a handler are told apart there by the beat's verb.
  static const Verb kVerbs[] = {
      {"walk_in", 1.2, &AnimationBuilder::VerbWalkIn},
      {"walk_out", 1.2, &AnimationBuilder::VerbWalkOut},
      {"walk_to", 1.0, &AnimationBuilder::VerbWalkTo},
      {"move", 0.8, &AnimationBuilder::VerbMove},
      {"jump", 0.7, &AnimationBuilder::VerbJumpOrCheer},
      {"cheer", 1.0, &AnimationBuilder::VerbJumpOrCheer},
      {"wave", 1.2, &AnimationBuilder::VerbWave},
      {"cry", 1.6, &AnimationBuilder::VerbCryOrLaugh},
      {"laugh", 1.2, &AnimationBuilder::VerbCryOrLaugh},
      {"fall", 0.8, &AnimationBuilder::VerbFall},
      {"get_up", 0.6, &AnimationBuilder::VerbGetUp},
      {"shake", 0.5, &AnimationBuilder::VerbShakeOrTremble},
      {"tremble", 0.8, &AnimationBuilder::VerbShakeOrTremble},
      {"nod", 0.6, &AnimationBuilder::VerbNod},
      {"shake_head", 0.7, &AnimationBuilder::VerbShakeHead},
      {"bounce", 0.5, &AnimationBuilder::VerbBounce},
      {"spin", 0.8, &AnimationBuilder::VerbSpin},
      {"hug", 1.6, &AnimationBuilder::VerbHug},
      {"idle", 2.0, &AnimationBuilder::VerbIdleOrFloat},
      {"float", 2.0, &AnimationBuilder::VerbIdleOrFloat},
      {"face", 0.0, &AnimationBuilder::VerbFace},
      {"blink", 0.2, &AnimationBuilder::VerbBlink},
      {"look", 0.0, &AnimationBuilder::VerbLook},
      {"show", 0.0, &AnimationBuilder::VerbShowOrHide},
      {"hide", 0.0, &AnimationBuilder::VerbShowOrHide},
      {"fade_in", 0.4, &AnimationBuilder::VerbFade},
      {"fade_out", 0.4, &AnimationBuilder::VerbFade},
      {"pop", 0.4, &AnimationBuilder::VerbPop},
      {"shrink", 0.3, &AnimationBuilder::VerbShrink},
      {"swap", 0.0, &AnimationBuilder::VerbSwap},
      {"wait", 0.5, nullptr},  // a pause: only its length
  };
  return kVerbs;
}

// Returns null for an unknown name, so that each caller can report it with its own place in the
// file.
const AnimationBuilder::Verb* AnimationBuilder::FindVerb(const std::string& name) {
  for (const Verb& verb : VerbTable())
    if (name == verb.name) return &verb;
  return nullptr;
}

std::vector<std::string> AnimationBuilder::Verbs() {
  std::vector<std::string> names;
  for (const Verb& verb : VerbTable()) names.push_back(verb.name);
  return names;
}

std::string AnimationBuilder::Beat::Arg(size_t i, const std::string& fallback) const {
  return i < args.size() ? args[i] : fallback;
}

// Handlers pass Arg as the fallback, so "tom walk_to 200" and "tom walk_to to 200" mean the same,
// and the named form wins when both are given.
std::string AnimationBuilder::Beat::Named(const std::string& key, const std::string& fallback) const {
  auto it = named.find(key);
  return it == named.end() ? fallback : it->second;
}

// Looks the verb up again instead of relying on Parse, since AddDefaultIdle hands in beats that
// never went through it.
void AnimationBuilder::Expand(const Beat& b, const std::string& where) {
  const Verb* verb = FindVerb(b.verb);
  if (!verb) throw LevelGenError(_file, where, "unknown verb '" + b.verb + "'");
  // Has to come before the actor lookup: wait has no handler and names no actor, so ActorOf would
  // throw.
  if (!verb->expand) return;
  const Actor& a = ActorOf(b.actor, where);
  (this->*verb->expand)(b, a, _state[a.id], where);
}

void AnimationBuilder::VerbWalkIn(const Beat& b, const Actor& a, ActorState& s, const std::string& where) {
  const double t0 = b.start, d = b.duration;
  std::string side = b.Named("from", b.Arg(0, "left"));
  if (side != "left" && side != "right") throw LevelGenError(_file, where, "walk_in comes from left or right");
  auto from = Target(a, side, where);
  // Puts the actor out of sight first, so Walk starts there and ends at offset 0, the actor's own
  // place in the level. Where it stood before does not matter.
  s.x = from.first;
  Walk(a, t0, d, 0);
}

void AnimationBuilder::VerbWalkOut(const Beat& b, const Actor& a, ActorState&, const std::string& where) {
  const double t0 = b.start, d = b.duration;
  std::string side = b.Named("to", b.Arg(0, "right"));
  if (side != "left" && side != "right") throw LevelGenError(_file, where, "walk_out goes to left or right");
  // The actor stays at its place beside the stage, and a later walk_to sets out from there.
  Walk(a, t0, d, Target(a, side, where).first);
}

void AnimationBuilder::VerbWalkTo(const Beat& b, const Actor& a, ActorState&, const std::string& where) {
  const double t0 = b.start, d = b.duration;
  std::string to = b.Named("to", b.Arg(0, ""));
  if (to.empty()) throw LevelGenError(_file, where, "walk_to needs a place");
  // Only x of the place is used: "200,-300" walks to 200 at the present height. Changing the
  // height takes a move.
  Walk(a, t0, d, Target(a, to, where).first);
}

void AnimationBuilder::VerbMove(const Beat& b, const Actor& a, ActorState& s, const std::string& where) {
  const double t0 = b.start, d = b.duration, t1 = b.start + b.duration;
  std::string to = b.Named("to", b.Arg(0, ""));
  if (to.empty()) throw LevelGenError(_file, where, "move needs 'to' and a place");
  auto [tx, ty] = Target(a, to, where);
  double arc = b.named.count("arc") ? Number(b.named.at("arc"), where) : 0;
  if (arc != 0) {
    // An arc: up to the top fast and slowing, then down gathering speed, like a throw.
    Translate(a.bone, t0, s.x, s.y, kLinear);
    // The top lies halfway across and arc above the higher end: from 0,0 to 200,50 with arc 100 it
    // is 100,150.
    Translate(a.bone, t0 + d / 2, (s.x + tx) / 2, std::max(s.y, ty) + arc, kLinear);
    Translate(a.bone, t1, tx, ty);
    // The three keys just appended are still the last three, since sorting waits until Finish. The
    // first gets the rising curve and the second the falling one; any key added in between would
    // shift these positions.
    auto& keys = _bones[a.bone]["translate"];
    keys[keys.size() - 3].curve = kJumpUp;
    keys[keys.size() - 2].curve = kJumpDown;
  } else {
    Translate(a.bone, t0, s.x, s.y, kEaseInOut);
    Translate(a.bone, t1, tx, ty);
  }
  // Later beats start from here, so the state must match the last key.
  s.x = tx;
  s.y = ty;
}

// Crouches, flies and lands within the beat's length, with the root bone's scale and translation
// timed together. Each width is multiplied by s.flip, or an actor looking left would turn round in
// mid-jump.
void AnimationBuilder::VerbJumpOrCheer(const Beat& b, const Actor& a, ActorState& s, const std::string& where) {
  const double t0 = b.start, d = b.duration, t1 = b.start + b.duration;
  const std::string& v = b.verb;
  double h = b.named.count("height") ? Number(b.named.at("height"), where) : (v == "cheer" ? 120 : 160);
  // Time on the ground at each end. For 0.7 s it is 0.12, so the flight runs from 0.12 to 0.58
  // with the top at 0.35; for 0.4 s it is 0.08. The share of 0.2 keeps the keys in order however
  // short the jump is.
  double up = std::min(0.12, d * 0.2);
  Scale(a.bone, t0, s.flip, 1, kEaseOut);
  Scale(a.bone, t0 + up, s.flip * 1.1, 0.88, kEaseOut);
  Scale(a.bone, t0 + up * 2, s.flip * 0.94, 1.08, kEaseInOut);
  Scale(a.bone, t1 - up, s.flip, 1, kEaseOut);
  Scale(a.bone, t1 - up / 2, s.flip * 1.08, 0.92, kEaseOut);
  Scale(a.bone, t1, s.flip, 1);
  double air = t1 - up - (t0 + up);
  // Two equal keys hold the actor on the ground while it crouches; with one alone it would rise
  // too early.
  Translate(a.bone, t0, s.x, s.y);
  Translate(a.bone, t0 + up, s.x, s.y, kJumpUp);
  Translate(a.bone, t0 + up + air / 2, s.x, s.y + h, kJumpDown);
  Translate(a.bone, t1 - up, s.x, s.y);
  auto armL = OptRole(a, "armL"), armR = OptRole(a, "armR");
  double raise = v == "cheer" ? 150 : 45;
  if (armL) {
    Rotate(a.BoneOf(*armL), t0, 0, kEaseOut);
    Rotate(a.BoneOf(*armL), t0 + up * 2, -raise, kEaseInOut);
    // Keeps the arms nearly up until the landing when cheering; in a plain jump they sink from
    // their highest point on.
    if (v == "cheer") Rotate(a.BoneOf(*armL), t1 - up, -raise + 15, kEaseInOut);
    Rotate(a.BoneOf(*armL), t1, 0);
  }
  if (armR) {
    Rotate(a.BoneOf(*armR), t0, 0, kEaseOut);
    Rotate(a.BoneOf(*armR), t0 + up * 2, raise, kEaseInOut);
    if (v == "cheer") Rotate(a.BoneOf(*armR), t1 - up, raise - 15, kEaseInOut);
    Rotate(a.BoneOf(*armR), t1, 0);
  }
  if (v == "cheer") SetFace(a, "happy", t0, "");
}

void AnimationBuilder::VerbWave(const Beat& b, const Actor& a, ActorState&, const std::string& where) {
  const double t0 = b.start, d = b.duration, t1 = b.start + b.duration;
  const std::string& v = b.verb;
  std::string side = b.Arg(0, "right");
  if (side != "left" && side != "right") throw LevelGenError(_file, where, "wave with the left or right arm");
  std::string arm = Role(a, side == "left" ? "armL" : "armR", v, where);
  double sign = side == "left" ? -1 : 1;
  // Time to raise the arm and again to lower it, at most a quarter of the beat each, so at least
  // half is left for waving.
  double lift = std::min(0.25, d / 4);
  Rotate(arm, t0, 0, kEaseOut);
  // With 1.2 s the lift is 0.25, and the 0.7 s between hold 3 swings: 125, 150, 125, 150 degrees.
  // The minimum of 1 also keeps the division below from being by zero.
  int swings = std::max(1, static_cast<int>((d - 2 * lift) / 0.2));
  for (int i = 0; i <= swings; ++i)
    Rotate(arm, t0 + lift + i * (d - 2 * lift) / swings, sign * (i % 2 ? 150 : 125), kEaseInOut);
  Rotate(arm, t1, 0);
}

void AnimationBuilder::VerbCryOrLaugh(const Beat& b, const Actor& a, ActorState&, const std::string& where) {
  const double t0 = b.start, d = b.duration, t1 = b.start + b.duration;
  const std::string& v = b.verb;
  // The face named like the verb is worn during the beat, and the one set at the end stays on
  // afterwards. Rigs without these faces still move.
  SetFace(a, v, t0, "");
  std::string head = Role(a, "head", v, where);
  auto body = OptRole(a, "body");
  double period = v == "cry" ? 0.16 : 0.12, amp = v == "cry" ? 4 : 6;
  // Whole swings only: crying for 1 s gives 6, and their spacing is stretched to fill the beat.
  int n = std::max(2, static_cast<int>(d / period));
  for (int i = 0; i <= n; ++i) {
    double t = t0 + i * d / n;
    double sw = (i == 0 || i == n) ? 0 : (i % 2 ? 1 : -1);
    Rotate(head, t, amp * sw, kEaseInOut);
    // The body moves on odd keys only, down when crying and up when laughing. With an odd n the
    // last key would be one of them, so it is held at 0 to end at rest.
    if (body) Translate(a.BoneOf(*body), t, 0, (i % 2 && i != n) ? (v == "cry" ? -5 : 10) : 0, kEaseInOut);
  }
  if (v == "cry") {
    auto armL = OptRole(a, "armL"), armR = OptRole(a, "armR");
    // Fists to the eyes while sobbing.
    if (armL) {
      Rotate(a.BoneOf(*armL), t0, 0, kEaseOut);
      Rotate(a.BoneOf(*armL), t0 + 0.2, 150, kLinear);
      Rotate(a.BoneOf(*armL), t1 - 0.2, 150, kEaseIn);
      Rotate(a.BoneOf(*armL), t1, 0);
    }
    if (armR) {
      Rotate(a.BoneOf(*armR), t0, 0, kEaseOut);
      Rotate(a.BoneOf(*armR), t0 + 0.2, -150, kLinear);
      Rotate(a.BoneOf(*armR), t1 - 0.2, -150, kEaseIn);
      Rotate(a.BoneOf(*armR), t1, 0);
    }
  }
  SetFace(a, v == "cry" ? "sad" : "happy", t1, "");
}

void AnimationBuilder::VerbFall(const Beat& b, const Actor& a, ActorState& s, const std::string&) {
  const double t0 = b.start, d = b.duration, t1 = b.start + b.duration;
  std::string side = b.Arg(0, "right");
  double to = side == "left" ? 90 : -90;
  SetFace(a, "surprised", t0, "");
  Rotate(a.bone, t0, s.rotation, kFall);
  // The body is down after 60% of the time, springs back to 90% of the angle and settles: to the
  // right that is -90, -81, -90 at 0.48, 0.6 and 0.8 s of the default length.
  Rotate(a.bone, t0 + d * 0.6, to, kEaseOut);
  Rotate(a.bone, t0 + d * 0.75, to * 0.9, kEaseIn);
  Rotate(a.bone, t1, to);
  SetFace(a, "dizzy", t0 + d * 0.6, "");
  // The actor stays down in later beats until something turns it; get_up starts from this angle.
  s.rotation = to;
}

void AnimationBuilder::VerbGetUp(const Beat& b, const Actor& a, ActorState& s, const std::string&) {
  const double t0 = b.start, t1 = b.start + b.duration;
  Rotate(a.bone, t0, s.rotation, kEaseInOut);
  Rotate(a.bone, t1, 0);
  s.rotation = 0;
  SetFace(a, "happy", t1, "");
}

void AnimationBuilder::VerbShakeOrTremble(const Beat& b, const Actor& a, ActorState& s, const std::string& where) {
  const double t0 = b.start, d = b.duration;
  const std::string& v = b.verb;
  double amp = v == "shake" ? 16 : 5, period = v == "shake" ? 0.07 : 0.04;
  // The first argument replaces the width of the shake, so "shake 30" moves 30 to each side.
  if (!b.args.empty()) amp = Number(b.args[0], where);
  int n = std::max(2, static_cast<int>(d / period));
  for (int i = 0; i <= n; ++i) {
    double sw = (i == 0 || i == n) ? 0 : (i % 2 ? 1 : -1);
    // Swings around the present place and is back on it at both ends, so s.x needs no change. A
    // shake of 0.5 s has 7 parts of about 0.07 s.
    Translate(a.bone, t0 + i * d / n, s.x + amp * sw, s.y);
  }
  if (v == "tremble") SetFace(a, "scared", t0, "");
}

void AnimationBuilder::VerbNod(const Beat& b, const Actor& a, ActorState&, const std::string& where) {
  const double t0 = b.start, d = b.duration;
  const std::string& v = b.verb;
  std::string head = Role(a, "head", v, where);
  // Two dips: 0, -12, 0, -12, 0.
  for (int i = 0; i <= 4; ++i) Translate(head, t0 + i * d / 4, 0, i % 2 ? -12 : 0, kEaseInOut);
}

void AnimationBuilder::VerbShakeHead(const Beat& b, const Actor& a, ActorState&, const std::string& where) {
  const double t0 = b.start, d = b.duration;
  const std::string& v = b.verb;
  std::string head = Role(a, "head", v, where);
  // Goes 0, 12, -12, 12, 0; without the test for the ends the head would finish turned to one
  // side.
  for (int i = 0; i <= 4; ++i) Rotate(head, t0 + i * d / 4, (i == 0 || i == 4) ? 0 : (i % 2 ? 12 : -12), kEaseInOut);
}

void AnimationBuilder::VerbBounce(const Beat& b, const Actor& a, ActorState& s, const std::string&) {
  const double t0 = b.start, d = b.duration, t1 = b.start + b.duration;
  Scale(a.bone, t0, s.flip, 1, kEaseOut);
  Scale(a.bone, t0 + d * 0.3, s.flip * 1.15, 0.85, kEaseInOut);
  Scale(a.bone, t0 + d * 0.65, s.flip * 0.92, 1.1, kEaseInOut);
  // Ends on the scale it began with, so the state is left alone.
  Scale(a.bone, t1, s.flip, 1);
}

void AnimationBuilder::VerbSpin(const Beat& b, const Actor& a, ActorState& s, const std::string&) {
  const double t0 = b.start, t1 = b.start + b.duration;
  Rotate(a.bone, t0, s.rotation, kEaseInOut);
  // Must be added before the key at the same time below, as the sort keeps their order: the full
  // turn ends first, then the angle drops back by 360.
  Rotate(a.bone, t1, s.rotation - 360);
  Rotate(a.bone, t1, s.rotation, kStepped);  // same look, back to a small angle for what follows
}

void AnimationBuilder::VerbHug(const Beat& b, const Actor& a, ActorState& s, const std::string& where) {
  const double t0 = b.start, d = b.duration, t1 = b.start + b.duration;
  const std::string& v = b.verb;
  // Both arms are looked up before anything is keyed, so a rig lacking one is reported.
  std::string armL = Role(a, "armL", v, where), armR = Role(a, "armR", v, where);
  SetFace(a, "love", t0, "");
  // Open wide, then wrap the arms in across the body and hold the squeeze.
  Rotate(armL, t0, 0, kEaseOut);
  Rotate(armL, t0 + d * 0.25, -80, kEaseInOut);
  Rotate(armL, t0 + d * 0.45, 55, kLinear);
  Rotate(armL, t0 + d * 0.85, 55, kEaseInOut);
  Rotate(armL, t1, 0);
  Rotate(armR, t0, 0, kEaseOut);
  Rotate(armR, t0 + d * 0.25, 80, kEaseInOut);
  Rotate(armR, t0 + d * 0.45, -55, kLinear);
  Rotate(armR, t0 + d * 0.85, -55, kEaseInOut);
  Rotate(armR, t1, 0);
  // The squeeze begins when the arms have closed and ends when they start to open, at 0.72 and
  // 1.36 s of the default 1.6.
  Scale(a.bone, t0 + d * 0.45, s.flip, 1, kEaseInOut);
  Scale(a.bone, t0 + d * 0.6, s.flip * 1.06, 0.96, kEaseInOut);
  Scale(a.bone, t0 + d * 0.85, s.flip, 1);
  SetFace(a, "happy", t1, "");
}

void AnimationBuilder::VerbIdleOrFloat(const Beat& b, const Actor& a, ActorState& s, const std::string&) {
  const double t0 = b.start, d = b.duration, t1 = b.start + b.duration;
  const std::string& v = b.verb;
  if (v == "float") {
    Translate(a.bone, t0, s.x, s.y, kEaseInOut);
    Translate(a.bone, t0 + d / 2, s.x, s.y + 14, kEaseInOut);
    Translate(a.bone, t1, s.x, s.y);
  } else {
    // Without a body bone the breathing goes on the root bone, which also carries the mirroring,
    // so its width has to start from s.flip. A separate body bone starts from 1.
    std::string body = OptRole(a, "body") ? a.BoneOf(*OptRole(a, "body")) : a.bone;
    double sx = body == a.bone ? s.flip : 1;
    Scale(body, t0, sx, 1, kEaseInOut);
    // All movements of the idle end on the value they began with, so nothing has to be written
    // back to the state.
    Scale(body, t0 + d / 2, sx * 1.015, 1.035, kEaseInOut);
    Scale(body, t1, sx, 1);
    if (auto head = OptRole(a, "head")) {
      Rotate(a.BoneOf(*head), t0, 0, kEaseInOut);
      Rotate(a.BoneOf(*head), t0 + d * 0.5, 2.5, kEaseInOut);
      Rotate(a.BoneOf(*head), t1, 0);
    }
    if (auto tail = OptRole(a, "tail")) {
      Rotate(a.BoneOf(*tail), t0, 0, kEaseInOut);
      Rotate(a.BoneOf(*tail), t0 + d * 0.25, 14, kEaseInOut);
      Rotate(a.BoneOf(*tail), t0 + d * 0.75, -10, kEaseInOut);
      Rotate(a.BoneOf(*tail), t1, 0);
    }
    Blink(a, t0 + d * 0.62);
  }
}

void AnimationBuilder::VerbFace(const Beat& b, const Actor& a, ActorState&, const std::string& where) {
  const double t0 = b.start;
  if (b.args.empty()) throw LevelGenError(_file, where, "face needs an emotion");
  SetFace(a, b.args[0], t0, where);
}

void AnimationBuilder::VerbBlink(const Beat& b, const Actor& a, ActorState&, const std::string&) {
  const double t0 = b.start;
  Blink(a, t0);
}

void AnimationBuilder::VerbLook(const Beat& b, const Actor& a, ActorState& s, const std::string& where) {
  const double t0 = b.start;
  std::string side = b.Arg(0, "");
  if (side != "left" && side != "right") throw LevelGenError(_file, where, "look left or right");
  // Rigs are drawn facing the viewer or right; looking left mirrors them.
  double flip = side == "left" ? -1 : 1;
  // The first key ends whatever ran before at the old direction, the second turns the actor at the
  // same instant. With the second alone, an earlier scale key could blend slowly through the turn.
  Scale(a.bone, t0, s.flip, 1, kStepped);
  Scale(a.bone, t0, flip, 1, kStepped);
  s.flip = flip;
}

void AnimationBuilder::VerbShowOrHide(const Beat& b, const Actor& a, ActorState& s, const std::string&) {
  const double t0 = b.start;
  const std::string& v = b.verb;
  // Keys the old value and then the new one at the same time, for a clean switch. The old one is
  // also what Finish holds from 0 if this is the slot's first key; without it an actor hidden at 2
  // s would be gone from the start.
  Alpha(a, t0, s.alpha, kStepped);
  Alpha(a, t0, v == "show" ? 1 : 0, kStepped);
  s.alpha = v == "show" ? 1 : 0;
}

void AnimationBuilder::VerbFade(const Beat& b, const Actor& a, ActorState& s, const std::string&) {
  const double t0 = b.start, t1 = b.start + b.duration;
  const std::string& v = b.verb;
  // Starts from the present value, so fading in an actor that is already shown changes nothing.
  Alpha(a, t0, s.alpha, kEaseInOut);
  Alpha(a, t1, v == "fade_in" ? 1 : 0);
  s.alpha = v == "fade_in" ? 1 : 0;
}

void AnimationBuilder::VerbPop(const Beat& b, const Actor& a, ActorState& s, const std::string&) {
  const double t0 = b.start, t1 = b.start + b.duration;
  // Switches to visible in one instant, with the same pair of keys as show, before the growth from
  // a hundredth of full size begins.
  Alpha(a, t0, s.alpha, kStepped);
  Alpha(a, t0, 1, kStepped);
  s.alpha = 1;
  Scale(a.bone, t0, 0.01 * s.flip, 0.01, kPop);
  Scale(a.bone, t1, s.flip, 1);
}

void AnimationBuilder::VerbShrink(const Beat& b, const Actor& a, ActorState& s, const std::string&) {
  const double t0 = b.start, t1 = b.start + b.duration;
  Scale(a.bone, t0, s.flip, 1, kEaseIn);
  Scale(a.bone, t1, 0.01 * s.flip, 0.01);
  // Back to full size at the moment the actor vanishes, so a later show or fade_in does not bring
  // it back tiny. The alpha keys at the same time cover the jump.
  Scale(a.bone, t1, s.flip, 1, kStepped);
  Alpha(a, t1, s.alpha, kStepped);
  Alpha(a, t1, 0, kStepped);
  s.alpha = 0;
}

void AnimationBuilder::VerbSwap(const Beat& b, const Actor& a, ActorState&, const std::string& where) {
  const double t0 = b.start;
  // Exactly two words are needed. "none" is reserved for emptying the slot, so it is not looked up
  // among the attachments.
  if (b.args.size() != 2) throw LevelGenError(_file, where, "swap needs a slot and an attachment (or none)");
  const std::string& slot = b.args[0];
  if (!a.rig->attachments.contains(slot)) throw LevelGenError(_file, where, "rig '" + a.rig->name + "' has no slot '" + slot + "'");
  if (b.args[1] == "none") {
    Attach(a, slot, t0, std::nullopt);
  } else {
    // Checked against this slot alone: an attachment that belongs to another slot of the rig is
    // refused.
    if (!a.rig->attachments[slot].contains(b.args[1]))
      throw LevelGenError(_file, where, "slot '" + slot + "' of rig '" + a.rig->name + "' has no attachment '" + b.args[1] + "'");
    Attach(a, slot, t0, b.args[1]);
  }
}

// ---- writing -------------------------------------------------------------------------------

nlohmann::json AnimationBuilder::Finish(double minDuration) const {
  // Works on copies, so the builder keeps its keys as they were and the filling, sorting and
  // padding below do not pile up.
  Timelines bones = _bones, slots = _slots;
  // What this animation leaves alone but an earlier one moved must be keyed at 0, or the setup
  // pose would show through.
  for (auto& [id, a] : _actors) {
    // Compares the pose at the start of this animation, not the one it ends with, to the setup
    // pose.
    const ActorState& s = _start.at(id);
    const ActorState& setup = a.setup;
    auto& bt = bones[a.bone];
    // If an earlier animation left the actor at offset 640 and this one only waves, a single key
    // at 0 keeps it there. A timeline that already has keys is left alone.
    if (!bt.count("translate") && (s.x != setup.x || s.y != setup.y)) bt["translate"].push_back({0, {s.x, s.y}, nullptr, {}});
    if (!bt.count("rotate") && s.rotation != setup.rotation) bt["rotate"].push_back({0, {s.rotation}, nullptr, {}});
    if (!bt.count("scale") && s.flip != setup.flip) bt["scale"].push_back({0, {s.flip, 1}, nullptr, {}});
    // The lookup above made an entry even for an untouched bone; it is removed so it does not
    // appear in the output. The reference bt is dead after this.
    if (bt.empty()) bones.erase(a.bone);
    if (s.alpha != setup.alpha)
      for (auto& [slot, base] : a.slotAlpha)
        if (!slots[slot].count("alpha")) slots[slot]["alpha"].push_back({0, {s.alpha * base}, nullptr, {}});
    for (auto& [rigSlot, att] : s.attachments) {
      auto st = setup.attachments.find(rigSlot);
      bool differs = st == setup.attachments.end() || st->second != att;
      auto& tl = slots[a.SlotOf(rigSlot)];
      if (differs && !tl.count("attachment")) tl["attachment"].push_back({0, {}, nullptr, att});
      else if (tl.empty()) slots.erase(a.SlotOf(rigSlot));
    }
  }
  auto write = [](Timelines& tls, bool isSlot) {
    nlohmann::json out = nlohmann::json::object();
    for (auto& [name, byType] : tls) {
      for (auto& [type, keys] : byType) {
        // Beats may be written out of time order, so keys need sorting, and it must be a stable
        // sort: two keys at one time mean "old value, then new", and swapping them would undo an
        // instant switch.
        std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.t < b.t; });
        // Hold the first value from the start: before its first key a timeline shows the setup pose.
        if (!keys.empty() && keys.front().t > 0) {
          Key k = keys.front();
          k.t = 0;
          keys.insert(keys.begin(), k);
        }
        nlohmann::json arr = nlohmann::json::array();
        for (size_t i = 0; i < keys.size(); ++i) {
          const Key& k = keys[i];
          // A key is a flat list, such as [0.3, 22, "easeInOut"]: time, values, then the curve if
          // there is one. An attachment key holds the time and a name, or null for an empty slot.
          nlohmann::json e = nlohmann::json::array({Round(k.t)});
          if (type == "attachment") {
            e.push_back(k.name ? nlohmann::json(*k.name) : nlohmann::json(nullptr));
          } else {
            for (double x : k.v) e.push_back(Round(x));
            // The last key has nothing to lead to, so its curve is dropped.
            if (!k.curve.is_null() && i + 1 < keys.size()) e.push_back(k.curve);
          }
          arr.push_back(e);
        }
        out[name][type] = arr;
      }
    }
    (void)isSlot;
    return out;
  };
  nlohmann::json anim = nlohmann::json::object();
  // The length covers the latest end of any beat, but is never below minDuration: beats ending at
  // 1.2 with a minimum of 2 give 2.
  anim["duration"] = Round(std::max(_end, minDuration));
  nlohmann::json b = write(bones, false), s = write(slots, true);
  // Groups without timelines are left out altogether, so an animation made only of pauses may hold
  // just its duration.
  if (!b.empty()) anim["bones"] = b;
  if (!s.empty()) anim["slots"] = s;
  return anim;
}

}  // namespace tt
