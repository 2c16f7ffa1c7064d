/*
 * Turns rig JSON into checked Rig records held by name, and swaps palette names for real colours.
 * LoadFolder reads a folder's files through ReadJsonFile and hands each document to Add, which
 * works through it section by section, testing each reference against the names gathered so far.
 * That makes the order of the sections matter: palette and slots come before attachments, and
 * attachments and roles before faces and blink. The checks throw LevelGenError with the file and
 * the place inside it.
 */
#include "tools/levelgen/rig_library.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tools/levelgen/level_error.h"

namespace tt {

nlohmann::json ReadJsonFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LevelGenError(path.string(), "", "cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    return nlohmann::json::parse(ss.str());
  } catch (const nlohmann::json::exception& e) {
    // The parser's own message knows only a position in the text, so it is wrapped in an error
    // that also carries the path.
    throw LevelGenError(path.string(), "", std::string("not valid JSON (") + e.what() + ")");
  }
}

void CheckKeys(const nlohmann::json& obj, std::initializer_list<const char*> allowed, const std::string& file,
               const std::string& where) {
  if (!obj.is_object()) throw LevelGenError(file, where, "an object is expected");
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    const std::string& k = it.key();
    if (!k.empty() && k[0] == '_') continue;
    // Comparing a std::string with a const char* compares the characters, not the pointers. At the
    // top level where is empty, so the key alone names the place.
    if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return k == a; }))
      throw LevelGenError(file, where.empty() ? k : where + "/" + k, "unknown field");
  }
}

// Builds a resolved copy by recursion and leaves value untouched. The path in where grows on the
// way down, so an error can point at an element such as "attachments/body/shirt/points[2]".
// Numbers, booleans, nulls and strings without a leading '$' come back as they are, and so does a
// lone "$".
nlohmann::json ResolvePalette(const nlohmann::json& value, const std::map<std::string, std::string>& palette,
                              const std::string& file, const std::string& where) {
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    if (s.size() > 1 && s[0] == '$') {
      // "$shirt" or "$shirt80": a palette colour, optionally with a two-digit alpha.
      std::string name = s.substr(1), alpha;
      auto it = palette.find(name);
      // The full name is tried first, so an entry called "shirt80" wins over "shirt" with alpha
      // 80. Otherwise the last two characters are split off: with shirt as "#112233", "$shirt80"
      // becomes "#11223380". A name of two characters or fewer is never split, as nothing would be
      // left to look up.
      if (it == palette.end() && name.size() > 2) {
        alpha = name.substr(name.size() - 2);
        name.resize(name.size() - 2);
        it = palette.find(name);
      }
      if (it == palette.end()) throw LevelGenError(file, where, "no palette colour '" + s.substr(1) + "'");
      std::string c = it->second;
      // Seven characters means "#rrggbb". An entry that already has its own alpha, or is written
      // without '#', is returned as it stands.
      if (!alpha.empty() && c.size() == 7) c += alpha;
      return c;
    }
    return value;
  }
  if (value.is_object()) {
    nlohmann::json out = nlohmann::json::object();
    for (auto it = value.begin(); it != value.end(); ++it)
      out[it.key()] = ResolvePalette(it.value(), palette, file, where + "/" + it.key());
    return out;
  }
  if (value.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (size_t i = 0; i < value.size(); ++i)
      out.push_back(ResolvePalette(value[i], palette, file, where + "[" + std::to_string(i) + "]"));
    return out;
  }
  return value;
}

