// Sections: reading the source (cast, points, steps); the skeleton's setup pose; animations per
// kind of level; the level object.
#include "tools/levelgen/level_generator.h"

#include <algorithm>
#include <cmath>
#include <regex>
#include <numbers>
#include <set>

#include "tools/levelgen/beats.h"
#include "tools/levelgen/level_error.h"

namespace tt {

namespace {

constexpr double kStageWidth = 1080, kStageHeight = 1920;
// The level object is drawn in stage pixels; 100 of them make one world unit, so the default
// drag distance of 2 world units is 200 stage pixels.
constexpr double kPixelsPerUnit = 100;
// Seconds the default idle lasts when the source writes no beats for a loop.
constexpr double kDefaultIdle = 2.0;
// Lower bound handed to Finish, so an animation with very short beats still lasts half a second.
constexpr double kMinAnimation = 0.5;

// Both members are references: the document and the file name must outlive every use of a Source.
struct Source {
  const nlohmann::json& doc;
  const std::string& file;
};

// Keeps three decimals, so 0.12345 becomes 0.123. A small negative such as -0.0004 rounds to minus
// zero, which equals 0 and is swapped for a plain 0, so the written text has no "-0.0".
double Round(double v) {
  double r = std::round(v * 1000.0) / 1000.0;
  return r == 0 ? 0 : r;
}

// Takes exactly two numbers; where is the element path that goes into the error, and from there
// into the line lookup.
std::pair<double, double> ReadPoint(const nlohmann::json& v, const std::string& file, const std::string& where) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
    throw LevelGenError(file, where, "expected [x, y]");
  return {v[0].get<double>(), v[1].get<double>()};
}

// A missing key gives the fallback unless it is required, but a key that is present with another
// type, null included, is an error and does not fall back. At the top level where is empty, so the
// path is the bare key without a leading slash.
std::string ReadString(const nlohmann::json& obj, const char* key, const std::string& file, const std::string& where,
                       const std::string& fallback = {}, bool required = false) {
  auto it = obj.find(key);
  if (it == obj.end()) {
    if (required) throw LevelGenError(file, where.empty() ? key : where + "/" + key, "is required");
    return fallback;
  }
  if (!it->is_string()) throw LevelGenError(file, where.empty() ? key : where + "/" + key, "a string is expected");
  return *it;
}

// Accepts integers and fractions alike. It checks no range, so callers test for positive values
// themselves.
double ReadNumber(const nlohmann::json& obj, const char* key, double fallback, const std::string& file, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  if (!it->is_number()) throw LevelGenError(file, where.empty() ? key : where + "/" + key, "a number is expected");
  return it->get<double>();
}

// A missing flag counts as false; a number or a string in its place is refused.
bool ReadBool(const nlohmann::json& obj, const char* key, const std::string& file, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) return false;
  if (!it->is_boolean()) throw LevelGenError(file, where + "/" + key, "true or false is expected");
  return *it;
}

// Reads the last two of eight hex digits: "#00000080" gives 128 / 255, about 0.5. A colour with
// six digits has no alpha part and counts as opaque.
double ColourAlpha(const std::string& c) {
  std::string h = c[0] == '#' ? c.substr(1) : c;
  return h.size() == 8 ? std::stoi(h.substr(6), nullptr, 16) / 255.0 : 1.0;
}

// Replaces or adds the alpha digits: "#ff0000" with 0.5 rounds 127.5 up to 128 and gives
// "#ff000080". The clamp keeps the value at 255 or less, so it fits the two digits and terminator
// of buf.
std::string WithAlpha(const std::string& c, double a) {
  std::string h = c[0] == '#' ? c.substr(1) : c;
  char buf[3];
  std::snprintf(buf, sizeof buf, "%02x", static_cast<int>(std::lround(std::clamp(a, 0.0, 1.0) * 255)));
  return "#" + h.substr(0, 6) + buf;
}

// The cast in draw order: the background first, then the cast list, stably by "z".
struct Cast {
  // Holds every member, also the draggable of a drag level, which is missing from order.
  std::map<std::string, Actor> actors;
  std::vector<std::string> order;
  // Per actor, the rig's colours with the member's own choices laid over them.
  std::map<std::string, std::map<std::string, std::string>> palettes;
  std::set<std::string> hidden;
  // An empty optional means the slot shows nothing, which differs from a slot not listed here,
  // which keeps the rig's or the face's attachment.
  std::map<std::string, std::map<std::string, std::optional<std::string>>> wear;  // id -> slot -> attachment
};

// The actor's bone takes the id as its name. The rig is only pointed to, so the rig library must
// outlive the cast.
Actor MakeActor(const std::string& id, const Rig* rig, double x, double y, double scale) {
  Actor a;
  a.id = id;
  a.rig = rig;
  a.x = x;
  a.y = y;
  a.scale = scale;
  a.bone = id;
  return a;
}

