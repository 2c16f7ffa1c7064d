// Reader for skeleton files. Every step knows the path of the element it reads, so a refusal names
// it exactly. Sections: value helpers (numbers, strings, colours, curves); header, bones and slots;
// skins and attachments; animations (key rows, timelines, draw order, events); entry points.
#include "engine/skeleton/skeleton_json.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace tt {

using json = nlohmann::json;

// The base class is initialised before the members, so the full message is put together while the
// three strings are still intact; only then are they moved into the fields.
SkeletonLoadError::SkeletonLoadError(std::string file, std::string element, std::string reason)
    : std::runtime_error(file + ": " + element + ": " + reason),
      _file(std::move(file)),
      _element(std::move(element)),
      _reason(std::move(reason)) {}

namespace {

// An empty path stands for the root, so a top-level field is reported as "bones" and not "/bones".
// Deeper ones build up piece by piece, as in "bones/hip/parent".
std::string Join(const std::string& path, std::string_view child) {
  return path.empty() ? std::string(child) : path + "/" + std::string(child);
}
std::string Indexed(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

// The parser stores whole, unsigned and fractional numbers as different types; the default case
// gives them one name, since an author sees no difference between them.
const char* TypeName(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    case json::value_t::discarded: return "nothing";
    default: return "a number";
  }
}

struct Easing {
  std::string_view name;
  Curve curve;
};
// Named curves spare generated files from repeating the common control points.
const Easing kEasings[] = {
    {"linear", Curve::Linear()},
    {"stepped", Curve::Stepped()},
    {"ease", Curve::Bezier(0.25f, 0.1f, 0.25f, 1.f)},
    {"easeIn", Curve::Bezier(0.42f, 0.f, 1.f, 1.f)},
    {"easeOut", Curve::Bezier(0.f, 0.f, 0.58f, 1.f)},
    {"easeInOut", Curve::Bezier(0.42f, 0.f, 0.58f, 1.f)},
};

// Turns one parsed document into skeleton data. The read methods fill _data in place and look up
// names in what earlier ones stored there, so their order matters. A refusal throws out of Read,
// so a caller never receives a partly filled skeleton.
class Reader {
 public:
  explicit Reader(std::string file) : _file(std::move(file)) {}

  // Bones come first because slots name them, then slots because skins are keyed by slot. The
  // setup attachments can be checked only when the skins are in, and animations come last because
  // they refer to bones, slots and attachments.
  std::shared_ptr<SkeletonData> Read(const json& root) {
    auto data = std::make_shared<SkeletonData>();
    // A plain pointer for the helpers; the shared pointer here keeps the data alive while they
    // run.
    _data = data.get();
    data->file = _file;
    Expect(root, json::value_t::object, "(root)");
    CheckFields(root, {"skeleton", "bones", "slots", "attachments", "skins", "animations"}, "");
    if (root.contains("skeleton")) ReadHeader(root["skeleton"]);
    ReadBones(root);
    ReadSlots(root);
    // Created even when the file has no "attachments", because AnySkinHas uses the default skin
    // without a null check.
    data->defaultSkin = std::make_unique<Skin>("default");
    if (root.contains("attachments")) ReadSkinBody(root["attachments"], *data->defaultSkin, "attachments");
    if (root.contains("skins")) ReadSkins(root["skins"]);
    CheckSetupAttachments();
    // ReadSlots returns before indexing when the file has no slots. Without this call the bone
    // index would then be empty and ReadAnimations would refuse valid bone names.
    data->Index();
    if (root.contains("animations")) ReadAnimations(root["animations"]);
    // The second pass adds the animation names, which did not exist at the first one.
    data->Index();
    return data;
  }

 private:
  // Being noreturn, it can end a branch of a function that returns a value. Code after a call to
  // it may rely on the tested condition.
  [[noreturn]] void Fail(const std::string& element, const std::string& reason) const {
    throw SkeletonLoadError(_file, element.empty() ? "(root)" : element, reason);
  }

  void Expect(const json& v, json::value_t type, const std::string& path) const {
    // number_float stands for a number of any kind here: a plain 30 is parsed as an integer type
    // and would fail an exact comparison.
    bool ok = v.type() == type || (type == json::value_t::number_float && v.is_number());
    if (!ok) {
      const char* want = type == json::value_t::object  ? "an object"
                         : type == json::value_t::array ? "an array"
                         : type == json::value_t::string ? "a string"
                         : type == json::value_t::boolean ? "a boolean"
                                                          : "a number";
      Fail(path, std::string("expected ") + want + ", found " + TypeName(v));
    }
  }

  // Keys starting with '_' are free for notes and tool data; anything else unknown is a typo.
  void CheckFields(const json& obj, std::initializer_list<std::string_view> allowed, const std::string& path) const {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      const std::string& key = it.key();
      // The empty key is tested first and is not exempt, so it goes on to the list and is refused
      // as unknown.
      if (!key.empty() && key[0] == '_') continue;
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
        Fail(Join(path, key), "unknown field \"" + key + "\"");
    }
  }

