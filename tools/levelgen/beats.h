#pragma once
// Beats: the short phrases a level source writes per animation ("tom walk_in from left",
// "& ball move to 200,-300 arc 150", "wait 0.5"), expanded into skeleton timelines with bezier
// curves. Beats run one after another; "&" starts one with the previous beat, "@T" at T seconds.
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/levelgen/rig_library.h"

namespace tt {

// Where an actor is, relative to its setup pose, between animations.
struct ActorState {
  double x = 0, y = 0, rotation = 0, flip = 1, alpha = 1;
  std::string face;
  std::map<std::string, std::optional<std::string>> attachments;  // rig slot -> shown attachment
  bool operator==(const ActorState&) const = default;
};

// One rig placed in a level.
struct Actor {
  std::string id;
  const Rig* rig = nullptr;
  double x = 0, y = 0, scale = 1;
  std::string bone;                // the instance bone in the level skeleton
  // The level's slots of this actor with the alpha of their setup colour, so fades keep a
  // half-transparent shadow half-transparent.
  std::vector<std::pair<std::string, double>> slotAlpha;
  ActorState setup;                // the setup pose
  std::string BoneOf(const std::string& rigBone) const;  // the level name of a rig bone
  std::string SlotOf(const std::string& rigSlot) const;
};

using StateMap = std::map<std::string, ActorState>;

class AnimationBuilder {
 public:
  // where names the animation in errors ("steps[0]/prologue").
  AnimationBuilder(const std::map<std::string, Actor>& actors, const std::map<std::string, std::pair<double, double>>& points,
                   StateMap start, std::string file, std::string where);

  // Expands a list of beat strings; throws LevelGenError naming the beat.
  void AddBeats(const nlohmann::json& beats);
  // The gentle loop used when an idle animation names no beats: breathing and a blink.
  void AddDefaultIdle(double duration);
  // The animation's JSON; its duration is the end of the last beat, at least minDuration.
  nlohmann::json Finish(double minDuration) const;
  const StateMap& state() const { return _state; }
  // The verbs a beat may use, in the order of their table ("wait" last).
  static std::vector<std::string> Verbs();
  double end() const { return _end; }

 private:
  struct Key {
    double t;
    std::vector<double> v;
    nlohmann::json curve;                // null: linear
    std::optional<std::string> name;     // attachment keys
  };
  struct Beat {
    std::string actor, verb;
    std::vector<std::string> args;
    std::map<std::string, std::string> named;  // for, arc, from, to
    double start = 0, duration = 0;
    // The i-th plain argument, and a named one ("to", "arc" ...), or the fallback.
    std::string Arg(size_t i, const std::string& fallback) const;
    std::string Named(const std::string& key, const std::string& fallback) const;
  };
  // A verb of the beats: its default length and the handler that keys it (none for "wait").
  struct Verb {
    const char* name;
    double duration;
    void (AnimationBuilder::*expand)(const Beat&, const Actor&, ActorState&, const std::string& where);
  };
  using Timelines = std::map<std::string, std::map<std::string, std::vector<Key>>>;

  static std::span<const Verb> VerbTable();
  static const Verb* FindVerb(const std::string& name);
  Beat Parse(const std::string& text, const std::string& where);
  void Expand(const Beat& b, const std::string& where);
  // The verbs' handlers, one per row of the verb table (jump and cheer, cry and laugh ... share one).
  void VerbWalkIn(const Beat& b, const Actor& a, ActorState& s, const std::string& where);
  void VerbWalkOut(const Beat& b, const Actor& a, ActorState& s, const std::string& where);
  void VerbWalkTo(const Beat& b, const Actor& a, ActorState& s, const std::string& where);
  void VerbMove(const Beat& b, const Actor& a, ActorState& s, const std::string& where);
  void VerbJumpOrCheer(const Beat& b, const Actor& a, ActorState& s, const std::string& where);
  void VerbWave(const Beat& b, const Actor& a, ActorState& s, const std::string& where);
  void VerbCryOrLaugh(const Beat& b, const Actor& a, ActorState& s, const std::string& where);
  void VerbFall(const Beat& b, const Actor& a, ActorState& s, const std::string& where);
  void VerbGetUp(const Beat& b, const Actor& a, ActorState& s, const std::string& where);
  void VerbShakeOrTremble(const Beat& b, const Actor& a, ActorState& s, const std::string& where);
  void VerbNod(const Beat& b, const Actor& a, ActorState& s, const std::string& where);
  void VerbShakeHead(const Beat& b, const Actor& a, ActorState& s, const std::string& where);
  void VerbBounce(const Beat& b, const Actor& a, ActorState& s, const std::string& where);
  void VerbSpin(const Beat& b, const Actor& a, ActorState& s, const std::string& where);
  void VerbHug(const Beat& b, const Actor& a, ActorState& s, const std::string& where);
  void VerbIdleOrFloat(const Beat& b, const Actor& a, ActorState& s, const std::string& where);
  void VerbFace(const Beat& b, const Actor& a, ActorState& s, const std::string& where);
  void VerbBlink(const Beat& b, const Actor& a, ActorState& s, const std::string& where);
  void VerbLook(const Beat& b, const Actor& a, ActorState& s, const std::string& where);
  void VerbShowOrHide(const Beat& b, const Actor& a, ActorState& s, const std::string& where);
  void VerbFade(const Beat& b, const Actor& a, ActorState& s, const std::string& where);
  void VerbPop(const Beat& b, const Actor& a, ActorState& s, const std::string& where);
  void VerbShrink(const Beat& b, const Actor& a, ActorState& s, const std::string& where);
  void VerbSwap(const Beat& b, const Actor& a, ActorState& s, const std::string& where);
  const Actor& ActorOf(const std::string& id, const std::string& where) const;
  std::string Role(const Actor& a, const std::string& role, const std::string& verb, const std::string& where) const;
  std::optional<std::string> OptRole(const Actor& a, const std::string& role) const;
  std::pair<double, double> Target(const Actor& a, const std::string& text, const std::string& where) const;
  double Number(const std::string& text, const std::string& where) const;

  void Rotate(const std::string& bone, double t, double v, nlohmann::json curve = nullptr);
  void Translate(const std::string& bone, double t, double x, double y, nlohmann::json curve = nullptr);
  void Scale(const std::string& bone, double t, double x, double y, nlohmann::json curve = nullptr);
  void Alpha(const Actor& a, double t, double v, nlohmann::json curve = nullptr);
  void Attach(const Actor& a, const std::string& rigSlot, double t, const std::optional<std::string>& name);
  void SetFace(const Actor& a, const std::string& face, double t, const std::string& where);
  void Walk(const Actor& a, double t0, double d, double toX);
  void Blink(const Actor& a, double t);

  const std::map<std::string, Actor>& _actors;
  const std::map<std::string, std::pair<double, double>>& _points;
  StateMap _start, _state;
  std::string _file, _where;
  Timelines _bones, _slots;
  double _cursor = 0, _lastStart = 0, _end = 0;
};

}  // namespace tt