// Checks each member against its rig while reading, so the later steps can look up faces, slots
// and colours without testing again. A missing cast leaves just the background, if there is one.
Cast ReadCast(const RigLibrary& rigs, const Source& src, const std::string& dragObject) {
  Cast cast;
  const std::string& file = src.file;
  std::vector<std::pair<double, std::string>> byZ;
  if (auto bg = src.doc.find("background"); bg != src.doc.end()) {
    if (!bg->is_string()) throw LevelGenError(file, "background", "a background rig name is expected");
    const Rig* rig = rigs.Find(*bg);
    if (!rig) throw LevelGenError(file, "background", "no rig '" + bg->get<std::string>() + "'");
    cast.actors["bg"] = MakeActor("bg", rig, 0, 0, 1);
    // Goes into order before the list is read and takes no part in the sort by z, so no member can
    // get behind it, even with a negative z.
    cast.order.push_back("bg");
    cast.palettes["bg"] = rig->palette;
  }
  auto list = src.doc.find("cast");
  if (list == src.doc.end()) return cast;
  if (!list->is_array()) throw LevelGenError(file, "cast", "a list of cast members is expected");
  static const std::regex kId("[A-Za-z][A-Za-z0-9_]*");
  for (size_t i = 0; i < list->size(); ++i) {
    const auto& m = (*list)[i];
    std::string at = "cast[" + std::to_string(i) + "]";
    CheckKeys(m, {"id", "rig", "at", "scale", "palette", "face", "wear", "hidden", "z"}, file, at);
    std::string id = ReadString(m, "id", file, at, "", true);
    // The two names are taken: "bg" is the background's id and "root" is the bone that carries all
    // actors.
    if (!std::regex_match(id, kId) || id == "bg" || id == "root")
      throw LevelGenError(file, at + "/id", "'" + id + "' is not a usable name (letters, digits, _; not bg or root)");
    if (cast.actors.count(id)) throw LevelGenError(file, at + "/id", "'" + id + "' is in the cast twice");
    std::string rigName = ReadString(m, "rig", file, at, "", true);
    const Rig* rig = rigs.Find(rigName);
    if (!rig) throw LevelGenError(file, at + "/rig", "no rig '" + rigName + "'");
    auto [x, y] = m.contains("at") ? ReadPoint(m["at"], file, at + "/at") : std::pair<double, double>{0, 0};
    double scale = ReadNumber(m, "scale", 1, file, at);
    if (scale <= 0) throw LevelGenError(file, at + "/scale", "must be greater than 0");
    Actor a = MakeActor(id, rig, x, y, scale);
    auto palette = rig->palette;
    if (auto p = m.find("palette"); p != m.end()) {
      if (!p->is_object()) throw LevelGenError(file, at + "/palette", "an object of colours is expected");
      for (auto c = p->begin(); c != p->end(); ++c) {
        // A colour the rig does not define is refused, since replacing it would change nothing and
        // hide a typing mistake.
        if (!rig->palette.count(c.key())) throw LevelGenError(file, at + "/palette/" + c.key(), "rig '" + rigName + "' has no such colour");
        if (!c->is_string()) throw LevelGenError(file, at + "/palette/" + c.key(), "a colour is expected");
        palette[c.key()] = *c;
      }
    }
    std::string face = ReadString(m, "face", file, at, rig->face);
    // An empty face is allowed and means the setup pose adds no face attachments.
    if (!face.empty() && !rig->faces.count(face)) throw LevelGenError(file, at + "/face", "rig '" + rigName + "' has no face '" + face + "'");
    a.setup.face = face;
    if (ReadBool(m, "hidden", file, at)) cast.hidden.insert(id);
    if (auto w = m.find("wear"); w != m.end()) {
      // Outfit and hair choices: other attachments of the rig's slots for the setup pose.
      if (!w->is_object()) throw LevelGenError(file, at + "/wear", "an object of slot: attachment is expected");
      for (auto s = w->begin(); s != w->end(); ++s) {
        std::string wat = at + "/wear/" + s.key();
        if (!rig->attachments.contains(s.key())) throw LevelGenError(file, wat, "rig '" + rigName + "' has no slot of that name with attachments");
        if (s->is_null()) {
          // Null takes the slot's attachment off, for example to leave out a hat.
          cast.wear[id][s.key()] = std::nullopt;
        } else if (s->is_string() && rig->attachments[s.key()].contains(s->get<std::string>())) {
          cast.wear[id][s.key()] = s->get<std::string>();
        } else {
          throw LevelGenError(file, wat, "not an attachment of the slot");
        }
      }
    }
    cast.palettes[id] = std::move(palette);
    cast.actors[id] = std::move(a);
    // The draggable gets its own skeleton later, so it is kept out of the draw order and its z is
    // not read.
    if (id != dragObject) byZ.push_back({ReadNumber(m, "z", 0, file, at), id});
  }
  // Stability matters: members with equal z keep their order in the list. With z of 0, 1 and 0 for
  // a, b and c the order is a, c, b.
  std::stable_sort(byZ.begin(), byZ.end(), [](auto& l, auto& r) { return l.first < r.first; });
  for (auto& [z, id] : byZ) cast.order.push_back(id);
  return cast;
}