  // The value is checked as a double before it is narrowed. The limit of 1e9 also keeps the later
  // conversions to int in range, such as event integers and draw order offsets.
  float Number(const json& v, const std::string& path) const {
    if (!v.is_number()) Fail(path, std::string("expected a number, found ") + TypeName(v));
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e9) Fail(path, "number out of range");
    return static_cast<float>(d);
  }
  // The default applies only when the key is absent. A key that is present with null goes on to
  // the check above and is refused as not being a number.
  float Number(const json& obj, const char* key, float def, const std::string& path) const {
    auto it = obj.find(key);
    return it == obj.end() ? def : Number(*it, Join(path, key));
  }
  // For values that have no sensible default: an absent key is an error at the path where it
  // should have been.
  float RequireNumber(const json& obj, const char* key, const std::string& path) const {
    if (!obj.contains(key)) Fail(Join(path, key), "missing");
    return Number(obj[key], Join(path, key));
  }
  std::string String(const json& obj, const char* key, const std::string& def, const std::string& path) const {
    auto it = obj.find(key);
    if (it == obj.end()) return def;
    Expect(*it, json::value_t::string, Join(path, key));
    return it->get<std::string>();
  }
  // Absent and empty are reported as separate errors. Names go through here, so an element read
  // this way can be used in later paths and look-ups without another test for an empty name.
  std::string RequireString(const json& obj, const char* key, const std::string& path) const {
    if (!obj.contains(key)) Fail(Join(path, key), "missing");
    std::string s = String(obj, key, "", path);
    if (s.empty()) Fail(Join(path, key), "must not be empty");
    return s;
  }
  bool Bool(const json& obj, const char* key, bool def, const std::string& path) const {
    auto it = obj.find(key);
    if (it == obj.end()) return def;
    Expect(*it, json::value_t::boolean, Join(path, key));
    return it->get<bool>();
  }

  // "#rrggbb", "#rrggbbaa", with or without '#'.
  Color ParseColor(const json& v, const std::string& path) const {
    if (!v.is_string()) Fail(path, std::string("expected a colour string, found ") + TypeName(v));
    std::string s = v.get<std::string>();
    if (!s.empty() && s[0] == '#') s.erase(0, 1);
    // The cast to unsigned char is needed because isxdigit is undefined for negative values, which
    // a plain char can hold for non-ASCII text.
    bool hex = std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    // An empty string passes the hex test, as there is no character to fail it, so the length
    // check is what refuses it. The message quotes the text as written, including its '#'.
    if (!hex || (s.size() != 6 && s.size() != 8))
      Fail(path, "colour \"" + v.get<std::string>() + "\" is not #rrggbb or #rrggbbaa");
    // Takes two digits at a time, so "ff8000" gives 255, 128 and 0, and with only six digits alpha
    // becomes 255. stoi cannot throw here because the digits and the length were checked above.
    auto byte = [&](int i) { return static_cast<uint8_t>(std::stoi(s.substr(i * 2, 2), nullptr, 16)); };
    return Color::FromRGBA8(byte(0), byte(1), byte(2), s.size() == 8 ? byte(3) : 255);
  }
  Color ColorField(const json& obj, const char* key, Color def, const std::string& path) const {
    auto it = obj.find(key);
    return it == obj.end() ? def : ParseColor(*it, Join(path, key));
  }

  // A curve is either one of the names in kEasings, matched exactly, or four control numbers. Both
  // forms end in the same Curve type, so the key readers need not know which was used.
  Curve ParseCurve(const json& v, const std::string& path) const {
    if (v.is_string()) {
      std::string name = v.get<std::string>();
      for (const auto& e : kEasings)
        if (e.name == name) return e.curve;
      Fail(path, "unknown curve \"" + name + "\" (linear, stepped, ease, easeIn, easeOut, easeInOut or [x1, y1, x2, y2])");
    }
    if (!v.is_array() || v.size() != 4) Fail(path, "a curve is a name or [x1, y1, x2, y2]");
    float c[4];
    for (int i = 0; i < 4; ++i) c[i] = Number(v[i], Indexed(path, i));
    // With both x values in this range the bezier never runs backwards in time, so a moment has a
    // single value. The y values are left free, which lets a curve overshoot: [0.3, 1.5, 0.7, 1]
    // is accepted.
    if (c[0] < 0 || c[0] > 1 || c[2] < 0 || c[2] > 1)
      Fail(path, "bezier x1 and x2 must lie in [0, 1]");
    return Curve::Bezier(c[0], c[1], c[2], c[3]);
  }

  // ---- header, bones, slots

  void ReadHeader(const json& h) {
    Expect(h, json::value_t::object, "skeleton");
    CheckFields(h, {"name", "width", "height", "format"}, "skeleton");
    _data->name = String(h, "name", "", "skeleton");
    _data->width = Number(h, "width", 0, "skeleton");
    _data->height = Number(h, "height", 0, "skeleton");
    // A header without "format" counts as format 1, and so does a file with no header at all,
    // since this method is then not called.
    float format = Number(h, "format", 1, "skeleton");
    if (format != 1) Fail("skeleton/format", "format " + std::to_string(static_cast<int>(format)) + " is not supported (1 is)");
  }

  void ReadBones(const json& root) {
    if (!root.contains("bones")) Fail("bones", "missing: a skeleton needs at least one bone");
    const json& bones = root["bones"];
    Expect(bones, json::value_t::array, "bones");
    if (bones.empty()) Fail("bones", "a skeleton needs at least one bone");
    // Holds only the bones read so far. A parent found in it is therefore an earlier bone, which
    // gives the order that BoneData promises and rules out cycles and self-parenting.
    std::unordered_map<std::string, int> seen;
    for (size_t i = 0; i < bones.size(); ++i) {
      std::string path = Indexed("bones", i);
      const json& b = bones[i];
      Expect(b, json::value_t::object, path);
      CheckFields(b, {"name", "parent", "x", "y", "rotation", "scaleX", "scaleY", "scale", "length"}, path);
      BoneData bd;
      bd.index = static_cast<int>(i);
      bd.name = RequireString(b, "name", path);
      // Once the name is known, messages use it in place of the position: "bones/hip" is easier to
      // find than "bones[7]".
      path = "bones/" + bd.name;
      if (seen.count(bd.name)) Fail(path, "a bone of this name already exists");
      if (b.contains("parent")) {
        std::string parent = String(b, "parent", "", path);
        auto it = seen.find(parent);
        // The first bone meets an empty map, so it cannot name a parent either. With "hip" at 0
        // and "leg" after it, leg gets parent 0; listed the other way round, leg is refused here.
        if (it == seen.end()) Fail(Join(path, "parent"), "parent bone \"" + parent + "\" is not listed before this bone");
        bd.parent = it->second;
      } else if (i > 0) {
        Fail(Join(path, "parent"), "missing: only the first bone is the root");
      }
      bd.x = Number(b, "x", 0, path);
      bd.y = Number(b, "y", 0, path);
      bd.rotation = Number(b, "rotation", 0, path);
      // "scale" only supplies the default for the two axes. A bone with scale 2 and scaleX 3 ends
      // up with 3 and 2.
      float scale = Number(b, "scale", 1, path);
      bd.scaleX = Number(b, "scaleX", scale, path);
      bd.scaleY = Number(b, "scaleY", scale, path);
      bd.length = Number(b, "length", 0, path);
      seen.emplace(bd.name, bd.index);
      _data->bones.push_back(std::move(bd));
    }
  }

  void ReadSlots(const json& root) {
    if (!root.contains("slots")) return;
    const json& slots = root["slots"];
    Expect(slots, json::value_t::array, "slots");
    // The data's own bone index has not been built at this point, so the names are mapped locally.
    std::unordered_map<std::string, int> bones;
    for (const auto& b : _data->bones) bones.emplace(b.name, b.index);
    std::set<std::string> seen;
    // Slots wait here with their sort value, because their final index is known only after the
    // sort.
    std::vector<std::pair<float, SlotData>> ordered;
    bool anyOrder = false;
    for (size_t i = 0; i < slots.size(); ++i) {
      std::string path = Indexed("slots", i);
      const json& s = slots[i];
      Expect(s, json::value_t::object, path);
      CheckFields(s, {"name", "bone", "color", "attachment", "order"}, path);
      SlotData sd;
      sd.name = RequireString(s, "name", path);
      path = "slots/" + sd.name;
      if (!seen.insert(sd.name).second) Fail(path, "a slot of this name already exists");
      std::string bone = RequireString(s, "bone", path);
      auto it = bones.find(bone);
      if (it == bones.end()) Fail(Join(path, "bone"), "no bone named \"" + bone + "\"");
      sd.bone = it->second;
      sd.color = ColorField(s, "color", Color::White(), path);
      // A null attachment is read like an absent one: the slot shows nothing in the setup pose.
      // Whether a given name exists is checked later, after the skins are read.
      if (s.contains("attachment") && !s["attachment"].is_null()) sd.attachment = String(s, "attachment", "", path);
      anyOrder = anyOrder || s.contains("order");
      // Slots without "order" use their list position, so the two kinds mix. With a, b, c at 0, 1,
      // 2, giving c an order of 0.5 yields a, c, b. On a tie the stable sort keeps list order, so
      // c with order 0 comes after a.
      float order = Number(s, "order", static_cast<float>(i), path);
      ordered.emplace_back(order, std::move(sd));
    }
    // Slots are kept in setup draw order; "order" moves a slot without reordering the list.
    if (anyOrder)
      std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [order, sd] : ordered) {
      // The index is given after sorting and equals the setup draw position. Draw order offsets
      // are added to this index, so the two must stay the same.
      sd.index = static_cast<int>(_data->slots.size());
      _data->slots.push_back(std::move(sd));
    }
    // The skins are read next and look up their slots by name, which needs this index.
    _data->Index();
  }

  // ---- skins and attachments

  void ReadSkins(const json& skins) {
    // The json object type keeps its members sorted by key, so skins are added in name order.
    Expect(skins, json::value_t::object, "skins");
    for (auto it = skins.begin(); it != skins.end(); ++it) {
      std::string path = "skins/" + it.key();
      if (it.key().empty()) Fail(path, "a skin needs a name");
      // FindSkin tries the default skin first, so a second skin of that name could not be reached.
      if (it.key() == "default") Fail(path, "\"default\" is the skin under \"attachments\"");
      auto skin = std::make_unique<Skin>(it.key());
      ReadSkinBody(it.value(), *skin, path);
      _data->skins.push_back(std::move(skin));
    }
  }

  // Used for the default skin and for named ones, which share a layout: slot name, then attachment
  // name, then the attachment. An empty object is accepted at either level and adds nothing.
  void ReadSkinBody(const json& body, Skin& skin, const std::string& path) {
    Expect(body, json::value_t::object, path);
    for (auto s = body.begin(); s != body.end(); ++s) {
      std::string slotPath = Join(path, s.key());
      // Attachments are stored under the slot's index in sorted order, so the slots have to be
      // final before this runs.
      int slot = _data->FindSlotIndex(s.key());
      if (slot < 0) Fail(slotPath, "no slot named \"" + s.key() + "\"");
      Expect(s.value(), json::value_t::object, slotPath);
      for (auto a = s.value().begin(); a != s.value().end(); ++a) {
        std::string attPath = Join(slotPath, a.key());
        if (a.key().empty()) Fail(attPath, "an attachment needs a name");
        skin.SetAttachment(slot, ReadAttachment(a.key(), a.value(), attPath));
      }
    }
  }

  std::vector<Vec2> Points(const json& obj, const std::string& path) const {
    if (!obj.contains("points")) Fail(Join(path, "points"), "missing");
    const json& pts = obj["points"];
    std::string p = Join(path, "points");
    Expect(pts, json::value_t::array, p);
    // The count is tested for evenness first, because the loop below reads two entries at a time
    // and would step past the end on an odd one.
    if (pts.size() % 2 != 0) Fail(p, "points are x, y pairs: the count must be even");
    // Six numbers are three corners: [0, 0, 10, 0, 10, 5] gives (0, 0), (10, 0) and (10, 5).
    if (pts.size() < 6) Fail(p, "a polygon needs at least 3 points");
    std::vector<Vec2> out;
    for (size_t i = 0; i < pts.size(); i += 2) out.push_back({Number(pts[i], Indexed(p, i)), Number(pts[i + 1], Indexed(p, i + 1))});
    return out;
  }

  // The type is read first because it decides which fields are allowed. Then come the shared
  // placement and paint fields, the type's own fields, and finally the geometry made from them.
  Attachment ReadAttachment(const std::string& name, const json& a, const std::string& path) {
    Expect(a, json::value_t::object, path);
    Attachment att;
    att.name = name;
    std::string type = RequireString(a, "type", path);
    if (!ParseAttachmentType(type, &att.type))
      Fail(Join(path, "type"), "unknown attachment type \"" + type + "\" (rect, roundrect, ellipse, polygon, path, image, text, hitbox)");
    // The lists are per type, so a field that is fine elsewhere is still refused where it has no
    // effect, such as "radius" on a plain rect. A new type needs a case here as well as in the
    // second switch if it has fields of its own.
    switch (att.type) {
      case AttachmentType::Rect:
      case AttachmentType::Ellipse:
        CheckFields(a, {"type", "x", "y", "rotation", "scaleX", "scaleY", "width", "height", "fill", "stroke", "strokeWidth"}, path);
        break;
      case AttachmentType::RoundedRect:
        CheckFields(a, {"type", "x", "y", "rotation", "scaleX", "scaleY", "width", "height", "radius", "fill", "stroke", "strokeWidth"}, path);
        break;
      case AttachmentType::Polygon:
        CheckFields(a, {"type", "x", "y", "rotation", "scaleX", "scaleY", "points", "fill", "stroke", "strokeWidth"}, path);
        break;
      case AttachmentType::Path:
        CheckFields(a, {"type", "x", "y", "rotation", "scaleX", "scaleY", "d", "fill", "stroke", "strokeWidth"}, path);
        break;
      case AttachmentType::Image:
        CheckFields(a, {"type", "x", "y", "rotation", "scaleX", "scaleY", "width", "height", "texture", "region", "color"}, path);
        break;
      case AttachmentType::Text:
        CheckFields(a, {"type", "x", "y", "rotation", "scaleX", "scaleY", "width", "height", "text", "font", "size", "align", "color"}, path);
        break;
      case AttachmentType::Hitbox:
        CheckFields(a, {"type", "x", "y", "rotation", "scaleX", "scaleY", "points", "width", "height"}, path);
        break;
    }
    att.x = Number(a, "x", 0, path);
    att.y = Number(a, "y", 0, path);
    att.rotation = Number(a, "rotation", 0, path);
    att.scaleX = Number(a, "scaleX", 1, path);
    att.scaleY = Number(a, "scaleY", 1, path);
    // Types that do not take a size cannot get this far with one, as CheckFields has refused it,
    // so they keep 0.
    att.width = Number(a, "width", 0, path);
    att.height = Number(a, "height", 0, path);

    bool shape = att.type == AttachmentType::Rect || att.type == AttachmentType::RoundedRect ||
                 att.type == AttachmentType::Ellipse || att.type == AttachmentType::Polygon ||
                 att.type == AttachmentType::Path;
    if (shape) {
      // Presence of the key decides, not its value: "fill": null is refused by ParseColor and does
      // not mean unfilled. To leave a shape unfilled, leave the key out.
      att.filled = a.contains("fill");
      if (att.filled) att.fill = ParseColor(a["fill"], Join(path, "fill"));
      att.stroked = a.contains("stroke");
      if (att.stroked) att.stroke = ParseColor(a["stroke"], Join(path, "stroke"));
      att.strokeWidth = Number(a, "strokeWidth", 1, path);
      // Checked for a shape without a stroke too, so a zero width is not a way to switch the
      // outline off; omitting "stroke" is.
      if (att.strokeWidth <= 0) Fail(Join(path, "strokeWidth"), "must be greater than 0");
      if (!att.filled && !att.stroked) Fail(path, "a shape needs a \"fill\", a \"stroke\" or both");
    }
    switch (att.type) {
      case AttachmentType::RoundedRect: att.radius = Number(a, "radius", 0, path); break;
      case AttachmentType::Polygon: att.contours.push_back({Points(a, path), true}); break;
      case AttachmentType::Hitbox:
        // Points take precedence: when a hitbox has both, the outline comes from the points and
        // the size is not required to be positive.
        if (a.contains("points")) {
          att.contours.push_back({Points(a, path), true});
        } else {
          // A box hit area: width and height around the placement point.
          if (att.width <= 0 || att.height <= 0) Fail(path, "a hitbox needs \"points\" or a positive \"width\" and \"height\"");
          // A 40 by 20 box gets its corners at (-20, -10), (20, -10), (20, 10) and (-20, 10), so
          // the placement point is its centre.
          float hw = att.width / 2, hh = att.height / 2;
          att.contours.push_back({{{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}}, true});
        }
        break;
      case AttachmentType::Path: {
        std::string d = RequireString(a, "d", path);
        std::string why;
        // The path parser fills in the reason, which is reported at the "d" field itself.
        if (!ParsePathData(d, &att.contours, &why)) Fail(Join(path, "d"), why);
        break;
      }
      case AttachmentType::Image: {
        att.texture = RequireString(a, "texture", path);
        att.tint = ColorField(a, "color", Color::White(), path);
        if (a.contains("region")) {
          const json& r = a["region"];
          std::string rp = Join(path, "region");
          // The length is checked before the four entries are read by position.
          if (!r.is_array() || r.size() != 4) Fail(rp, "a region is [x, y, width, height] in texture pixels");
          att.regionSet = true;
          att.regionX = Number(r[0], Indexed(rp, 0));
          att.regionY = Number(r[1], Indexed(rp, 1));
          att.regionWidth = Number(r[2], Indexed(rp, 2));
          att.regionHeight = Number(r[3], Indexed(rp, 3));
          // Only the lower bounds are tested. The texture is not opened here, so a region is not
          // compared with its real size.
          if (att.regionX < 0 || att.regionY < 0 || att.regionWidth <= 0 || att.regionHeight <= 0)
            Fail(rp, "the region must have a positive size and lie at non-negative pixels");
          // An unsized image shows its region one pixel to one unit.
          if (!a.contains("width")) att.width = att.regionWidth;
          // Width and height fall back separately. A region of 64 by 32 with only "width": 128
          // gives an image of 128 by 32, without keeping the proportions.
          if (!a.contains("height")) att.height = att.regionHeight;
        }
        // Placed after the region fallback so that a region alone is enough. With neither a size
        // nor a region both values are still 0 and the image is refused.
        if (att.width <= 0 || att.height <= 0) Fail(path, "an image needs a positive \"width\" and \"height\" (or a \"region\")");
        break;
      }
      case AttachmentType::Text: {
        // The key is required but its text may be empty, which is why RequireString is not used.
        if (!a.contains("text")) Fail(Join(path, "text"), "missing");
        att.text = String(a, "text", "", path);
        att.font = String(a, "font", "", path);
        att.fontSize = Number(a, "size", 32, path);
        if (att.fontSize <= 0) Fail(Join(path, "size"), "must be greater than 0");
        att.textColor = ColorField(a, "color", Color::White(), path);
        std::string align = String(a, "align", "center", path);
        if (align == "left") att.align = TextAlign::Left;
        else if (align == "center") att.align = TextAlign::Center;
        else if (align == "right") att.align = TextAlign::Right;
        else Fail(Join(path, "align"), "align is \"left\", \"center\" or \"right\"");
        break;
      }
      default: break;
    }
    std::string why;
    // Runs last because it takes the finished attachment, with size, radius, contours and text
    // already set. A failure concerns the attachment as a whole, so it is reported at its own
    // path.
    if (!BuildGeometry(att, &why)) Fail(path, why);
    return att;
  }

  // Looks through the default skin and then the named ones. Which skin will be worn is not known
  // while loading, so a name is accepted if at least one skin has it for this slot.
  bool AnySkinHas(int slot, const std::string& name) const {
    if (_data->defaultSkin->GetAttachment(slot, name)) return true;
    for (const auto& s : _data->skins)
      if (s->GetAttachment(slot, name)) return true;
    return false;
  }

  // Has to wait until both "attachments" and "skins" are read, since a slot may show something
  // that only a named skin provides.
  void CheckSetupAttachments() const {
    for (const auto& s : _data->slots)
      if (!s.attachment.empty() && !AnySkinHas(s.index, s.attachment))
        Fail("slots/" + s.name + "/attachment", "no skin has an attachment \"" + s.attachment + "\" for this slot");
  }

  // ---- animations

  // Key rows come as objects ({"time": 0.5, "value": 30, "curve": "stepped"}) or, to keep generated
  // files small, as arrays ([0.5, 30, "stepped"]).
  struct KeyRow {
    // Both fields keep these defaults when the key leaves them out; the curve is then whatever a
    // default Curve is.
    float time = 0;
    Curve curve;
  };

  // Equal times pass, so a value can jump: 0, 0.5, 0.5 is accepted, while 0.5 followed by 0.2 is
  // refused. Callers start previous at 0 and update it after this check.
  void CheckTime(float time, float previous, const std::string& path) const {
    if (time < 0) Fail(path, "key time must not be negative");
    if (time < previous) Fail(path, "keys must be in time order");
  }

  // values: how many numbers follow the time in the array form; names: their object-form keys.
  void ReadCurveKeys(const json& keys, const std::string& path, int values, std::initializer_list<const char*> names,
                     float def, float* maxTime, CurveTimeline& tl) {
    Expect(keys, json::value_t::array, path);
    if (keys.empty()) Fail(path, "a timeline needs at least one key");
    float previous = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
      std::string kp = Indexed(path, i);
      const json& k = keys[i];
      // Fields left out of an object key take def: 0 for rotation, translation and 1 for scale and
      // alpha, so a missing field means no change. Two places are enough because values is 1 or 2.
      float v[2] = {def, def};
      KeyRow row;
      if (k.is_array()) {
        size_t n = k.size();
        // For two values an array has 3 or 4 entries, as in [0.5, 10, 20] or [0.5, 10, 20,
        // "ease"]; for one value it has 2 or 3. The last, optional entry is the curve.
        if (n < static_cast<size_t>(1 + values) || n > static_cast<size_t>(2 + values))
          Fail(kp, "a key is [time, " + std::string(values == 1 ? "value" : "x, y") + "] with an optional curve");
        row.time = Number(k[0], Indexed(kp, 0));
        for (int j = 0; j < values; ++j) v[j] = Number(k[1 + j], Indexed(kp, 1 + j));
        if (n == static_cast<size_t>(2 + values)) row.curve = ParseCurve(k[1 + values], Indexed(kp, 1 + values));
      } else if (k.is_object()) {
        // The field names vary by timeline, so the list is put together here and CheckFields,
        // which takes a fixed list, is not used. Notes starting with '_' are skipped in the same
        // way.
        std::vector<std::string_view> allowed{"time", "curve"};
        for (const char* nm : names) allowed.push_back(nm);
        for (auto it = k.begin(); it != k.end(); ++it)
          if (it.key()[0] != '_' && std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
            Fail(Join(kp, it.key()), "unknown field \"" + it.key() + "\"");
        // A key without a time sits at 0. That suits a first key; after a key with a later time,
        // CheckTime refuses it.
        row.time = Number(k, "time", 0, kp);
        int j = 0;
        // The order of names decides the place: for "x", "y" the x goes to v[0] and the y to v[1],
        // the same as in the array form.
        for (const char* nm : names) v[j++] = Number(k, nm, def, kp);
        if (k.contains("curve")) row.curve = ParseCurve(k["curve"], Join(kp, "curve"));
      } else {
        Fail(kp, std::string("a key is an object or an array, found ") + TypeName(k));
      }
      CheckTime(row.time, previous, kp);
      previous = row.time;
      *maxTime = std::max(*maxTime, row.time);
      // A one-value timeline still takes two numbers, so the second is set to 0 and not to the
      // default in v[1].
      tl.AddKey(row.time, v[0], values > 1 ? v[1] : 0.f, row.curve);
    }
  }

  // Follows ReadCurveKeys, with a colour in place of the numbers. Both key forms fill the same row
  // and colour, and the order check and AddKey after them are shared.
  void ReadColorKeys(const json& keys, const std::string& path, float* maxTime, ColorTimeline& tl) {
    Expect(keys, json::value_t::array, path);
    if (keys.empty()) Fail(path, "a timeline needs at least one key");
    float previous = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
      std::string kp = Indexed(path, i);
      const json& k = keys[i];
      KeyRow row;
      Color c;
      if (k.is_array()) {
        if (k.size() < 2 || k.size() > 3) Fail(kp, "a key is [time, colour] with an optional curve");
        row.time = Number(k[0], Indexed(kp, 0));
        c = ParseColor(k[1], Indexed(kp, 1));
        if (k.size() == 3) row.curve = ParseCurve(k[2], Indexed(kp, 2));
      } else if (k.is_object()) {
        CheckFields(k, {"time", "color", "curve"}, kp);
        row.time = Number(k, "time", 0, kp);
        // Unlike a number, a colour has no default here, so a key that leaves it out is refused.
        if (!k.contains("color")) Fail(Join(kp, "color"), "missing");
        c = ParseColor(k["color"], Join(kp, "color"));
        if (k.contains("curve")) row.curve = ParseCurve(k["curve"], Join(kp, "curve"));
      } else {
        Fail(kp, std::string("a key is an object or an array, found ") + TypeName(k));
      }
      CheckTime(row.time, previous, kp);
      previous = row.time;
      *maxTime = std::max(*maxTime, row.time);
      tl.AddKey(row.time, c, row.curve);
    }
  }

  // These keys take no curve: a name switches at its time and cannot be blended. The slot is
  // needed to check that a named attachment can be shown there.
  void ReadAttachmentKeys(const json& keys, const std::string& path, int slot, float* maxTime, AttachmentTimeline& tl) {
    Expect(keys, json::value_t::array, path);
    if (keys.empty()) Fail(path, "a timeline needs at least one key");
    float previous = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
      std::string kp = Indexed(path, i);
      const json& k = keys[i];
      float time = 0;
      // Points into the parsed document, so the two key forms can share the check below without
      // copying the value. It is set in both branches that go on, as the third one throws.
      const json* name = nullptr;
      std::string namePath;
      if (k.is_array()) {
        if (k.size() != 2) Fail(kp, "a key is [time, attachment name or null]");
        time = Number(k[0], Indexed(kp, 0));
        name = &k[1];
        namePath = Indexed(kp, 1);
      } else if (k.is_object()) {
        CheckFields(k, {"time", "name"}, kp);
        time = Number(k, "time", 0, kp);
        if (!k.contains("name")) Fail(Join(kp, "name"), "missing (null hides the slot)");
        name = &k["name"];
        namePath = Join(kp, "name");
      } else {
        Fail(kp, std::string("a key is an object or an array, found ") + TypeName(k));
      }
      std::string att;
      // Null leaves att empty, which stands for showing nothing. An empty string in the file gives
      // the same result and is not looked up in the skins.
      if (!name->is_null()) {
        Expect(*name, json::value_t::string, namePath);
        att = name->get<std::string>();
        if (!att.empty() && !AnySkinHas(slot, att)) Fail(namePath, "no skin has an attachment \"" + att + "\" for this slot");
      }
      CheckTime(time, previous, kp);
      previous = time;
      *maxTime = std::max(*maxTime, time);
      tl.AddKey(time, std::move(att));
    }
  }

  // Gives slot indices from the first drawn to the last: the position in the result is the place,
  // the value is the slot. An empty result means the setup order.
  std::vector<int> ReadDrawOrderKey(const json& k, const std::string& kp) const {
    size_t n = _data->slots.size();
    if (k.contains("order")) {
      if (k.contains("offsets")) Fail(kp, "give \"order\" or \"offsets\", not both");
      const json& order = k["order"];
      std::string op = Join(kp, "order");
      Expect(order, json::value_t::array, op);
      // The right count together with the repeat test below makes the result a permutation, with
      // no slot lost or drawn twice. In a skeleton with three slots, a list of two is refused
      // here.
      if (order.size() != n) Fail(op, "the order must list all " + std::to_string(n) + " slots once");
      std::vector<int> out;
      std::vector<bool> used(n, false);
      for (size_t i = 0; i < order.size(); ++i) {
        Expect(order[i], json::value_t::string, Indexed(op, i));
        int s = _data->FindSlotIndex(order[i].get<std::string>());
        if (s < 0) Fail(Indexed(op, i), "no slot named \"" + order[i].get<std::string>() + "\"");
        if (used[s]) Fail(Indexed(op, i), "slot \"" + order[i].get<std::string>() + "\" is listed twice");
        used[s] = true;
        out.push_back(s);
      }
      return out;
    }
    if (!k.contains("offsets")) return {};  // back to the setup order
    // Offsets move named slots from their setup place; the others keep their relative order.
    const json& offsets = k["offsets"];
    std::string op = Join(kp, "offsets");
    Expect(offsets, json::value_t::array, op);
    // A place holding -1 is still free. Moved slots claim their places first, and the rest are
    // filled in afterwards.
    std::vector<int> order(n, -1);
    std::vector<bool> moved(n, false);
    for (size_t i = 0; i < offsets.size(); ++i) {
      std::string ip = Indexed(op, i);
      const json& o = offsets[i];
      Expect(o, json::value_t::object, ip);
      CheckFields(o, {"slot", "offset"}, ip);
      std::string name = RequireString(o, "slot", ip);
      int s = _data->FindSlotIndex(name);
      if (s < 0) Fail(Join(ip, "slot"), "no slot named \"" + name + "\"");
      if (moved[s]) Fail(Join(ip, "slot"), "slot \"" + name + "\" is moved twice");
      float off = RequireNumber(o, "offset", ip);
      if (off != std::floor(off)) Fail(Join(ip, "offset"), "offsets are whole numbers");
      // The offset counts from the slot's setup place, not from where other moves leave it, so the
      // order of entries does not matter. For slots a, b, c, d, moving d by -2 gives place 1.
      long target = s + static_cast<long>(off);
      if (target < 0 || target >= static_cast<long>(n)) Fail(Join(ip, "offset"), "moves the slot out of the draw order");
      if (order[target] != -1) Fail(Join(ip, "offset"), "two slots are moved to the same place");
      order[target] = s;
      moved[s] = true;
    }
    // Unmoved slots take the free places in turn. With d at place 1, a goes to 0, b to 2 and c to
    // 3, giving [0, 3, 1, 2]. There are as many free places as unmoved slots, so next cannot run
    // past the end.
    size_t next = 0;
    for (size_t s = 0; s < n; ++s) {
      if (moved[s]) continue;
      while (order[next] != -1) ++next;
      order[next] = static_cast<int>(s);
    }
    return order;
  }

  // Reads an animation's timelines into a local list first, because its duration may depend on the
  // latest key. Only when everything has passed is the Animation created and given them.
  void ReadAnimations(const json& anims) {
    Expect(anims, json::value_t::object, "animations");
    for (auto it = anims.begin(); it != anims.end(); ++it) {
      std::string path = "animations/" + it.key();
      if (it.key().empty()) Fail(path, "an animation needs a name");
      const json& a = it.value();
      Expect(a, json::value_t::object, path);
      CheckFields(a, {"duration", "bones", "slots", "drawOrder", "events"}, path);
      // Raised by the key readers through a pointer, and by the draw order and event loops below,
      // so it ends as the latest key time in the animation.
      float maxTime = 0;
      std::vector<std::unique_ptr<Timeline>> timelines;

      if (a.contains("bones")) {
        const json& bones = a["bones"];
        std::string bp = Join(path, "bones");
        Expect(bones, json::value_t::object, bp);
        for (auto b = bones.begin(); b != bones.end(); ++b) {
          std::string p = Join(bp, b.key());
          int bone = _data->FindBoneIndex(b.key());
          // Bones are stored in timelines by index, so an unknown name has to be refused here; -1
          // must not reach a timeline.
          if (bone < 0) Fail(p, "no bone named \"" + b.key() + "\"");
          Expect(b.value(), json::value_t::object, p);
          CheckFields(b.value(), {"rotate", "translate", "scale"}, p);
          if (b.value().contains("rotate")) {
            auto tl = std::make_unique<CurveTimeline>(CurveTimeline::Property::Rotate, bone);
            ReadCurveKeys(b.value()["rotate"], Join(p, "rotate"), 1, {"value"}, 0, &maxTime, *tl);
            timelines.push_back(std::move(tl));
          }
          if (b.value().contains("translate")) {
            auto tl = std::make_unique<CurveTimeline>(CurveTimeline::Property::Translate, bone);
            ReadCurveKeys(b.value()["translate"], Join(p, "translate"), 2, {"x", "y"}, 0, &maxTime, *tl);
            timelines.push_back(std::move(tl));
          }
          if (b.value().contains("scale")) {
            auto tl = std::make_unique<CurveTimeline>(CurveTimeline::Property::Scale, bone);
            // The default is 1, so a key with only "x": 2 stretches one axis and leaves the other
            // at its setup size.
            ReadCurveKeys(b.value()["scale"], Join(p, "scale"), 2, {"x", "y"}, 1, &maxTime, *tl);
            timelines.push_back(std::move(tl));
          }
        }
      }

      if (a.contains("slots")) {
        const json& slots = a["slots"];
        std::string sp = Join(path, "slots");
        Expect(slots, json::value_t::object, sp);
        for (auto s = slots.begin(); s != slots.end(); ++s) {
          std::string p = Join(sp, s.key());
          int slot = _data->FindSlotIndex(s.key());
          if (slot < 0) Fail(p, "no slot named \"" + s.key() + "\"");
          Expect(s.value(), json::value_t::object, p);
          CheckFields(s.value(), {"color", "alpha", "attachment"}, p);
          // "color" and "alpha" are separate timelines with their own keys and curves, so a fade
          // can be timed apart from a colour change. A slot may have both; colour is then added
          // first.
          if (s.value().contains("color")) {
            auto tl = std::make_unique<ColorTimeline>(slot);
            ReadColorKeys(s.value()["color"], Join(p, "color"), &maxTime, *tl);
            timelines.push_back(std::move(tl));
          }
          if (s.value().contains("alpha")) {
            auto tl = std::make_unique<CurveTimeline>(CurveTimeline::Property::Alpha, slot);
            ReadCurveKeys(s.value()["alpha"], Join(p, "alpha"), 1, {"value"}, 1, &maxTime, *tl);
            timelines.push_back(std::move(tl));
          }
          if (s.value().contains("attachment")) {
            auto tl = std::make_unique<AttachmentTimeline>(slot);
            // The slot goes along so that names are checked against that slot's attachments; one
            // that exists only for another slot is refused.
            ReadAttachmentKeys(s.value()["attachment"], Join(p, "attachment"), slot, &maxTime, *tl);
            timelines.push_back(std::move(tl));
          }
        }
      }

      if (a.contains("drawOrder")) {
        const json& keys = a["drawOrder"];
        std::string dp = Join(path, "drawOrder");
        Expect(keys, json::value_t::array, dp);
        auto tl = std::make_unique<DrawOrderTimeline>();
        float previous = 0;
        for (size_t i = 0; i < keys.size(); ++i) {
          std::string kp = Indexed(dp, i);
          Expect(keys[i], json::value_t::object, kp);
          CheckFields(keys[i], {"time", "order", "offsets"}, kp);
          // Draw order keys have no curve, since an order can only switch. A key with just a time
          // returns to the setup order from then on.
          float time = Number(keys[i], "time", 0, kp);
          CheckTime(time, previous, kp);
          previous = time;
          maxTime = std::max(maxTime, time);
          tl->AddKey(time, ReadDrawOrderKey(keys[i], kp));
        }
        // An empty list is accepted here, unlike for the other timelines, and simply adds none.
        if (!keys.empty()) timelines.push_back(std::move(tl));
      }

      std::vector<EventKey> events;
      if (a.contains("events")) {
        const json& keys = a["events"];
        std::string ep = Join(path, "events");
        Expect(keys, json::value_t::array, ep);
        for (size_t i = 0; i < keys.size(); ++i) {
          std::string kp = Indexed(ep, i);
          const json& k = keys[i];
          Expect(k, json::value_t::object, kp);
          CheckFields(k, {"time", "name", "int", "float", "string"}, kp);
          EventKey e;
          e.time = Number(k, "time", 0, kp);
          // Events are checked only for a negative time, not for time order, so this does not use
          // CheckTime.
          if (e.time < 0) Fail(Join(kp, "time"), "key time must not be negative");
          e.name = RequireString(k, "name", kp);
          float iv = Number(k, "int", 0, kp);
          // The number comes in as a float, so 2.5 is caught here instead of being cut to 2 by the
          // cast below.
          if (iv != std::floor(iv)) Fail(Join(kp, "int"), "expected a whole number");
          e.intValue = static_cast<int>(iv);
          e.floatValue = Number(k, "float", 0, kp);
          e.stringValue = String(k, "string", "", kp);
          // An event after the last pose key lengthens the animation when no duration is given:
          // poses ending at 0.8 and an event at 1.0 make it 1.0 long.
          maxTime = std::max(maxTime, e.time);
          events.push_back(std::move(e));
        }
      }

      float duration = maxTime;
      // A given duration replaces the latest key time and is not compared with it. Keys ending at
      // 0.8 with a duration of 1 leave 0.2 after the last key; a duration below the latest key is
      // accepted too. An animation with no keys and no duration gets 0.
      if (a.contains("duration")) {
        duration = Number(a["duration"], Join(path, "duration"));
        if (duration < 0) Fail(Join(path, "duration"), "must not be negative");
      }
      auto anim = std::make_unique<Animation>(it.key(), duration);
      // Ownership moves to the animation in the order the timelines were read: bones, slots, then
      // draw order.
      for (auto& tl : timelines) anim->AddTimeline(std::move(tl));
      anim->SetEvents(std::move(events));
      _data->animations.push_back(std::move(anim));
    }
  }

  std::string _file;
  // Not owned. Set at the start of Read and valid only while it runs, so no helper may be called
  // before.
  SkeletonData* _data = nullptr;
};

