#include "tools/levelgen/levelgen.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace tt::levelgen {

namespace {

using json = nlohmann::json;

// ---- colours and palettes

json Substitute(const json& j, const json& palette, const std::string& where) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (s.size() > 1 && s[0] == '$') {
      std::string name = s.substr(1), shade;
      if (auto t = name.find('~'); t != std::string::npos) {
        shade = name.substr(t);
        name.resize(t);
      }
      if (!palette.contains(name)) throw LevelError(where + ": palette colour $" + name + " is not set");
      return ResolveColor(palette[name].get<std::string>() + shade);
    }
    if (s.size() > 1 && s[0] == '#' && s.find('~') != std::string::npos) return ResolveColor(s);
    return j;
  }
  if (j.is_array()) {
    json out = json::array();
    for (auto& v : j) out.push_back(Substitute(v, palette, where));
    return out;
  }
  if (j.is_object()) {
    json out = json::object();
    for (auto& [k, v] : j.items()) out[k] = Substitute(v, palette, where);
    return out;
  }
  return j;
}

// ---- animation building

struct Key {
  double t;
  json value;  // the key minus its time: [v], [x, y] ...
  json curve;
};

struct Anim {
  double duration = 0;
  // bone -> timeline -> keys; slot -> timeline -> keys
  std::map<std::string, std::map<std::string, std::vector<Key>>> bones, slots;

  void Bone(const std::string& bone, const std::string& tl, double t, json value, json curve = nullptr) {
    bones[bone][tl].push_back({t, std::move(value), std::move(curve)});
    duration = std::max(duration, t);
  }
  void Slot(const std::string& slot, const std::string& tl, double t, json value, json curve = nullptr) {
    slots[slot][tl].push_back({t, std::move(value), std::move(curve)});
    duration = std::max(duration, t);
  }
  json ToJson() const {
    auto timelines = [](const std::map<std::string, std::map<std::string, std::vector<Key>>>& m) {
      json out = json::object();
      for (auto& [name, tls] : m)
        for (auto& [tl, keys] : tls) {
          auto sorted = keys;
          std::stable_sort(sorted.begin(), sorted.end(), [](const Key& a, const Key& b) { return a.t < b.t; });
          json arr = json::array();
          for (auto& k : sorted) {
            json key = json::array({std::round(k.t * 1000) / 1000});
            for (auto& v : k.value) key.push_back(v);
            if (!k.curve.is_null()) key.push_back(k.curve);
            arr.push_back(key);
          }
          out[name][tl] = arr;
        }
      return out;
    };
    json a = {{"duration", std::round(duration * 1000) / 1000}};
    if (!bones.empty()) a["bones"] = timelines(bones);
    if (!slots.empty()) a["slots"] = timelines(slots);
    return a;
  }
};

struct State {
  double x = 0, y = 0, rot = 0, sx = 1, sy = 1, alpha = 1;
  std::string face = "happy";
};

struct Actor {
  std::string name;
  bool prop = false;
  std::string root;                      // the actor's own bone
  std::map<std::string, std::string> role;  // rig bone name -> skeleton bone name
  std::vector<std::string> slots;        // every slot of the actor
  std::vector<std::string> faceSlots;    // slots switched by a face change
  std::string headSlot;                  // shows the face's head attachment
  std::set<std::string> faces;
  std::vector<std::string> pictures;  // texture keys of picture props
  double setupX = 0, setupY = 0;
  State state;
};

double R3(double v) { return std::round(v * 1000) / 1000; }

class Builder {
 public:
  Builder(const json& lib, std::string file) : _lib(lib), _file(std::move(file)) {}

  // The ground line (the stage) sits 520 units below the picture's centre, low on a phone screen.
  static constexpr double kGround = -520;
  json skeleton = {{"bones", json::array({{{"name", "root"}}, {{"name", "stage"}, {"parent", "root"}, {"y", kGround}}})},
                   {"slots", json::array()}, {"attachments", json::object()}, {"animations", json::object()}};
  std::vector<Actor> actors;