// Bones, slots and attachments of the given actors, and each actor's setup state.
nlohmann::json SetupSkeleton(Cast& cast, const std::vector<std::string>& order, const std::string& name,
                             const std::string& file) {
  // One shared root carries the first bone of each rig, so all actors live in a single skeleton.
  nlohmann::json bones = nlohmann::json::array({{{"name", "root"}}});
  nlohmann::json slots = nlohmann::json::array();
  nlohmann::json attachments = nlohmann::json::object();
  for (const std::string& id : order) {
    Actor& a = cast.actors.at(id);
    const Rig& rig = *a.rig;
    const auto& palette = cast.palettes.at(id);
    bool hidden = cast.hidden.count(id) > 0;
    // Marks where this actor's slots begin, because they are visited again once its face and
    // outfit are known.
    const size_t firstSlot = slots.size();
    for (size_t i = 0; i < rig.bones.size(); ++i) {
      nlohmann::json b = rig.bones[i];
      std::string bn = b["name"];
      b["name"] = a.BoneOf(bn);
      // Position and scale go on the rig's first bone alone; the other bones follow through their
      // parents. With a rig offset of 10 and an actor at 200 the bone ends up at x 210. Putting
      // the values on more bones would apply them twice.
      if (i == 0) {
        b["parent"] = "root";
        b["x"] = Round(b.value("x", 0.0) + a.x);
        b["y"] = Round(b.value("y", 0.0) + a.y);
        if (a.scale != 1) b["scale"] = Round(b.value("scale", 1.0) * a.scale);
      } else {
        // Every bone after the first must name a parent in the rig, which is renamed the same way
        // so that the link holds.
        b["parent"] = a.BoneOf(b["parent"]);
      }
      bones.push_back(b);
    }
    for (const auto& rs : rig.slots) {
      nlohmann::json s = rs;
      std::string sn = rs["name"];
      s["name"] = a.SlotOf(sn);
      s["bone"] = a.BoneOf(rs["bone"]);
      std::string colour = "#ffffffff";
      if (rs.contains("color"))
        colour = ResolvePalette(rs["color"], palette, rig.file, "slots/" + sn + "/color").get<std::string>();
      double base = ColourAlpha(colour);
      // The alpha is noted before hiding changes the colour, so an actor that starts hidden can
      // still fade in to its proper strength. Entries are appended, so a cast must go through this
      // function once.
      a.slotAlpha.push_back({a.SlotOf(sn), base});
      if (hidden) colour = WithAlpha(colour, 0);
      // Opaque white is left out of the slot; a colour written in the rig that resolves to it is
      // removed as well.
      if (colour != "#ffffffff") s["color"] = colour;
      else s.erase("color");
      std::optional<std::string> att;
      if (rs.contains("attachment") && rs["attachment"].is_string()) att = rs["attachment"].get<std::string>();
      // Starts from the rig's own attachment, or from none. The face and then the outfit may
      // overwrite it below.
      a.setup.attachments[sn] = att;
      if (rig.attachments.contains(sn))
        attachments[a.SlotOf(sn)] = ResolvePalette(rig.attachments[sn], palette, rig.file, "attachments/" + sn);
      slots.push_back(s);
    }
    if (!a.setup.face.empty())
      for (auto& [sn, att] : rig.faces.at(a.setup.face)) a.setup.attachments[sn] = att;
    // Applied after the face, so an outfit choice wins where both name the same slot.
    if (auto w = cast.wear.find(id); w != cast.wear.end())
      for (auto& [sn, att] : w->second) a.setup.attachments[sn] = att;
    for (size_t i = firstSlot; i < slots.size(); ++i) {
      auto& s = slots[i];
      // Relies on the level name being the id plus one separating character: for the id "tom" the
      // first four characters are cut. If SlotOf changes its form, this has to follow.
      std::string sn = s["name"].get<std::string>().substr(id.size() + 1);
      if (!a.setup.attachments.count(sn)) continue;
      auto att = a.setup.attachments[sn];
      // The skeleton must show what the setup state says, since the beats start from that state.
      if (att) s["attachment"] = *att;
      else s.erase("attachment");
    }
    // This is the alpha of the whole actor; the strengths of its single slots stay in slotAlpha.
    a.setup.alpha = hidden ? 0 : 1;
  }
  (void)file;
  // The animations start as an empty object, which Animate fills by name.
  return {{"skeleton", {{"name", name}, {"width", kStageWidth}, {"height", kStageHeight}, {"format", 1}}},
          {"bones", bones},
          {"slots", slots},
          {"attachments", attachments},
          {"animations", nlohmann::json::object()}};
}

// Call it after SetupSkeleton, which fills in the attachments and alpha copied here. Ids outside
// order get no state.
StateMap SetupStates(const Cast& cast, const std::vector<std::string>& order) {
  StateMap m;
  for (auto& id : order) m[id] = cast.actors.at(id).setup;
  return m;
}

