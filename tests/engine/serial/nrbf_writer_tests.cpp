/*
 * Checks the NRBF writer byte for byte and against its reader. Small graphs are built by hand,
 * written with WriteNrbf and compared with bytes spelled out through the Bytes builder, or read
 * back with ReadNrbf and compared value by value. Other cases expect a refusal, judged by its
 * message or by whether the reader refuses the same bytes under the same limits. One further test
 * covers the text that NrbfDescribe prints. No graph is shared between tests, so expected ids
 * count from 1 in each graph.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/serial/nrbf_describe.h"
#include "engine/serial/nrbf_reader.h"
#include "engine/serial/nrbf_writer.h"
#include "tests/engine/serial/nrbf_bytes.h"

namespace tt {
namespace {

using nrbftest::Bytes;

const std::string kLib(kNrbfGameLibrary);

NrbfSchemaPtr MakeSchema(std::string name, std::string library, std::vector<NrbfMemberInfo> members) {
  return NrbfMakeSchema(std::move(name), library, std::move(members));
}

// Uses EXPECT rather than ASSERT because gtest's fatal assertions need a function returning void.
// A failed write is recorded and then comes back as an empty vector, with which the caller's
// comparison goes on.
std::vector<uint8_t> MustWrite(const NrbfGraph& g, const NrbfWriteOptions& options = {}) {
  auto r = WriteNrbf(g, options);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().ToString());
  return r.ok() ? r.value() : std::vector<uint8_t>();
}

// Objects go breadth-first with ids in meeting order; strings inline with the next id; the library
// record just before the first record that names it; value types inline with negative ids that
// use up a number of the same counter; a repeated reference uses one up too unless it repeats the
// object looked up last; later instances of a type on ClassWithId.
TEST(NrbfWriter, RecordOrderIdsAndMetadataReuseAsBinaryFormatter) {
  NrbfGraph g;
  auto item = MakeSchema("Item", kLib,
                         {{"name", NrbfType::String()}, {"kind", NrbfType::Class("Kind", kLib)}, {"n", NrbfType::Primitive(NrbfPrimitive::Int32)}});
  auto box = MakeSchema("Box", kLib, {{"a", NrbfType::Class("Item", kLib)}, {"b", NrbfType::Class("Item", kLib)}, {"c", NrbfType::Object()}});
  NrbfClass* root = g.NewClass(box);
  NrbfClass* a = g.NewClass(item);
  NrbfClass* b = g.NewClass(item);
  a->values = {"x", g.NewEnum("Kind", kLib, NrbfPrimitive::Int32, int32_t(2)), int32_t(7)};
  b->values = {"y", g.NewEnum("Kind", kLib, NrbfPrimitive::Int32, int32_t(3)), int32_t(8)};
  root->values = {a, b, a};
  g.SetRoot(root);

  Bytes want;
  want.Header().Library(2, kLib);
  // Root record: id 1, three names, then the type codes of all members (4, 4, 2) before the extra
  // data of those that have it. Only the two class-typed members carry extra data, the name Item
  // and library id 2; the Object member adds nothing. The final 2 is the library of Box itself.
  want.U8(5).I32(1).Str("Box").I32(3).Str("a").Str("b").Str("c").U8(4).U8(4).U8(2).Str("Item").I32(2).Str("Item").I32(2).I32(2);
  want.U8(9).I32(3).U8(9).I32(4).U8(9).I32(3);
  want.U8(5).I32(3).Str("Item").I32(3).Str("name").Str("kind").Str("n").U8(1).U8(4).U8(0).Str("Kind").I32(2).U8(8).I32(2);
  // The second reference to `a` used up number 5 although it wrote no object.
  want.U8(6).I32(6).Str("x");
  // The enum is a one-member class written in place, inside the record of `a`. Number 7 follows
  // string 6 and is negated to -7; the two closing 2s are the library id and then the enum's
  // value.
  want.U8(5).I32(-7).Str("Kind").I32(1).Str("value__").U8(0).U8(8).I32(2).I32(2);
  // This is member n of `a`, not an id: its members resume once the inline enum is complete.
  want.I32(7);
  // Second instances name an earlier id in place of metadata: Item 4 points to 3, and enum -9
  // points to -7, the negative id under which Kind was first described. The last two numbers are
  // the enum value 3 and n, which is 8.
  want.U8(1).I32(4).I32(3).U8(6).I32(8).Str("y").U8(1).I32(-9).I32(-7).I32(3).I32(8);
  want.End();
  EXPECT_EQ(MustWrite(g), want.data);
}

TEST(NrbfWriter, NullRunsAndSharedEmptyString) {
  struct Case {
    size_t nulls;
    std::vector<uint8_t> encoding;
  };
  // One null takes the single byte 10. Runs of 2 to 255 use 13 with a one-byte count, and longer
  // ones use 14 with a little-endian 32-bit count: 256 is 0, 1, 0, 0 and 70000 is 0x00011170,
  // hence 0x70, 0x11, 1, 0.
  const Case cases[] = {
      {1, {10}}, {2, {13, 2}}, {255, {13, 255}}, {256, {14, 0, 1, 0, 0}}, {70000, {14, 0x70, 0x11, 1, 0}}};
  for (const Case& c : cases) {
    NrbfGraph g;
    std::vector<NrbfValue> items(c.nulls + 1);
    items[0] = "";
    NrbfArray* a = g.NewArray(NrbfType::Object(), std::move(items));
    g.SetRoot(a);
    Bytes want;
    want.Header().U8(16).I32(1).I32(int32_t(c.nulls + 1)).U8(6).I32(2).Str("");
    for (uint8_t x : c.encoding) want.U8(x);
    want.End();
    EXPECT_EQ(MustWrite(g), want.data) << c.nulls;
  }

  NrbfGraph g;
  g.SetRoot(g.NewArray(NrbfType::String(), std::vector<NrbfValue>{"", "", "a", "a"}));
  Bytes shared;
  // The repeated empty string is the object looked up last, so its reference uses no number and
  // "a" gets id 3. The two equal "a" strings are still written separately, as 3 and 4.
  shared.Header().U8(17).I32(1).I32(4).U8(6).I32(2).Str("").U8(9).I32(2).U8(6).I32(3).Str("a").U8(6).I32(4).Str("a").End();
  EXPECT_EQ(MustWrite(g), shared.data);
  Bytes apart;
  apart.Header().U8(17).I32(1).I32(4).U8(6).I32(2).Str("").U8(6).I32(3).Str("").U8(6).I32(4).Str("a").U8(6).I32(5).Str("a").End();
  EXPECT_EQ(MustWrite(g, {.shareEmptyString = false}), apart.data);
}

TEST(NrbfWriter, ListsGrowAsListsGrownByAdding) {
  const NrbfType item = NrbfType::Class("SaveData", kLib);
  auto itemSchema = MakeSchema("SaveData", kLib, {});
  struct Case {
    size_t count;
    size_t capacity;
  };
  NrbfGraph g;
  NrbfArray* empty = nullptr;
  // Capacities follow a .NET list that starts at 4 and doubles when full, so 5 items need 8 slots
  // and 17 need 32. The empty case stands first and last so that the later one can be compared
  // with the array kept from the earlier.
  for (Case c : {Case{0, 0}, Case{1, 4}, Case{4, 4}, Case{5, 8}, Case{17, 32}, Case{0, 0}}) {
    std::vector<NrbfValue> items;
    for (size_t i = 0; i < c.count; ++i) items.push_back(g.NewClass(itemSchema));
    NrbfClass* list = g.NewList(item, std::move(items));
    EXPECT_EQ(list->className(),
              "System.Collections.Generic.List`1[[SaveData, Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null]]");
    EXPECT_TRUE(list->schema().isSystemClass());
    EXPECT_EQ(list->schema().members[0].type, NrbfType::Class("SaveData[]", kLib));
    const NrbfArray* array = list->Find("_items")->AsArray();
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->elements.size(), c.capacity);
    EXPECT_EQ(array->shape, NrbfArrayShape::Binary);
    EXPECT_EQ(*list->Find("_size"), NrbfValue(int32_t(c.count)));
    EXPECT_EQ(*list->Find("_version"), NrbfValue(int32_t(c.count)));
    auto used = NrbfListItems(*list);
    ASSERT_TRUE(used);
    EXPECT_EQ(used->size(), c.count);
    if (c.count == 0) {
      if (!empty) empty = list->Find("_items")->AsArray();
      EXPECT_EQ(array, empty) << "empty lists share one array";
    }
  }
}

TEST(NrbfWriter, RoundTripsEveryValueKind) {
  NrbfGraph g;
  std::vector<NrbfMemberInfo> members;
  std::vector<NrbfValue> values = {
      true, uint8_t(255), NrbfChar{u'\u00E9'}, NrbfDecimal{"-1.5"}, -0.5, int16_t(-2), int32_t(INT32_MIN), int64_t(INT64_MAX),
      int8_t(-128), 3.25f, NrbfTimeSpan{-10}, NrbfDateTime{NrbfDateTime::kMaxTicks, NrbfDateTimeKind::Local},
      uint16_t(1), uint32_t(2), uint64_t(3)};
  // Runs before the boxed, text and grid entries are appended, because it types each member by the
  // primitive its value holds, while those three are declared differently.
  for (size_t i = 0; i < values.size(); ++i) members.push_back({"p" + std::to_string(i), NrbfType::Primitive(*values[i].primitive())});
  members.push_back({"boxed", NrbfType::Object()});
  // The same kind of value as an earlier member but declared as Object, so its primitive type has
  // to be stored beside the value.
  values.push_back(NrbfDateTime{1, NrbfDateTimeKind::Utc});
  members.push_back({"text", NrbfType::String()});
  values.push_back("\xE2\x82\xAC uro");
  members.push_back({"grid", NrbfType::Object()});
  NrbfArray* grid = g.Adopt(std::make_unique<NrbfArray>());
  // Both dimensions start away from zero, at -1 and 5, so the bounds have to be written as well;
  // the four elements are the product of the lengths 2 and 2.
  grid->arrayType = NrbfBinaryArrayType::RectangularOffset;
  grid->lengths = {2, 2};
  grid->lowerBounds = {-1, 5};
  grid->elementType = NrbfType::Primitive(NrbfPrimitive::Double);
  grid->elements = {1.0, 2.0, 3.0, 4.0};
  values.push_back(grid);
  NrbfClass* c = g.NewClass(MakeSchema("All", "Other, Version=1.0.0.0", members));
  c->values = values;
  g.SetRoot(c);

  auto read = ReadNrbf(MustWrite(g));
  ASSERT_TRUE(read.ok()) << read.error().ToString();
  const NrbfClass* back = read.value().rootClass();
  ASSERT_NE(back, nullptr);
  // Stops before the last value: the grid read back is a different node from the one written, so
  // its contents are compared below instead.
  for (size_t i = 0; i + 1 < values.size(); ++i) EXPECT_EQ(back->values[i], values[i]) << members[i].name;
  const NrbfArray* gridBack = back->values.back().AsArray();
  ASSERT_NE(gridBack, nullptr);
  EXPECT_EQ(gridBack->lengths, grid->lengths);
  EXPECT_EQ(gridBack->lowerBounds, grid->lowerBounds);
  EXPECT_EQ(gridBack->elements, grid->elements);
  // A graph read back writes the same bytes again.
  EXPECT_EQ(MustWrite(read.value()), MustWrite(g));
}

TEST(NrbfWriter, RefusesGraphsItCannotWrite) {
  auto schema = MakeSchema("C", kLib, {{"n", NrbfType::Primitive(NrbfPrimitive::Int32)}, {"s", NrbfType::String()}});
  struct Case {
    const char* name;
    std::function<NrbfNode*(NrbfGraph&)> build;  // returns the root
    const char* message;
  };
  const Case cases[] = {
      {"no root", [](NrbfGraph&) -> NrbfNode* { return nullptr; }, "no root"},
      {"wrong primitive", [&](NrbfGraph& g) -> NrbfNode* {
         NrbfClass* c = g.NewClass(schema);
         c->values[0] = int64_t(1);
         return c;
       }, "C.n: value is not a Int32"},
      {"bad utf8", [&](NrbfGraph& g) -> NrbfNode* {
         NrbfClass* c = g.NewClass(schema);
         c->values[1] = std::string("\xFF");
         return c;
       }, "not valid UTF-8"},
      {"value count", [&](NrbfGraph& g) -> NrbfNode* {
         NrbfClass* c = g.NewClass(schema);
         c->values.pop_back();
         return c;
       }, "value count"},
      {"array lengths", [&](NrbfGraph& g) -> NrbfNode* {
         NrbfArray* a = g.NewArray(NrbfType::Object(), 2);
         a->lengths = {3};
         return a;
       }, "element count"},
      {"datetime", [&](NrbfGraph& g) -> NrbfNode* {
         NrbfClass* c = g.NewClass(MakeSchema("D", kLib, {{"t", NrbfType::Primitive(NrbfPrimitive::DateTime)}}));
         c->values[0] = NrbfDateTime{-1, NrbfDateTimeKind::Utc};
         return c;
       }, "DateTime ticks out of range"},
      {"decimal", [&](NrbfGraph& g) -> NrbfNode* {
         NrbfClass* c = g.NewClass(MakeSchema("M", kLib, {{"m", NrbfType::Primitive(NrbfPrimitive::Decimal)}}));
         c->values[0] = NrbfDecimal{"1,5"};
         return c;
       }, "M.m: invalid Decimal text"},
      {"value type cycle", [&](NrbfGraph& g) -> NrbfNode* {
         // The true marks V as a value type, written in place and not by reference, so a V holding
         // itself would nest without end. The depth limit is what ends it.
         auto s = NrbfMakeSchema("V", kLib, {{"v", NrbfType::Class("V", kLib)}}, true);
         NrbfClass* v = g.NewClass(s);
         v->values[0] = v;
         NrbfClass* r = g.NewClass(MakeSchema("R", kLib, {{"v", NrbfType::Class("V", kLib)}}));
         r->values[0] = v;
         return r;
       }, "nested deeper than the limit"},
  };
  for (const Case& c : cases) {
    NrbfGraph g;
    g.SetRoot(c.build(g));
    auto r = WriteNrbf(g);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_NE(r.error().message.find(c.message), std::string::npos) << c.name << ": " << r.error().message;
  }
}

// The writer given the reader's limits refuses exactly the graphs whose bytes the reader would
// refuse under them, whichever limit is the tight one.
TEST(NrbfWriter, RefusesWhatTheReaderWouldRefuseUnderTheSameLimits) {
  NrbfGraph g;
  auto item = MakeSchema("Item", kLib,
                         {{"name", NrbfType::String()}, {"kind", NrbfType::Class("Kind", kLib)}, {"n", NrbfType::Primitive(NrbfPrimitive::Int32)}});
  auto root = MakeSchema("Root", kLib, {{"title", NrbfType::String()}, {"items", NrbfType::Object()}, {"empty", NrbfType::String()},
                                        {"grid", NrbfType::Object()}});
  NrbfClass* r = g.NewClass(root);
  std::vector<NrbfValue> items;
  for (int i = 0; i < 3; ++i) {
    NrbfClass* c = g.NewClass(item);
    c->values = {std::string(size_t(4 + i), 'x'), g.NewEnum("Kind", kLib, NrbfPrimitive::Int32, int32_t(i)), int32_t(i)};
    items.emplace_back(c);
  }
  NrbfArray* grid = g.NewArray(NrbfType::Primitive(NrbfPrimitive::Int32), std::vector<NrbfValue>{int32_t(1), int32_t(2)});
  // Reshapes the flat pair into a 1 by 2 rectangle so that the rank limit has an array of two
  // dimensions to act on.
  grid->shape = NrbfArrayShape::Binary;
  grid->arrayType = NrbfBinaryArrayType::Rectangular;
  grid->lengths = {1, 2};
  r->values = {std::string("a title"), g.NewArray(NrbfType::Object(), std::move(items)), std::string(), grid};
  g.SetRoot(r);
  const std::vector<uint8_t> bytes = MustWrite(g);

  struct Field {
    const char* name;
    size_t NrbfLimits::*limit;
  };
  const Field fields[] = {{"objects", &NrbfLimits::maxObjects},         {"members", &NrbfLimits::maxMembers},
                          {"array length", &NrbfLimits::maxArrayLength}, {"values", &NrbfLimits::maxTotalValues},
                          {"string bytes", &NrbfLimits::maxStringBytes}, {"total string bytes", &NrbfLimits::maxTotalStringBytes},
                          {"depth", &NrbfLimits::maxDepth},              {"rank", &NrbfLimits::maxRank}};
  for (const Field& f : fields) {
    int refused = 0;
    // One limit at a time runs from 0 to 64 while the others keep their defaults, so writer and
    // reader must switch between refusal and success at the very same value.
    for (size_t v = 0; v <= 64; ++v) {
      NrbfLimits limits;
      limits.*f.limit = v;
      NrbfWriteOptions options;
      // Only a pointer is stored, so `limits` has to outlive the WriteNrbf call.
      options.readerLimits = &limits;
      const bool reads = ReadNrbf(bytes, limits).ok();
      auto written = WriteNrbf(g, options);
      ASSERT_EQ(written.ok(), reads) << f.name << " limit " << v << ": " << (written.ok() ? "written" : written.error().message);
      if (written.ok()) {
        EXPECT_EQ(written.value(), bytes) << f.name << " limit " << v;
      }
      refused += !reads;
    }
    EXPECT_GT(refused, 0) << f.name << ": no limit was tight enough to matter";
  }
}

TEST(NrbfDescribe, ShowsEachObjectOnceAndStopsAtTheLineLimit) {
  NrbfGraph g;
  auto node = MakeSchema("Node", kLib, {{"next", NrbfType::Class("Node", kLib)}, {"when", NrbfType::Primitive(NrbfPrimitive::DateTime)},
                                        {"name", NrbfType::String()}});
  NrbfClass* a = g.NewClass(node);
  NrbfClass* b = g.NewClass(node);
  // The two nodes point at each other, so a description that followed references without
  // remembering them would not end; the way back from `b` is printed as -> #1.
  a->values = {b, NrbfDateTime{5, NrbfDateTimeKind::Utc}, "a\n\"q\""};
  b->values = {a, NrbfDateTime{}, NrbfValue()};
  g.SetRoot(a);
  // Members are expanded in place, so all of #2 appears before the `when` of #1. The newline comes
  // out as \x0a and quotes get a backslash.
  EXPECT_EQ(NrbfDescribe(g),
            "#1 Node\n"
            "  next = #2 Node\n"
            "    next = -> #1\n"
            "    when = datetime 0 unspecified\n"
            "    name = null\n"
            "  when = datetime 5 utc\n"
            "  name = \"a\\x0a\\\"q\\\"\"\n");
  // The limit counts object text only: two lines are printed and the truncation mark follows as a
  // third.
  EXPECT_EQ(NrbfDescribe(g, 2), "#1 Node\n  next = #2 Node\n... (truncated)\n");
}

}  // namespace
}  // namespace tt