  void Backdrop(const std::string& name) {
    auto& b = Lib("backdrops", name);
    int i = 0;
    for (auto& att : b) {
      std::string slot = "bg_" + std::to_string(i++);
      skeleton["slots"].push_back({{"name", slot}, {"bone", "stage"}, {"attachment", "bg"}});
      skeleton["attachments"][slot]["bg"] = Substitute(att, json::object(), _file + ": backdrop " + name);
    }
  }

  void AddActor(const json& a, bool isProp, const std::string& where) {
    Actor act;
    act.name = Str(a, "name", where);
    act.prop = isProp;
    for (auto& other : actors)
      if (other.name == act.name) throw LevelError(where + ": the name '" + act.name + "' is taken");
    act.root = act.name;
    act.setupX = Num(a, "x", 0);
    act.setupY = Num(a, "y", 0);
    act.state.x = act.setupX;
    act.state.y = act.setupY;
    double scale = Num(a, "scale", isProp ? 1.0 : Lib("rigs", Str(a, "rig", where)).value("scale", 1.0));
    bool flip = a.value("flip", false);
    skeleton["bones"].push_back({{"name", act.root}, {"parent", "stage"}, {"x", act.setupX}, {"y", act.setupY},
                                 {"scaleX", flip ? -scale : scale}, {"scaleY", scale}});
    bool hidden = a.value("hidden", false);
    act.state.alpha = hidden ? 0 : 1;
    std::string color = hidden ? "#ffffff00" : "#ffffffff";
    if (isProp && a.contains("picture")) {
      // Any picture of the art as a prop: an image attachment standing on its bone.
      std::string bone = act.root + "_body";
      double size = Num(a, "size", 220);
      skeleton["bones"].push_back({{"name", bone}, {"parent", act.root}, {"y", size / 2}});
      act.role["body"] = bone;
      std::string slot = act.name + "_0";
      skeleton["slots"].push_back({{"name", slot}, {"bone", bone}, {"attachment", "a"}, {"color", color}});
      skeleton["attachments"][slot]["a"] = {{"type", "image"}, {"texture", Str(a, "picture", where) + ".png"},
                                            {"width", size}, {"height", size}};
      act.slots.push_back(slot);
      act.pictures.push_back(Str(a, "picture", where));
    } else if (isProp) {
      const json& p = Lib("props", Str(a, "prop", where));
      std::string bone = act.root + "_body";
      skeleton["bones"].push_back({{"name", bone}, {"parent", act.root}, {"y", p.value("y", 0.0)}});
      act.role["body"] = bone;
      int i = 0;
      for (auto& att : p.at("attachments")) {
        std::string slot = act.name + "_" + std::to_string(i++);
        skeleton["slots"].push_back({{"name", slot}, {"bone", bone}, {"attachment", "a"}, {"color", color}});
        skeleton["attachments"][slot]["a"] = Substitute(att, a.value("palette", json::object()), where);
        act.slots.push_back(slot);
      }
    } else {
      std::string rigName = Str(a, "rig", where);
      const json& rig = Lib("rigs", rigName);
      json palette = rig.value("palette", json::object());
      const json own = a.value("palette", json::object());  // named: items() must not outlive it
      for (auto& [k, v] : own.items()) palette[k] = v;
      for (auto& b : rig.at("bones")) {
        std::string bname = act.name + "_" + b.at("name").get<std::string>();
        std::string parent = b.value("parent", "");
        json bone = {{"name", bname}, {"parent", parent.empty() ? act.root : act.name + "_" + parent}};
        for (const char* f : {"x", "y", "rotation"})
          if (b.contains(f)) bone[f] = b[f];
        skeleton["bones"].push_back(bone);
        act.role[b.at("name").get<std::string>()] = bname;
      }
      for (auto& s : rig.at("slots")) {
        std::string rs = s.at("name").get<std::string>();
        std::string slot = act.name + "_" + rs;
        skeleton["slots"].push_back({{"name", slot}, {"bone", act.name + "_" + s.at("bone").get<std::string>()},
                                     {"attachment", s.at("attachment")}, {"color", color}});
        for (auto& [an, att] : rig.at("attachments").at(rs).items())
          skeleton["attachments"][slot][an] = Substitute(att, palette, where + ": rig " + rigName);
        act.slots.push_back(slot);
        if (rs == "head") act.headSlot = slot;
      }
      // Face slots carry one attachment per face, named after it.
      std::map<std::string, std::string> faceSlotBone;
      const json faces = rig.value("faces", json::object());
      for (auto& [face, parts] : faces.items()) {
        act.faces.insert(face);
        for (auto& part : parts) {
          std::string slot = act.name + "_" + part.at("slot").get<std::string>();
          faceSlotBone[slot] = act.name + "_" + part.at("bone").get<std::string>();
          skeleton["attachments"][slot][face] = Substitute(part.at("attachment"), palette, where + ": rig " + rigName);
        }
      }
      for (auto& [slot, bone] : faceSlotBone) {
        skeleton["slots"].push_back({{"name", slot}, {"bone", bone}, {"attachment", "happy"}, {"color", color}});
        act.slots.push_back(slot);
        act.faceSlots.push_back(slot);
      }
    }
    actors.push_back(std::move(act));
  }