namespace {

// Accepts six or eight hex digits with an optional '#'. An empty string is fine to pass: s[0] is
// then the terminating zero, and the length test returns false.
bool IsColour(const std::string& s) {
  std::string h = s[0] == '#' ? s.substr(1) : s;
  return (h.size() == 6 || h.size() == 8) && h.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

}  // namespace

// Everything is collected in a local Rig and stored by the last statement, so a document that
// throws leaves the library as it was. Adding a name a second time replaces the earlier rig.
void RigLibrary::Add(const std::string& name, const nlohmann::json& doc, const std::string& file) {
  CheckKeys(doc, {"kind", "size", "palette", "bones", "slots", "attachments", "roles", "faces", "face", "blink"}, file, "");
  Rig rig;
  rig.name = name;
  rig.file = file;
  rig.kind = doc.value("kind", "prop");
  if (rig.kind != "character" && rig.kind != "animal" && rig.kind != "prop" && rig.kind != "background")
    throw LevelGenError(file, "kind", "must be character, animal, prop or background");
  // Without a size the rig keeps the 100 by 100 default of the struct.
  if (auto it = doc.find("size"); it != doc.end()) {
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
      throw LevelGenError(file, "size", "expected [width, height]");
    rig.width = (*it)[0].get<double>();
    rig.height = (*it)[1].get<double>();
  }
  if (auto it = doc.find("palette"); it != doc.end()) {
    if (!it->is_object()) throw LevelGenError(file, "palette", "an object of colours is expected");
    for (auto p = it->begin(); p != it->end(); ++p) {
      if (!p->is_string() || !IsColour(p->get<std::string>()))
        throw LevelGenError(file, "palette/" + p.key(), "a colour \"#rrggbb\" is expected");
      rig.palette[p.key()] = p->get<std::string>();
    }
  }
  auto bones = doc.find("bones");
  if (bones == doc.end() || !bones->is_array() || bones->empty())
    throw LevelGenError(file, "bones", "a rig needs at least one bone");
  std::vector<std::string> boneNames;
  for (size_t i = 0; i < bones->size(); ++i) {
    const auto& b = (*bones)[i];
    std::string at = "bones[" + std::to_string(i) + "]";
    if (!b.is_object() || !b.contains("name") || !b["name"].is_string()) throw LevelGenError(file, at, "a bone needs a name");
    std::string bn = b["name"];
    if (i > 0) {
      if (!b.contains("parent") || !b["parent"].is_string()) throw LevelGenError(file, at, "bone '" + bn + "' needs a parent");
      // boneNames holds only the bones before this one, and a bone's own name is added after the
      // checks. A parent therefore precedes its children and cycles cannot occur, so one forward
      // pass over the list can place the whole tree.
      if (std::find(boneNames.begin(), boneNames.end(), b["parent"].get<std::string>()) == boneNames.end())
        throw LevelGenError(file, at + "/parent", "'" + b["parent"].get<std::string>() + "' is not an earlier bone");
    } else if (b.contains("parent")) {
      throw LevelGenError(file, at, "the first bone is the rig's root and has no parent");
    }
    if (std::find(boneNames.begin(), boneNames.end(), bn) != boneNames.end()) throw LevelGenError(file, at, "bone '" + bn + "' twice");
    boneNames.push_back(bn);
  }
  rig.bones = *bones;
  rig.slots = doc.value("slots", nlohmann::json::array());
  if (!rig.slots.is_array()) throw LevelGenError(file, "slots", "a list is expected");
  std::vector<std::string> slotNames;
  for (size_t i = 0; i < rig.slots.size(); ++i) {
    const auto& s = rig.slots[i];
    std::string at = "slots[" + std::to_string(i) + "]";
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !s.contains("bone") || !s["bone"].is_string())
      throw LevelGenError(file, at, "a slot needs a name and a bone");
    if (std::find(boneNames.begin(), boneNames.end(), s["bone"].get<std::string>()) == boneNames.end())
      throw LevelGenError(file, at + "/bone", "no bone '" + s["bone"].get<std::string>() + "'");
    slotNames.push_back(s["name"]);
  }
  rig.attachments = doc.value("attachments", nlohmann::json::object());
  if (!rig.attachments.is_object()) throw LevelGenError(file, "attachments", "an object is expected");
  for (auto it = rig.attachments.begin(); it != rig.attachments.end(); ++it) {
    if (std::find(slotNames.begin(), slotNames.end(), it.key()) == slotNames.end())
      throw LevelGenError(file, "attachments/" + it.key(), "no slot of that name");
    // The resolved copy is dropped, and rig.attachments keeps its "$" names.
    ResolvePalette(it.value(), rig.palette, file, "attachments/" + it.key());  // catches unknown colours early
  }
  if (auto it = doc.find("roles"); it != doc.end()) {
    if (!it->is_object()) throw LevelGenError(file, "roles", "an object is expected");
    for (auto r = it->begin(); r != it->end(); ++r) {
      if (!r->is_string()) throw LevelGenError(file, "roles/" + r.key(), "a bone or slot name is expected");
      std::string v = *r;
      // A role may point at a slot as well as a bone; the blink check below relies on this for
      // "eyes".
      bool known = std::find(boneNames.begin(), boneNames.end(), v) != boneNames.end() ||
                   std::find(slotNames.begin(), slotNames.end(), v) != slotNames.end();
      if (!known) throw LevelGenError(file, "roles/" + r.key(), "no bone or slot '" + v + "'");
      rig.roles[r.key()] = v;
    }
  }
  auto hasAttachment = [&](const std::string& slot, const std::string& att) {
    // The contains test must come first: operator[] on a non-const JSON object would insert a
    // missing slot as null and so change the rig being checked.
    return rig.attachments.contains(slot) && rig.attachments[slot].contains(att);
  };
  if (auto it = doc.find("faces"); it != doc.end()) {
    if (!it->is_object()) throw LevelGenError(file, "faces", "an object is expected");
    for (auto f = it->begin(); f != it->end(); ++f) {
      if (!f->is_object()) throw LevelGenError(file, "faces/" + f.key(), "an object of slot: attachment is expected");
      for (auto s = f->begin(); s != f->end(); ++s) {
        std::string at = "faces/" + f.key() + "/" + s.key();
        if (s->is_null()) {
          // The entry is kept with no value, so a slot the face hides stays distinct from a slot
          // the face does not mention.
          rig.faces[f.key()][s.key()] = std::nullopt;
          continue;
        }
        if (!s->is_string() || !hasAttachment(s.key(), s->get<std::string>()))
          throw LevelGenError(file, at, "no attachment of that name on the slot");
        rig.faces[f.key()][s.key()] = s->get<std::string>();
      }
    }
  }
  rig.face = doc.value("face", "");
  if (!rig.face.empty() && !rig.faces.count(rig.face)) throw LevelGenError(file, "face", "no face '" + rig.face + "'");
  rig.blink = doc.value("blink", "");
  // An "eyes" role redirects the lookup to the slot it names; without one, the slot called "eyes"
  // is used.
  if (!rig.blink.empty() && !hasAttachment(rig.roles.count("eyes") ? rig.roles["eyes"] : "eyes", rig.blink))
    throw LevelGenError(file, "blink", "the eyes slot has no attachment '" + rig.blink + "'");
  _rigs[name] = std::move(rig);
}

