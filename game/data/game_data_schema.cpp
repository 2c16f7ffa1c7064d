/*
 * Builds each class description on first use and hands out a reference to that one shared copy
 * from then on. User and Item run the field visitors over a throwaway object, taking each member's
 * name and C++ type and ignoring its value, so schema order is visitor order. Game, List and
 * UnlockTypeEnum spell out their members here.
 */
#include "game/data/game_data_schema.h"

#include "game/data/game_data_fields.h"

namespace tt {

namespace {

// F is deduced without const, which is the form TypeOfField compares against; a field of an
// unsupported type stops the build there.
struct SchemaBuilder {
  NrbfClassSchema* schema;
  template <class F> void operator()(const char* name, const F&) {
    schema->members.push_back({name, GameDataSchema::TypeOfField<F>()});
  }
};

NrbfSchemaPtr MakeSchema(const char* name, auto visit) {
  auto s = std::make_shared<NrbfClassSchema>();
  s->name = name;
  s->library = GameDataSchema::Library();
  SchemaBuilder b{s.get()};
  visit(b);
  return s;
}

}  // namespace

const std::string& GameDataSchema::Library() {
  static const std::string lib(kNrbfGameLibrary);
  return lib;
}

NrbfType GameDataSchema::ItemType() { return NrbfType::Class("SaveData", Library()); }
NrbfType GameDataSchema::ListType() { return NrbfType::SystemClass(NrbfListClassName(ItemType())); }

const NrbfSchemaPtr& GameDataSchema::User() {
  static const NrbfSchemaPtr s = MakeSchema("UserData", [](SchemaBuilder& b) {
    UserData u;
    VisitUserFields(u, b);
  });
  return s;
}

const NrbfSchemaPtr& GameDataSchema::Item() {
  static const NrbfSchemaPtr s = MakeSchema("SaveData", [](SchemaBuilder& b) {
    SaveData d;
    VisitSaveDataFields(d, b);
  });
  return s;
}

const NrbfSchemaPtr& GameDataSchema::Game() {
  static const NrbfSchemaPtr s = [] {
    auto g = std::make_shared<NrbfClassSchema>();
    g->name = "GameData";
    g->library = Library();
    g->members.push_back({"user", NrbfType::Class("UserData", Library())});
    // The lists follow user in kListNames order, all with the same declared type.
    for (auto name : GameData::kListNames) g->members.push_back({std::string(name), ListType()});
    return NrbfSchemaPtr(g);
  }();
  return s;
}

const NrbfSchemaPtr& GameDataSchema::UnlockTypeEnum() {
  static const NrbfSchemaPtr s =
      NrbfMakeSchema("UnlockType", Library(), {{"value__", NrbfType::Primitive(NrbfPrimitive::Int32)}}, true);
  return s;
}

const NrbfSchemaPtr& GameDataSchema::List() {
  // Taking the class name from ListType keeps this description and the list members declared in
  // Game under one name.
  static const NrbfSchemaPtr s = NrbfMakeSchema(ListType().className, "",
                                                {{"_items", NrbfArrayTypeOf(ItemType())},
                                                 {"_size", NrbfType::Primitive(NrbfPrimitive::Int32)},
                                                 {"_version", NrbfType::Primitive(NrbfPrimitive::Int32)}});
  return s;
}

}  // namespace tt