  Actor& Who(const std::string& name, const std::string& where) {
    for (auto& a : actors)
      if (a.name == name) return a;
    throw LevelError(where + ": no actor or prop is called '" + name + "'");
  }

  // One animation from its actions, starting every actor at its state and leaving the end state.
  json Animate(const json& actions, double minDuration, const std::string& where) {
    Anim anim;
    anim.duration = minDuration;
    for (auto& a : actors) StartKeys(anim, a);
    std::vector<json> sorted;
    if (!actions.is_null()) {
      if (!actions.is_array()) throw LevelError(where + ": actions are a list");
      sorted.assign(actions.begin(), actions.end());
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const json& x, const json& y) { return x.value("at", 0.0) < y.value("at", 0.0); });
    for (size_t i = 0; i < sorted.size(); ++i) {
      const json& act = sorted[i];
      std::string at = where + "[" + std::to_string(i) + "]";
      if (!act.is_object() || !act.contains("do")) throw LevelError(at + ": an action needs \"do\"");
      std::vector<std::string> who;
      if (act.contains("who")) {
        if (act["who"].is_string()) who.push_back(act["who"].get<std::string>());
        else for (auto& w : act["who"]) who.push_back(w.get<std::string>());
      } else {
        for (auto& a : actors) if (!a.prop) who.push_back(a.name);
      }
      for (auto& w : who) Verb(anim, Who(w, at), act, at);
    }
    return anim.ToJson();
  }

  std::vector<State> Snapshot() const {
    std::vector<State> s;
    for (auto& a : actors) s.push_back(a.state);
    return s;
  }
  void Restore(const std::vector<State>& s) {
    for (size_t i = 0; i < actors.size(); ++i) actors[i].state = s[i];
  }

 private:
  const json& Lib(const char* section, const std::string& name) {
    if (!_lib.contains(section) || !_lib[section].contains(name))
      throw LevelError(_file + ": the library has no " + std::string(section).substr(0, std::string(section).size() - 1) + " '" + name + "'");
    return _lib[section][name];
  }
  static std::string Str(const json& j, const char* f, const std::string& where) {
    if (!j.contains(f) || !j[f].is_string()) throw LevelError(where + ": \"" + f + "\" is missing");
    return j[f].get<std::string>();
  }
  static double Num(const json& j, const char* f, double fallback) {
    if (!j.contains(f)) return fallback;
    if (!j[f].is_number()) throw LevelError(std::string("\"") + f + "\" is not a number");
    return j[f].get<double>();
  }

  void StartKeys(Anim& anim, const Actor& a) {
    const State& s = a.state;
    anim.Bone(a.root, "translate", 0, {R3(s.x - a.setupX), R3(s.y - a.setupY)});
    anim.Bone(a.root, "rotate", 0, {R3(s.rot)});
    anim.Bone(a.root, "scale", 0, {R3(s.sx), R3(s.sy)});
    for (auto& slot : a.slots) anim.Slot(slot, "alpha", 0, {R3(s.alpha)});
    SetFace(anim, a, 0, s.face);
  }
  void SetFace(Anim& anim, const Actor& a, double t, const std::string& face) {
    if (a.faces.empty()) return;
    if (!a.headSlot.empty()) anim.Slot(a.headSlot, "attachment", t, {face});
    for (auto& slot : a.faceSlots) anim.Slot(slot, "attachment", t, {face});
  }
  void Limb(Anim& anim, const Actor& a, const char* role, double t, double deg, json curve = nullptr) {
    auto it = a.role.find(role);
    if (it != a.role.end()) anim.Bone(it->second, "rotate", t, {R3(deg)}, std::move(curve));
  }
  void Translate(Anim& anim, Actor& a, double t, double x, double y, json curve = nullptr) {
    anim.Bone(a.root, "translate", t, {R3(x - a.setupX), R3(y - a.setupY)}, std::move(curve));
  }

  void Verb(Anim& anim, Actor& a, const json& act, const std::string& where) {
    std::string verb = act["do"].get<std::string>();
    double t0 = act.value("at", 0.0), d = act.value("for", 0.6), t1 = t0 + d;
    State& s = a.state;
    auto target = [&](double& x, double& y) {
      x = s.x;
      y = s.y;
      if (!act.contains("to")) throw LevelError(where + ": '" + verb + "' needs \"to\"");
      const json& to = act["to"];
      if (to.is_number()) x = to.get<double>();
      else if (to.is_array() && to.size() == 2) { x = to[0].get<double>(); y = to[1].get<double>(); }
      else throw LevelError(where + ": \"to\" is x or [x, y]");
    };
    if (verb == "walk" || verb == "move") {
      double x, y;
      target(x, y);
      Translate(anim, a, t0, s.x, s.y, "easeInOut");
      Translate(anim, a, t1, x, y);
      s.x = x;
      s.y = y;
      if (verb == "walk") {
        int n = std::max(2, static_cast<int>(d / 0.2));
        for (int i = 0; i <= n; ++i) {
          double t = t0 + d * i / n, swing = (i == 0 || i == n) ? 0 : (i % 2 ? 22 : -22);
          Limb(anim, a, "leg_l", t, swing);
          Limb(anim, a, "leg_r", t, -swing);
          Limb(anim, a, "arm_l", t, -swing * 0.6);
          Limb(anim, a, "arm_r", t, swing * 0.6);
        }
      }
    } else if (verb == "jump" || verb == "bounce") {
      double h = act.value("height", verb == "jump" ? 140.0 : 30.0);
      int times = act.value("times", 1);
      for (int i = 0; i < times; ++i) {
        double a0 = t0 + d * i / times, a1 = t0 + d * (i + 1) / times;
        Translate(anim, a, a0, s.x, s.y, "easeOut");
        Translate(anim, a, (a0 + a1) / 2, s.x, s.y + h, "easeIn");
        Translate(anim, a, a1, s.x, s.y);
      }
      if (verb == "jump") {
        Limb(anim, a, "arm_l", t0, 0);
        Limb(anim, a, "arm_l", t0 + d / 2, -150);
        Limb(anim, a, "arm_l", t1, 0);
        Limb(anim, a, "arm_r", t0, 0);
        Limb(anim, a, "arm_r", t0 + d / 2, 150);
        Limb(anim, a, "arm_r", t1, 0);
      }
    } else if (verb == "wave" || verb == "cheer") {
      bool both = verb == "cheer";
      int n = std::max(2, static_cast<int>(d / 0.25));
      for (int i = 0; i <= n; ++i) {
        double t = t0 + d * i / n, up = (i == 0 || i == n) ? 0 : (i % 2 ? 160 : 125);
        Limb(anim, a, "arm_r", t, up);
        if (both) Limb(anim, a, "arm_l", t, -up);
        if (a.role.count("tail")) Limb(anim, a, "tail", t, i % 2 ? 30 : -10);
      }
      if (both) {
        SetFace(anim, a, t0, "happy");
        s.face = a.faces.count("happy") ? "happy" : s.face;
      }
    } else if (verb == "happy" || verb == "sad") {
      if (!a.faces.count(verb)) throw LevelError(where + ": '" + a.name + "' has no " + verb + " face");
      SetFace(anim, a, t0, verb);
      s.face = verb;
      if (verb == "sad") {
        Limb(anim, a, "head", t0, 0);
        Limb(anim, a, "head", t1, -12, nullptr);
      }
    } else if (verb == "nod") {
      int n = act.value("times", 2);
      for (int i = 0; i <= 2 * n; ++i) Limb(anim, a, "head", t0 + d * i / (2 * n), i % 2 ? -10 : 0);
    } else if (verb == "shake") {
      int n = std::max(2, static_cast<int>(d / 0.08));
      for (int i = 0; i <= n; ++i)
        anim.Bone(a.root, "rotate", t0 + d * i / n, {R3(s.rot + ((i == 0 || i == n) ? 0 : (i % 2 ? 6 : -6)))});
    } else if (verb == "fall" || verb == "spin" || verb == "tilt") {
      double to = verb == "spin" ? s.rot - 360 : verb == "fall" ? (act.value("left", false) ? 90 : -90) : act.value("to", 15.0);
      anim.Bone(a.root, "rotate", t0, {R3(s.rot)}, verb == "fall" ? json("easeIn") : json("easeInOut"));
      anim.Bone(a.root, "rotate", t1, {R3(to)});
      s.rot = verb == "spin" ? s.rot : to;
      if (verb == "spin") anim.Bone(a.root, "rotate", t1, {R3(s.rot)});  // a full turn lands where it began
    } else if (verb == "stand") {
      anim.Bone(a.root, "rotate", t0, {R3(s.rot)}, "easeOut");
      anim.Bone(a.root, "rotate", t1, {0});
      s.rot = 0;
    } else if (verb == "appear" || verb == "vanish" || verb == "show" || verb == "hide") {
      double to = (verb == "appear" || verb == "show") ? 1 : 0;
      bool instant = verb == "show" || verb == "hide";
      for (auto& slot : a.slots) {
        anim.Slot(slot, "alpha", t0, {R3(s.alpha)}, instant ? json("stepped") : json(nullptr));
        anim.Slot(slot, "alpha", instant ? t0 : t1, {to});
      }
      s.alpha = to;
    } else if (verb == "turn") {
      anim.Bone(a.root, "scale", t0, {R3(s.sx), R3(s.sy)});
      anim.Bone(a.root, "scale", t1, {R3(-s.sx), R3(s.sy)});
      s.sx = -s.sx;
    } else if (verb == "grow") {
      double k = act.value("to", 1.3);
      anim.Bone(a.root, "scale", t0, {R3(s.sx), R3(s.sy)}, "easeOut");
      double sign = s.sx < 0 ? -1 : 1;
      anim.Bone(a.root, "scale", t1, {R3(sign * k), R3(k)});
      s.sx = sign * k;
      s.sy = k;
    } else if (verb == "breathe") {
      auto it = a.role.find("body");
      if (it == a.role.end()) return;
      int n = std::max(1, static_cast<int>(std::round(d / 1.0)));
      for (int i = 0; i <= 2 * n; ++i)
        anim.Bone(it->second, "scale", t0 + d * i / (2 * n), {1, i % 2 ? 1.04 : 1}, "easeInOut");
    } else if (verb == "hug") {
      Limb(anim, a, "arm_l", t0, 0);
      Limb(anim, a, "arm_r", t0, 0);
      Limb(anim, a, "arm_l", t0 + std::min(d, 0.4), -95);
      Limb(anim, a, "arm_r", t0 + std::min(d, 0.4), 95);
      Limb(anim, a, "arm_l", t1, -95);
      Limb(anim, a, "arm_r", t1, 95);
      if (act.value("release", true)) {
        Limb(anim, a, "arm_l", t1 + 0.3, 0);
        Limb(anim, a, "arm_r", t1 + 0.3, 0);
      }
    } else if (verb == "wait") {
      anim.duration = std::max(anim.duration, t1);
    } else {
      throw LevelError(where + ": unknown action '" + verb + "'");
    }
    anim.duration = std::max(anim.duration, t1);
  }

  const json& _lib;
  std::string _file;
};