// "line 3, column 14" from a byte offset, so an author can find a syntax error.
std::string Position(std::string_view text, size_t byte) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') { ++line; col = 1; } else { ++col; }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

}  // namespace

std::shared_ptr<SkeletonData> SkeletonJson::ReadFile(const std::string& path) {
  // Binary mode hands over the bytes unchanged, so offsets reported by the parser match the file
  // and not a version with translated line ends.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SkeletonLoadError(path, "(file)", "cannot be opened");
  std::ostringstream ss;
  ss << in.rdbuf();
  // Only a real read error is refused here. An empty file comes through as empty text, which the
  // parser then rejects as invalid JSON.
  if (in.bad()) throw SkeletonLoadError(path, "(file)", "cannot be read");
  return ReadString(ss.str(), path);
}

std::shared_ptr<SkeletonData> SkeletonJson::ReadString(std::string_view text, const std::string& fileName) {
  json root;
  // Only the parse is inside the try. Refusals from the Reader are already SkeletonLoadErrors and
  // pass through unchanged, so a caller has one type to catch for syntax and content errors.
  try {
    root = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    std::string what = e.what();
    // Keep the parser's own words but drop its "[json.exception...]" prefix.
    auto colon = what.find("syntax error");
    // The parser counts bytes from 1, so one is taken off to get an offset. A count of 0 is kept
    // as it is, because subtracting would wrap round to a huge unsigned value.
    throw SkeletonLoadError(fileName, Position(text, e.byte == 0 ? 0 : e.byte - 1),
                            "not valid JSON: " + (colon == std::string::npos ? what : what.substr(colon)));
  }
  // A new Reader per document, so nothing is carried over from one load to the next. The file name
  // serves only for messages and the data's file field, and need not exist on disk.
  return Reader(fileName).Read(root);
}

}  // namespace tt