// Names are not checked against the cast, so a point may share its name with an actor.
std::map<std::string, std::pair<double, double>> ReadPoints(const Source& src) {
  std::map<std::string, std::pair<double, double>> points;
  if (auto p = src.doc.find("points"); p != src.doc.end()) {
    if (!p->is_object()) throw LevelGenError(src.file, "points", "an object of name: [x, y] is expected");
    for (auto it = p->begin(); it != p->end(); ++it) points[it.key()] = ReadPoint(*it, src.file, "points/" + it.key());
  }
  return points;
}

// Builds one animation from its beats (or the default idle) and records it under its name.
StateMap Animate(nlohmann::json& skeleton, std::vector<std::string>& names, const Cast& cast,
                 const std::map<std::string, std::pair<double, double>>& points, const StateMap& start,
                 const nlohmann::json* beats, const std::string& name, bool idle, const std::string& file,
                 const std::string& where) {
  // Only actors with a start state are passed on, so the beats of a drag level do not get the
  // draggable. The map is declared before the builder because the builder keeps a reference to it.
  std::map<std::string, Actor> actors;
  for (auto& [id, s] : start) actors.emplace(id, cast.actors.at(id));
  AnimationBuilder builder(actors, points, start, file, where);
  // Beats that are written win over the default idle. Without beats, an idle gets the default loop
  // and any other animation is an error.
  if (beats) builder.AddBeats(*beats);
  else if (idle) builder.AddDefaultIdle(kDefaultIdle);
  else throw LevelGenError(file, where, "has no beats");
  skeleton["animations"][name] = builder.Finish(kMinAnimation);
  names.push_back(name);
  // The pose at the end of the last beat, copied out; the caller decides which animation starts
  // from it.
  return builder.state();
}

// The pointer leads into the source document and is valid as long as that is. Null means the key
// is missing, which Animate treats differently from an empty list.
const nlohmann::json* Beats(const nlohmann::json& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

nlohmann::json Node(const std::string& name, std::pair<double, double> p) {
  return {{"name", name}, {"position", {Round(p.first), Round(p.second), 0}}};
}

// Without a slash rfind gives npos, and adding 1 wraps it to 0, so the whole key is returned.
std::string LastPart(const std::string& key) { return key.substr(key.rfind('/') + 1); }
// Keeps the closing slash so a file name can be added directly: "story/l1" gives "story/", and
// "l1" gives an empty text.
std::string Folder(const std::string& key) {
  auto slash = key.rfind('/');
  return slash == std::string::npos ? "" : key.substr(0, slash + 1);
}

// Named points of the camera: the given list, else the stage's corners.
nlohmann::json CameraPoints(const Source& src, nlohmann::json& children) {
  // The stage's origin is its middle, so the default corners are (-540, -960) and (540, 960).
  std::vector<std::pair<double, double>> pts = {{-kStageWidth / 2, -kStageHeight / 2}, {kStageWidth / 2, kStageHeight / 2}};
  if (auto c = src.doc.find("camera"); c != src.doc.end()) {
    if (!c->is_array() || c->size() < 2) throw LevelGenError(src.file, "camera", "a list of at least two [x, y] points is expected");
    pts.clear();
    for (size_t i = 0; i < c->size(); ++i) pts.push_back(ReadPoint((*c)[i], src.file, "camera[" + std::to_string(i) + "]"));
  }
  nlohmann::json names = nlohmann::json::array();
  for (size_t i = 0; i < pts.size(); ++i) {
    std::string n = "CamPoint_" + std::to_string(i);
    // Each point becomes a child node of the level, and the component refers to it by name, so
    // both must use the same text.
    children.push_back(Node(n, pts[i]));
    names.push_back(n);
  }
  return names;
}

// These fields form the base of the level's component. Generate writes its own fields over them
// afterwards, so a source cannot replace the type or the points this way.
nlohmann::json LevelFields(const Source& src) {
  nlohmann::json fields = nlohmann::json::object();
  if (auto f = src.doc.find("level"); f != src.doc.end()) {
    if (!f->is_object()) throw LevelGenError(src.file, "level", "an object of component fields is expected");
    fields = *f;
  }
  return fields;
}

}  // namespace

// Keeps the order of the list: step 1 gives "prologue_1", "prologue_idle_1" and so on, eight
// names, or six when the two ad endings are left out.
std::vector<std::string> LevelGenerator::StepAnimationNames(int step, bool adNames) {
  const std::vector<std::string> bases = {"prologue", "prologue_idle", "dap an", "dap an_idle",
                                          "dap an_ads", "dap an_ads_idle", "sai", "sai_idle"};
  std::vector<std::string> out;
  for (auto& b : bases)
    if (adNames || !b.starts_with("dap an_ads")) out.push_back(b + "_" + std::to_string(step));
  return out;
}