json OptionDatas(const json& options, const std::string& where) {
  if (!options.is_array() || options.empty()) throw LevelError(where + ": a step needs \"options\"");
  json out = json::array();
  int rights = 0;
  for (size_t i = 0; i < options.size(); ++i) {
    const json& o = options[i];
    if (!o.is_object() || !o.contains("picture") || !o["picture"].is_string())
      throw LevelError(where + ".options[" + std::to_string(i) + "]: an option needs a \"picture\" key");
    bool right = o.value("right", false), ads = o.value("ads", false);
    rights += right;
    out.push_back({{"optionIndex", static_cast<int>(i)}, {"optionStage", right}, {"optionAds", ads},
                   {"optionSprite", o["picture"]}});
  }
  if (rights == 0) throw LevelError(where + ": no option is marked \"right\"");
  return out;
}

}  // namespace

std::string ResolveColor(const std::string& text) {
  std::string hex = text, shade;
  if (auto t = text.find('~'); t != std::string::npos) {
    hex = text.substr(0, t);
    shade = text.substr(t + 1);
  }
  if (hex.size() != 7 && hex.size() != 9) throw LevelError("colour '" + text + "' is not #rrggbb[aa]");
  if (hex[0] != '#' || hex.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
    throw LevelError("colour '" + text + "' is not #rrggbb[aa]");
  if (shade.empty()) return hex;
  char* end = nullptr;
  double k = std::strtod(shade.c_str(), &end);
  if (end == shade.c_str() || *end || k < 0) throw LevelError("colour '" + text + "': bad shade");
  char out[16];
  int c[3];
  for (int i = 0; i < 3; ++i) {
    double v = std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16);
    v = k <= 1 ? v * k : v + (255 - v) * std::min(k - 1, 1.0);
    c[i] = static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0)));
  }
  std::snprintf(out, sizeof out, "#%02x%02x%02x", c[0], c[1], c[2]);
  return std::string(out) + (hex.size() == 9 ? hex.substr(7) : "");
}