RigLibrary RigLibrary::LoadFolder(const std::filesystem::path& dir) {
  RigLibrary lib;
  std::error_code ec;
  // With an error code passed in, a missing or unreadable path gives false rather than a
  // filesystem exception, and ends in the same LevelGenError as a plain file would.
  if (!std::filesystem::is_directory(dir, ec)) throw LevelGenError(dir.string(), "", "is not a folder of rigs");
  std::vector<std::filesystem::path> files;
  for (auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  // Directory order is unspecified; sorting makes the load order, and so which bad file is
  // reported first, repeatable.
  std::sort(files.begin(), files.end());
  // The file name without its extension becomes the rig's name: "cat.json" is found as "cat". The
  // first bad file ends the whole load.
  for (auto& f : files) lib.Add(f.stem().string(), ReadJsonFile(f), f.string());
  return lib;
}

// Returns null for an unknown name. The pointer refers into the map, so it stays valid while other
// rigs are added but not beyond the library's life; adding the same name again overwrites the rig
// it points to.
const Rig* RigLibrary::Find(const std::string& name) const {
  auto it = _rigs.find(name);
  return it == _rigs.end() ? nullptr : &it->second;
}

std::vector<std::string> RigLibrary::files() const {
  std::vector<std::string> out;
  for (auto& [n, r] : _rigs) out.push_back(r.file);
  return out;
}

}  // namespace tt