// Checks and builds in one pass and throws at the first mistake, so a returned level is complete.
// The cast comes first, then its skeleton and start states, then the animations, each of which
// starts from the state an earlier one left.
GeneratedLevel LevelGenerator::Generate(const nlohmann::json& doc, const std::string& file) const {
  Source src{doc, file};
  CheckKeys(doc, {"key", "name", "kind", "idea", "background", "cast", "points", "camera", "level", "scripts", "steps", "drag", "animations"}, file, "");
  GeneratedLevel out;
  out.key = ReadString(doc, "key", file, "", "", true);
  // The key becomes a file path, so empty parts, dots and slashes at either end are refused:
  // "story/l1" passes, "/l1" and "story//l1" do not.
  static const std::regex kKey("[A-Za-z0-9_-]+(/[A-Za-z0-9_-]+)*");
  if (!std::regex_match(out.key, kKey)) throw LevelGenError(file, "key", "'" + out.key + "' is not an asset key (folders/name)");
  out.kind = ReadString(doc, "kind", file, "", "story");
  if (out.kind != "story" && out.kind != "drag" && out.kind != "character")
    throw LevelGenError(file, "kind", "must be story, drag or character");
  const std::string name = ReadString(doc, "name", file, "", LastPart(out.key));
  auto points = ReadPoints(src);

  std::string dragObject;
  const nlohmann::json* drag = nullptr;
  // Read before the cast, because ReadCast has to know which member to keep out of the draw order.
  if (out.kind == "drag") {
    auto d = doc.find("drag");
    if (d == doc.end()) throw LevelGenError(file, "drag", "a drag level needs its draggable and target");
    drag = &*d;
    CheckKeys(*drag, {"object", "type", "target", "distance"}, file, "drag");
    dragObject = ReadString(*drag, "object", file, "drag", "", true);
  } else if (doc.contains("drag")) {
    throw LevelGenError(file, "drag", "only a drag level has one");
  }
  Cast cast = ReadCast(_rigs, src, dragObject);
  if (!dragObject.empty() && !cast.actors.count(dragObject))
    throw LevelGenError(file, "drag/object", "no cast member '" + dragObject + "'");

  // Must run before SetupStates and before any animation, since it completes the actors inside
  // cast.
  nlohmann::json skeleton = SetupSkeleton(cast, cast.order, name, file);
  StateMap start = SetupStates(cast, cast.order);
  std::vector<std::string>& names = out.animations;

  if (out.kind == "character") {
    if (doc.contains("steps")) throw LevelGenError(file, "steps", "a character has animations, not steps");
    auto anims = doc.find("animations");
    if (anims == doc.end() || !anims->is_object() || anims->empty())
      throw LevelGenError(file, "animations", "a character needs its animations by name");
    // Each one loops on its own from the setup pose, so none inherits another's end.
    for (auto it = anims->begin(); it != anims->end(); ++it)
      Animate(skeleton, names, cast, points, start, &it.value(), it.key(), true, file, "animations/" + it.key());
    // The JSON library writes object keys in sorted order, so the same source gives the same text
    // and an unchanged file need not be rewritten. A character has no level object, so this is its
    // one file.
    out.files.push_back({out.key + ".skeleton.json", skeleton.dump(1) + "\n"});
    return out;
  }

  nlohmann::json children = nlohmann::json::array();
  nlohmann::json camPoints = CameraPoints(src, children);
  nlohmann::json component = LevelFields(src);
  // Relative to the level's own folder: the key "story/l1" refers to "skeletons/l1.skeleton.json",
  // and the file itself goes to "story/skeletons/l1.skeleton.json".
  const std::string skeletonFile = "skeletons/" + LastPart(out.key) + ".skeleton.json";

  if (out.kind == "drag") {
    if (doc.contains("steps")) throw LevelGenError(file, "steps", "a drag level has one fixed step: use \"animations\"");
    auto anims = doc.find("animations");
    if (anims == doc.end() || !anims->is_object()) throw LevelGenError(file, "animations", "a drag level needs its animations");
    CheckKeys(*anims, {"prologue", "prologue_idle", "dap an", "dap an_idle"}, file, "animations");
    // The prologue's end state feeds both its idle and the winning animation. The end of an idle
    // is dropped, so nothing an idle changes may be counted on later.
    StateMap pro = Animate(skeleton, names, cast, points, start, Beats(*anims, "prologue"), "prologue_0", false, file, "animations/prologue");
    Animate(skeleton, names, cast, points, pro, Beats(*anims, "prologue_idle"), "prologue_idle_0", true, file, "animations/prologue_idle");
    StateMap win = Animate(skeleton, names, cast, points, pro, Beats(*anims, "dap an"), "dap an_0", false, file, "animations/dap an");
    Animate(skeleton, names, cast, points, win, Beats(*anims, "dap an_idle"), "dap an_idle_0", true, file, "animations/dap an_idle");

    // The draggable is its own object with its own skeleton, so it can follow the finger.
    const Actor& obj = cast.actors.at(dragObject);
    Cast single;
    // Placed at 0, 0 because the node below carries the position; using it here too would shift
    // the picture twice. The scale stays with the skeleton, as the node gets none.
    single.actors[dragObject] = MakeActor(dragObject, obj.rig, 0, 0, obj.scale);
    single.actors[dragObject].setup.face = obj.setup.face;
    single.palettes[dragObject] = cast.palettes.at(dragObject);
    if (cast.wear.count(dragObject)) single.wear[dragObject] = cast.wear.at(dragObject);
    nlohmann::json dragSkeleton = SetupSkeleton(single, {dragObject}, name + "_drag", file);
    dragSkeleton.erase("animations");
    // Size on the stage after scaling. The collider is centred in x and stands on y 0: a rig of
    // 200 by 300 at scale 0.5 covers x from -50 to 50 and y from 0 to 150.
    double w = obj.rig->width * obj.scale, h = obj.rig->height * obj.scale;
    nlohmann::json dragNode = Node("DragObject", {obj.x, obj.y});
    dragNode["skeleton"] = dragSkeleton;
    dragNode["components"] = nlohmann::json::array(
        {{{"type", "PolygonCollider2D"},
          {"points", {{Round(-w / 2), 0}, {Round(w / 2), 0}, {Round(w / 2), Round(h)}, {Round(-w / 2), Round(h)}}}}});
    children.push_back(dragNode);

    std::string type = ReadString(*drag, "type", file, "drag", "to_target");
    if (type != "to_target" && type != "anywhere") throw LevelGenError(file, "drag/type", "must be to_target or anywhere");
    double distance = ReadNumber(*drag, "distance", 2 * kPixelsPerUnit, file, "drag");
    if (distance <= 0) throw LevelGenError(file, "drag/distance", "must be greater than 0");
    // Where the draggable itself stands, used when an "anywhere" drag names no target.
    std::pair<double, double> target{obj.x, obj.y};
    if (auto t = drag->find("target"); t != drag->end()) {
      if (t->is_string()) {
        // Points are looked up first, so a point hides a cast member of the same name.
        auto p = points.find(*t);
        if (p != points.end()) target = p->second;
        else if (cast.actors.count(*t)) target = {cast.actors.at(*t).x, cast.actors.at(*t).y};
        else throw LevelGenError(file, "drag/target", "no point or cast member '" + t->get<std::string>() + "'");
      } else {
        target = ReadPoint(*t, file, "drag/target");
      }
    } else if (type == "to_target") {
      throw LevelGenError(file, "drag/target", "a drag onto a target needs the target");
    }
    children.push_back(Node("Target", target));
    // The drag hint slides its local x from 2 to -2.5 and jumps back. Its holder is placed, turned
    // and scaled so that sweep runs from the draggable to where it must go: onto the target, or far
    // enough towards the middle of the stage. The hand itself is turned and scaled back, so it stays
    // upright at its size; its fingertip rests on the draggable's middle.
    const double mid = h / 2;
    // The draggable's position is at the bottom of its picture, hence the half height; the same
    // small offset is used at both ends, so the sweep keeps its direction.
    std::pair<double, double> from{obj.x + 12, obj.y + mid - 50}, to;
    // A target on the draggable's own spot would give a sweep of length zero and a division by
    // zero below, so that case takes the sideways path too.
    if (type == "to_target" && (target.first != obj.x || target.second != obj.y)) {
      to = {target.first + 12, target.second + mid - 50};
    } else {
      const double way = obj.x > 0 ? -1 : 1;
      // Goes half as far again as the required distance: with the default 200 the hint sweeps 300
      // pixels. A draggable at x 0 is sent to the right.
      to = {from.first + way * distance * 1.5, from.second};
    }
    constexpr double kHintFrom = 2, kHintTo = -2.5;  // DOPDragTut's sweep, in holder units
    // Measured from the end back to the start, because the hint's local x falls during the sweep;
    // the holder's positive x axis must therefore point at the start.
    const double dx = from.first - to.first, dy = from.second - to.second;
    // The sweep is 4.5 units long, so a way of 450 pixels makes one holder unit 100 pixels.
    const double perUnit = std::hypot(dx, dy) / (kHintFrom - kHintTo);
    const double degrees = std::atan2(dy, dx) * 180 / std::numbers::pi;
    nlohmann::json hint = Node("DragTut", {kHintFrom, 0});
    // Cancels the holder's turn. The scale on the next line cancels its size: at 50 pixels per
    // unit the hand gets 2, and 50 times 2 is again 100.
    hint["rotation"] = Round(-degrees);
    hint["scale"] = {Round(kPixelsPerUnit / perUnit), Round(kPixelsPerUnit / perUnit), 1};
    hint["components"] = nlohmann::json::array(
        {{{"type", "SpriteRenderer"}, {"sprite", "icons/hand"}, {"pixelsPerUnit", 120}, {"sortingOrder", 20}},
         {{"type", "DOPDragTut"}}});
    // The holder's origin is local x 0, which lies 2 / 4.5 of the way along. From x 0 to x 450
    // that is x 200: local 2 then falls on 0 and local -2.5 on 450.
    nlohmann::json holder = Node("DragTutHolder", {from.first - dx * kHintFrom / (kHintFrom - kHintTo),
                                                   from.second - dy * kHintFrom / (kHintFrom - kHintTo)});
    holder["rotation"] = Round(degrees);
    holder["scale"] = {Round(perUnit), Round(perUnit), 1};
    holder["children"] = nlohmann::json::array({hint});
    children.push_back(holder);
    component["type"] = "DOPDragLevel";
    component["dragType"] = type == "to_target" ? 1 : 0;
    // The one distance of the source fills both fields, in stage pixels.
    component["distanceFromRootToPassLevel"] = distance;
    component["distanceToTargetToPassLevel"] = distance;
    component["objectToDrag"] = "DragObject";
    component["targetTf"] = "Target";
    // Just a default; the source's "level" object may name another.
    if (!component.contains("hideID")) component["hideID"] = "HideDragObject";
    component["points"] = camPoints;
  } else {
    if (doc.contains("animations")) throw LevelGenError(file, "animations", "a story level writes its animations per step");
    auto steps = doc.find("steps");
    if (steps == doc.end() || !steps->is_array() || steps->empty()) throw LevelGenError(file, "steps", "a story level needs at least one step");
    nlohmann::json stepData = nlohmann::json::array();
    // The first step starts from the setup pose, later ones from the right ending of the step
    // before.
    StateMap carry = start;
    for (size_t n = 0; n < steps->size(); ++n) {
      const nlohmann::json& step = (*steps)[n];
      std::string at = "steps[" + std::to_string(n) + "]";
      CheckKeys(step, {"options", "camera", "ad_names", "prologue", "prologue_idle", "dap an", "dap an_idle", "dap an_ads", "dap an_ads_idle", "sai", "sai_idle"}, file, at);
      auto opts = step.find("options");
      if (opts == step.end() || !opts->is_array() || opts->size() < 2 || opts->size() > 4)
        throw LevelGenError(file, at + "/options", "a step needs 2 to 4 options");
      nlohmann::json optionDatas = nlohmann::json::array();
      int right = 0, ads = 0;
      for (size_t i = 0; i < opts->size(); ++i) {
        const auto& o = (*opts)[i];
        std::string oat = at + "/options[" + std::to_string(i) + "]";
        CheckKeys(o, {"picture", "right", "ads"}, file, oat);
        bool isRight = ReadBool(o, "right", file, oat), isAds = ReadBool(o, "ads", file, oat);
        if (isRight && isAds) throw LevelGenError(file, oat, "the ad option plays its own ending; it is not also the right one");
        // The flags are added up as 0 or 1, and the totals are checked once all options are read.
        right += isRight;
        ads += isAds;
        std::string picture = ReadString(o, "picture", file, oat, "", true);
        // With no art sources loaded the set is empty and picture names go unchecked.
        if (!_pictures.empty() && !_pictures.count(picture))
          throw LevelGenError(file, oat + "/picture", "no picture '" + picture + "' in the art sources");
        optionDatas.push_back({{"optionIndex", i},
                               {"optionStage", isRight},
                               {"optionAds", isAds},
                               {"optionSprite", picture}});
      }
      if (right != 1) throw LevelGenError(file, at + "/options", "exactly one option must be right (found " + std::to_string(right) + ")");
      if (ads > 1) throw LevelGenError(file, at + "/options", "at most one ad option");
      if (ads == 0 && (step.contains("dap an_ads") || step.contains("dap an_ads_idle")))
        throw LevelGenError(file, at + "/dap an_ads", "this step has no ad option");
      // "ad_names": false leaves the ad ending names out, as older levels were made; the game then
      // plays the first step with its first two options only, so nothing may depend on the third.
      bool adNames = true;
      if (auto an = step.find("ad_names"); an != step.end()) {
        if (!an->is_boolean()) throw LevelGenError(file, at + "/ad_names", "true or false is expected");
        adNames = *an;
      }
      if (!adNames) {
        if (step.contains("dap an_ads") || step.contains("dap an_ads_idle"))
          throw LevelGenError(file, at + "/dap an_ads", "a step without the ad names has no ad ending");
        // True just for the first step with exactly three options. In that case the third may be
        // the ad option but not the right one; with two or four options, or on a later step, an ad
        // option without its names is refused.
        bool dropsThird = n == 0 && opts->size() == 3;
        if (ads && !(dropsThird && (*opts)[2].value("ads", false)))
          throw LevelGenError(file, at + "/ad_names", "only the third of three options on the first step may be an ad option without its ending (the game drops it)");
        if (dropsThird && (*opts)[2].value("right", false))
          throw LevelGenError(file, at + "/ad_names", "the right option would be dropped with the third option");
      }
      const std::string N = "_" + std::to_string(n);
      // All endings of the step branch from the state after this prologue, so the right, ad and
      // wrong endings do not affect each other.
      StateMap pro = Animate(skeleton, names, cast, points, carry, Beats(step, "prologue"), "prologue" + N, false, file, at + "/prologue");
      Animate(skeleton, names, cast, points, pro, Beats(step, "prologue_idle"), "prologue_idle" + N, true, file, at + "/prologue_idle");
      StateMap win = Animate(skeleton, names, cast, points, pro, Beats(step, "dap an"), "dap an" + N, false, file, at + "/dap an");
      Animate(skeleton, names, cast, points, win, Beats(step, "dap an_idle"), "dap an_idle" + N, true, file, at + "/dap an_idle");
      if (ads && adNames) {
        StateMap adWin = Animate(skeleton, names, cast, points, pro, Beats(step, "dap an_ads"), "dap an_ads" + N, false, file, at + "/dap an_ads");
        Animate(skeleton, names, cast, points, adWin, Beats(step, "dap an_ads_idle"), "dap an_ads_idle" + N, true, file, at + "/dap an_ads_idle");
      } else if (adNames) {
        // Without an ad option the ad ending is the right one, so every step has every ending name.
        skeleton["animations"]["dap an_ads" + N] = skeleton["animations"]["dap an" + N];
        // Copies finished JSON, so the right ending and its idle have to be built before this
        // point.
        skeleton["animations"]["dap an_ads_idle" + N] = skeleton["animations"]["dap an_idle" + N];
      }
      StateMap lose = Animate(skeleton, names, cast, points, pro, Beats(step, "sai"), "sai" + N, false, file, at + "/sai");
      Animate(skeleton, names, cast, points, lose, Beats(step, "sai_idle"), "sai_idle" + N, true, file, at + "/sai_idle");
      carry = win;  // the next prologue follows the right answer

      // A step without a camera object still gets this entry, with the camera at rest and no
      // points.
      nlohmann::json cam = {{"moveCamera", false}, {"delayMove", 0}, {"listPoints", nlohmann::json::array()}};
      if (auto c = step.find("camera"); c != step.end()) {
        CheckKeys(*c, {"move", "delay", "points"}, file, at + "/camera");
        cam["moveCamera"] = ReadBool(*c, "move", file, at + "/camera");
        cam["delayMove"] = ReadNumber(*c, "delay", 0, file, at + "/camera");
        if (auto p = c->find("points"); p != c->end()) {
          if (!p->is_array()) throw LevelGenError(file, at + "/camera/points", "a list of [x, y] is expected");
          for (size_t i = 0; i < p->size(); ++i) {
            // The step number in the name keeps these nodes apart from the level's own "CamPoint_"
            // nodes and from other steps: the first point of step 1 is "Step1_CamPoint_0".
            std::string cn = "Step" + std::to_string(n) + "_CamPoint_" + std::to_string(i);
            children.push_back(Node(cn, ReadPoint((*p)[i], file, at + "/camera/points[" + std::to_string(i) + "]")));
            cam["listPoints"].push_back(cn);
          }
        }
      }
      // The camera data is a list holding one entry.
      stepData.push_back({{"optionDatas", optionDatas}, {"camData", nlohmann::json::array({cam})}});
    }
    component["type"] = "LevelBase";
    component["steps"] = stepData;
    component["points"] = camPoints;
  }

  // The level's main component comes first in the list; scripts are added behind it.
  nlohmann::json components = nlohmann::json::array({component});
  // Scripts the game places beside a story level's component, by type name; they take no fields.
  if (auto sc = doc.find("scripts"); sc != doc.end()) {
    static const std::set<std::string> kScripts = {"Level33"};
    if (out.kind != "story") throw LevelGenError(file, "scripts", "only a story level carries scripts");
    if (!sc->is_array()) throw LevelGenError(file, "scripts", "a list of script names is expected");
    for (size_t i = 0; i < sc->size(); ++i) {
      const std::string at = "scripts[" + std::to_string(i) + "]";
      if (!(*sc)[i].is_string() || !kScripts.count((*sc)[i].get<std::string>()))
        throw LevelGenError(file, at, "not a level script (known: Level33)");
      components.push_back({{"type", (*sc)[i].get<std::string>()}});
    }
  }
  // Everything below is placed in stage pixels, and this scale of 0.01 turns them into world
  // units: the stage's 1080 pixels become 10.8 units.
  nlohmann::json level = {{"name", name},
                          {"scale", {1 / kPixelsPerUnit, 1 / kPixelsPerUnit, 1}},
                          {"skeleton", skeletonFile},
                          {"components", components},
                          {"children", children}};
  out.files.push_back({out.key + ".level.json", level.dump(1) + "\n"});
  // Folder puts the level's folder in front, so the relative path written in the level leads to
  // this file.
  out.files.push_back({Folder(out.key) + skeletonFile, skeleton.dump(1) + "\n"});
  return out;
}

// Looks at the files directly in the folder, not in subfolders; a folder that does not exist
// throws.
std::set<std::string> ReadPictureKeys(const std::filesystem::path& artDir) {
  std::set<std::string> keys;
  std::vector<std::filesystem::path> files;
  for (auto& e : std::filesystem::directory_iterator(artDir))
    if (e.path().extension() == ".json") files.push_back(e.path());
  // The order of a directory listing is not fixed. Sorting makes the same bad file be reported
  // first on every run; the keys themselves end up in a set.
  std::sort(files.begin(), files.end());
  for (auto& f : files) {
    nlohmann::json doc = ReadJsonFile(f);
    // A file without a list of pictures adds nothing, and entries without a text key are passed
    // over, so neither stops the run.
    if (auto p = doc.find("pictures"); p != doc.end() && p->is_array())
      for (auto& pic : *p)
        if (pic.is_object() && pic.contains("key") && pic["key"].is_string()) keys.insert(pic["key"].get<std::string>());
  }
  return keys;
}

}  // namespace tt