Output BuildLevel(const json& src, const json& lib, const std::string& file) {
  try {
    if (!src.is_object()) throw LevelError("a level source is an object");
    Output out;
    if (!src.contains("key") || !src["key"].is_string()) throw LevelError("\"key\" is missing");
    out.key = src["key"].get<std::string>();
    std::string kind = src.value("kind", "story");
    Builder b(lib, file);
    if (src.contains("backdrop")) b.Backdrop(src["backdrop"].get<std::string>());
    // Actors and props share one list, so the source's order is the drawing order.
    int i = 0;
    for (auto& a : src.value("cast", json::array())) {
      std::string where = "cast[" + std::to_string(i++) + "]";
      b.AddActor(a, a.contains("prop") || a.contains("picture"), where);
    }
    std::string name = out.key.substr(out.key.rfind('/') + 1);
    b.skeleton["skeleton"] = {{"name", name}, {"width", 1080}, {"height", 1920}};
    auto& anims = b.skeleton["animations"];
    json fields = src.value("fields", json::object());

    if (kind == "character") {
      out.type = "skeleton";
      for (auto& [an, actions] : src.at("animations").items()) {
        auto start = b.Snapshot();
        anims[an] = b.Animate(actions, 1.0, "animations/" + an);
        b.Restore(start);  // each of the room's animations starts from the rest pose
      }
      out.doc = b.skeleton;
      return out;
    }

    json steps = json::array();
    if (!src.contains("steps") || !src["steps"].is_array() || src["steps"].empty())
      throw LevelError("a level needs \"steps\"");
    if (kind == "drag" && src["steps"].size() != 1) throw LevelError("a drag level has one step");
    for (size_t n = 0; n < src["steps"].size(); ++n) {
      const json& st = src["steps"][n];
      std::string where = "steps[" + std::to_string(n) + "]";
      std::string N = "_" + std::to_string(n);
      json idle = st.contains("idle") ? st["idle"] : json::array({{{"do", "breathe"}, {"for", 2}}});
      anims["prologue" + N] = b.Animate(st.value("prologue", json::array()), 0.5, where + ".prologue");
      auto afterPrologue = b.Snapshot();
      anims["prologue_idle" + N] = b.Animate(idle, 2, where + ".idle");
      b.Restore(afterPrologue);
      json rightIdle = st.contains("rightIdle") ? st["rightIdle"]
                                                : json::array({{{"do", "breathe"}, {"for", 2}}});
      anims["dap an" + N] = b.Animate(st.value("right", json::array()), 0.5, where + ".right");
      anims["dap an_idle" + N] = b.Animate(rightIdle, 1, where + ".rightIdle");
      auto afterRight = b.Snapshot();
      if (kind == "story") {
        b.Restore(afterPrologue);
        anims["dap an_ads" + N] = b.Animate(st.contains("ads") ? st["ads"] : st.value("right", json::array()), 0.5, where + ".ads");
        anims["dap an_ads_idle" + N] = b.Animate(st.contains("adsIdle") ? st["adsIdle"] : rightIdle, 1, where + ".adsIdle");
        b.Restore(afterPrologue);
        anims["sai" + N] = b.Animate(st.value("wrong", json::array()), 0.5, where + ".wrong");
        json wrongIdle = st.contains("wrongIdle") ? st["wrongIdle"] : json::array({{{"do", "breathe"}, {"for", 2}}});
        anims["sai_idle" + N] = b.Animate(wrongIdle, 1, where + ".wrongIdle");
        steps.push_back({{"optionDatas", OptionDatas(st.value("options", json()), where)}, {"camData", json::array()}});
      }
      b.Restore(afterRight);  // the next step goes on from the right answer
    }

    out.type = "level";
    json skeletonNode = {{"name", "Skeleton"}, {"scale", 0.01}, {"skeleton", b.skeleton}};
    json level = {{"name", "Level_" + name}, {"children", json::array({skeletonNode})}};
    json used = json::array();
    for (auto& a : b.actors)
      for (auto& p : a.pictures) used.push_back({{"sprite", p}});
    if (!used.empty()) level["_pictures"] = used;  // for content checks; "_" fields are notes
    if (kind == "story") {
      json c = {{"type", "LevelBase"}, {"steps", steps}, {"points", json::array()}};
      for (auto& [k, v] : fields.items()) c[k] = v;
      level["components"] = json::array({c});
    } else if (kind == "drag") {
      const json& d = src.at("drag");
      std::string type = d.value("type", "ToAnyWhere");
      if (type != "ToAnyWhere" && type != "ToIdentifyPos") throw LevelError("drag.type is ToAnyWhere or ToIdentifyPos");
      const json& obj = d.at("object");
      json c = {{"type", "DOPDragLevel"},
                {"dragType", type == "ToAnyWhere" ? 0 : 1},
                {"distanceFromRootToPassLevel", d.value("distance", 2.0)},
                {"distanceToTargetToPassLevel", d.value("distance", 2.0)},
                {"hideID", "HideDragObject"},
                {"objectToDrag", "DragObject"},
                {"target", "Target"},
                {"points", json::array()}};
      for (auto& [k, v] : fields.items()) c[k] = v;
      level["components"] = json::array({c});
      double size = obj.value("size", 1.6);
      level["children"].push_back(
          {{"name", "DragObject"},
           {"position", json::array({obj.value("x", 0.0), obj.value("y", 0.0)})},
           {"components", json::array({{{"type", "SpriteRenderer"}, {"sprite", obj.at("picture")}, {"pixelsPerUnit", 256 / size}, {"sortingOrder", 10}},
                                       {{"type", "BoxCollider2D"}, {"size", json::array({size, size})}}})}});
      if (type == "ToIdentifyPos") {
        const json& t = d.at("target");
        level["children"].push_back({{"name", "Target"}, {"position", json::array({t.value("x", 0.0), t.value("y", 0.0)})}});
      }
      level["children"].push_back(
          {{"name", "DragTut"},
           {"position", json::array({obj.value("x", 0.0) + 0.6, obj.value("y", 0.0) - 0.8})},
           {"components", json::array({{{"type", "SpriteRenderer"}, {"sprite", "icons/hand"}, {"pixelsPerUnit", 120}, {"sortingOrder", 20}},
                                       {{"type", "DOPDragTut"}}})}});
    } else {
      throw LevelError("kind is story, drag or character");
    }
    out.doc = level;
    return out;
  } catch (const LevelError& e) {
    throw LevelError(file + ": " + e.what());
  } catch (const json::exception& e) {
    throw LevelError(file + ": " + e.what());
  }
}

}  // namespace tt::levelgen
