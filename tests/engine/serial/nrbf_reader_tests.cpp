/*
 * Feeds ReadNrbf with streams put together byte by byte and checks either the graph that comes out
 * or the message and offset of the refusal. A good stream is built in reading order: the header, a
 * library where one is needed, the root with id 1, whatever objects follow, and the end record.
 * Bad streams sit in one table that a single test walks through. A few tests also use WriteNrbf,
 * to measure a rewrite or to get a real save to cut short.
 */
#include <gtest/gtest.h>

#include "engine/serial/nrbf_reader.h"
#include "engine/serial/nrbf_writer.h"
#include "tests/engine/serial/nrbf_bytes.h"
#include "tests/engine/serial/save_schema.h"

namespace tt {
namespace {

using nrbftest::Bytes;

// Compared whole with the schema's library, so the reader must keep the name as it was written.
const std::string kLib = "Lib, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// A refused stream is recorded as a failure and gives an empty graph, which is why callers check
// rootClass() for null before they use it.
NrbfGraph MustRead(const Bytes& b, const NrbfLimits& limits = {}) {
  auto r = ReadNrbf(b.data, limits);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().ToString());
  return r.ok() ? std::move(r.value()) : NrbfGraph();
}

TEST(NrbfReader, ReadsEveryPrimitiveInTypedMembers) {
  // Each name goes with its primitive type code. Names, codes and values are written in separate
  // passes, so all three must keep this order.
  const std::vector<std::pair<const char*, uint8_t>> members = {
      {"b", 1}, {"u8", 2}, {"c", 3}, {"m", 5}, {"d", 6}, {"i16", 7}, {"i32", 8}, {"i64", 9},
      {"i8", 10}, {"f", 11}, {"ts", 12}, {"dt", 13}, {"u16", 14}, {"u32", 15}, {"u64", 16}};
  Bytes b;
  // The count is 17: the 15 primitives and the two members s and o that are added by hand.
  b.Header().Library(2, kLib).U8(5).I32(1).Str("All").I32(int32_t(members.size() + 2));
  for (auto& [name, code] : members) b.Str(name);
  b.Str("s").Str("o");
  // First comes one kind byte for each member, 0 meaning primitive. The type codes follow in a
  // second pass, and only for the primitives, since String and Object need no more detail.
  for (size_t i = 0; i < members.size(); ++i) b.U8(0);
  b.U8(1).U8(2);  // String, Object
  for (auto& m : members) b.U8(m.second);
  b.I32(2);
  // The values stand bare, without record bytes. The char is three UTF-8 bytes with no length in
  // front, the decimal is a string, and the top two bits of the DateTime, here 01, make it Utc.
  b.U8(1).U8(200).U8(0xE2).U8(0x82).U8(0xAC).Str("-12.50").Raw(2.5).Raw(int16_t(-3)).I32(-70000)
      .Raw(int64_t(-5000000000)).Raw(int8_t(-8)).Raw(0.75f).Raw(int64_t(36000000000))
      .Raw(uint64_t(0x4000000000000000ull | 630000000000000000ull)).Raw(uint16_t(65000)).Raw(uint32_t(4000000000u))
      .Raw(uint64_t(18000000000000000000ull));
  // The string member holds a full string record, with its own id 3.
  b.U8(6).I32(3).Str("h\xC3\xA9");
  // A value in an Object member has to name its type: record 8, type code 8 for Int32, then 42.
  b.U8(8).U8(8).I32(42);
  b.End();

  NrbfGraph g = MustRead(b);
  const NrbfClass* c = g.rootClass();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->className(), "All");
  EXPECT_EQ(c->schema().library, kLib);
  EXPECT_EQ(*c->Find("b"), NrbfValue(true));
  EXPECT_EQ(*c->Find("u8"), NrbfValue(uint8_t(200)));
  EXPECT_EQ(*c->Find("c"), NrbfValue(NrbfChar{u'\u20AC'}));
  EXPECT_EQ(*c->Find("m"), NrbfValue(NrbfDecimal{"-12.50"}));
  EXPECT_EQ(*c->Find("d"), NrbfValue(2.5));
  EXPECT_EQ(*c->Find("i16"), NrbfValue(int16_t(-3)));
  EXPECT_EQ(*c->Find("i32"), NrbfValue(int32_t(-70000)));
  EXPECT_EQ(*c->Find("i64"), NrbfValue(int64_t(-5000000000)));
  EXPECT_EQ(*c->Find("i8"), NrbfValue(int8_t(-8)));
  EXPECT_EQ(*c->Find("f"), NrbfValue(0.75f));
  EXPECT_EQ(*c->Find("ts"), NrbfValue(NrbfTimeSpan{36000000000}));
  EXPECT_EQ(*c->Find("dt"), NrbfValue(NrbfDateTime{630000000000000000, NrbfDateTimeKind::Utc}));
  EXPECT_EQ(*c->Find("u16"), NrbfValue(uint16_t(65000)));
  EXPECT_EQ(*c->Find("u32"), NrbfValue(uint32_t(4000000000u)));
  EXPECT_EQ(*c->Find("u64"), NrbfValue(uint64_t(18000000000000000000ull)));
  EXPECT_EQ(*c->Find("s"), NrbfValue("h\xC3\xA9"));
  EXPECT_EQ(*c->Find("o"), NrbfValue(int32_t(42)));
}

TEST(NrbfReader, DateTimeKindBitsAndChars) {
  struct Case {
    // The top two bits are the kind and the other 62 are the ticks, so (1 << 62) | 5 reads as 5
    // ticks, Utc.
    uint64_t raw;
    int64_t ticks;
    NrbfDateTimeKind kind;
  };
  const Case cases[] = {
      {0, 0, NrbfDateTimeKind::Unspecified},
      {(1ull << 62) | 5, 5, NrbfDateTimeKind::Utc},
      {(2ull << 62) | 3155378975999999999ull, 3155378975999999999, NrbfDateTimeKind::Local},
      {(3ull << 62) | 77, 77, NrbfDateTimeKind::LocalAmbiguousDst},
  };
  for (const Case& c : cases) {
    Bytes b;
    b.Header().U8(4).I32(1).Str("System.DateTime").I32(1).Str("dateData").U8(0).U8(13).Raw(c.raw).End();
    NrbfGraph g = MustRead(b);
    ASSERT_NE(g.rootClass(), nullptr);
    EXPECT_EQ(g.rootClass()->values[0], NrbfValue(NrbfDateTime{c.ticks, c.kind})) << c.raw;
  }
  // One, two and three UTF-8 bytes each decode to a single UTF-16 unit. A four-byte character
  // would need two units, and BadCases has it refused.
  for (auto [bytes, unit] : std::vector<std::pair<std::vector<uint8_t>, char16_t>>{
           {{'A'}, u'A'}, {{0xC3, 0xA9}, u'\u00E9'}, {{0xE2, 0x82, 0xAC}, u'\u20AC'}}) {
    Bytes b;
    b.Header().U8(4).I32(1).Str("System.Char").I32(1).Str("m_value").U8(0).U8(3);
    for (uint8_t x : bytes) b.U8(x);
    b.End();
    NrbfGraph g = MustRead(b);
    ASSERT_NE(g.rootClass(), nullptr);
    EXPECT_EQ(g.rootClass()->values[0], NrbfValue(NrbfChar{unit}));
  }
}

// Untyped class records, forward references, shared strings, a cycle and metadata reuse.
TEST(NrbfReader, ResolvesReferencesAfterTheFactAndReusesMetadata) {
  Bytes b;
  b.Header().Library(2, kLib);
  // Root: ClassWithMembers (no type info) a = string 3, b = ref 3, c = ref 4 (later), d = primitive.
  b.U8(3).I32(1).Str("Node").I32(4).Str("a").Str("b").Str("c").Str("d").I32(2);
  // Without type information each value brings its own record: string 3, a reference back to it, a
  // reference to object 4, which has not been read yet, and a typed Int32.
  b.U8(6).I32(3).Str("shared").U8(9).I32(3).U8(9).I32(4).U8(8).U8(8).I32(7);
  // Object 4 reuses Node's layout and points back at the root.
  b.U8(1).I32(4).I32(1).U8(10).U8(9).I32(3).U8(9).I32(1).U8(8).U8(8).I32(8);
  // A system class without types.
  b.U8(2).I32(5).Str("System.Version").I32(1).Str("_Major").U8(8).U8(8).I32(4);
  b.End();

  NrbfGraph g = MustRead(b);
  const NrbfClass* root = g.rootClass();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(*root->Find("a"), NrbfValue("shared"));
  EXPECT_EQ(*root->Find("b"), NrbfValue("shared"));
  const NrbfClass* other = root->Find("c")->AsClass();
  ASSERT_NE(other, nullptr);
  // The addresses are compared: the second object shares the first one's schema instead of holding
  // a copy.
  EXPECT_EQ(&other->schema(), &root->schema());
  EXPECT_EQ(other->objectId, 4);
  EXPECT_TRUE(other->Find("a")->IsNull());
  EXPECT_EQ(*other->Find("b"), NrbfValue("shared"));
  // The cycle closes on the same node, not on an equal one.
  EXPECT_EQ(other->Find("c")->node(), root);
  EXPECT_EQ(*other->Find("d"), NrbfValue(int32_t(8)));
  // The root, object 4 and object 5, which nothing refers to; the shared string is not counted.
  EXPECT_EQ(g.nodeCount(), 3u);
}

// Value types are inline records with negative ids; a later one reuses the first one's metadata.
TEST(NrbfReader, InlineValueTypesWithNegativeIds) {
  Bytes b;
  b.Header().Library(2, kLib);
  // Kind 4 is a class from a library, so each of the two members is followed by its class name and
  // library id. The last 2 is the library of Item itself.
  b.U8(5).I32(1).Str("Item").I32(2).Str("kind").Str("other").U8(4).U8(4).Str("Kind").I32(2).Str("Kind").I32(2).I32(2);
  // The record stands where the member's value belongs, and value__ holds the number of the enum,
  // 3.
  b.U8(5).I32(-2).Str("Kind").I32(1).Str("value__").U8(0).U8(8).I32(2).I32(3);
  // Just three numbers: its own id -3, the metadata id -2 it borrows, and the value.
  b.U8(1).I32(-3).I32(-2).I32(9999);
  b.End();
  NrbfGraph g = MustRead(b);
  const NrbfClass* item = g.rootClass();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(NrbfEnumValue(*item->Find("kind")), 3);
  EXPECT_EQ(NrbfEnumValue(*item->Find("other")), 9999);
  EXPECT_TRUE(item->Find("kind")->AsClass()->schema().valueType);
}

// An object recorded on its own (positive id) stays a referenced object even when it borrows a
// value type's layout, so a rewrite cannot copy it into every holder (2^30 copies here).
TEST(NrbfReader, ReferencedObjectsNeverBecomeInlineCopies) {
  Bytes b;
  b.Header().Library(2, kLib);
  b.U8(5).I32(1).Str("Box").I32(2).Str("a").Str("b").U8(4).U8(4).Str("V").I32(2).Str("V").I32(2).I32(2);
  b.U8(5).I32(-100).Str("V").I32(2).Str("x").Str("y").U8(2).U8(2).I32(2).U8(10).U8(10);
  b.U8(9).I32(2);
  // Each of the objects 2 to 31 refers twice to the next, so copying them inline would double the
  // output at each level. The last one ends the chain with two nulls.
  for (int32_t id = 2; id <= 31; ++id) {
    b.U8(1).I32(id).I32(-100);
    if (id < 31) b.U8(9).I32(id + 1).U8(9).I32(id + 1);
    else b.U8(10).U8(10);
  }
  b.End();
  NrbfGraph g = MustRead(b);
  auto again = WriteNrbf(g);
  ASSERT_TRUE(again.ok()) << again.error().ToString();
  // Kept as references, the objects take about as much room as in the input; a single doubling or
  // two would already break this bound.
  EXPECT_LT(again.value().size(), 2 * b.data.size());
}

// Private members of a base class are recorded as "Base+name"; they are found by their plain name.
TEST(NrbfReader, FindsInheritedMembersByPlainName) {
  Bytes b;
  b.Header().Library(2, kLib);
  b.U8(5).I32(1).Str("UserData").I32(2).Str("level").Str("UserAnalysic+versionInstall").U8(0).U8(0).U8(8).U8(8).I32(2).I32(4).I32(77);
  b.End();
  NrbfGraph g = MustRead(b);
  ASSERT_NE(g.rootClass(), nullptr);
  ASSERT_NE(g.rootClass()->Find("versionInstall"), nullptr);
  EXPECT_EQ(*g.rootClass()->Find("versionInstall"), NrbfValue(int32_t(77)));
  // The full name with its prefix works as well as the plain one.
  EXPECT_EQ(*g.rootClass()->Get<int32_t>("UserAnalysic+versionInstall"), 77);
  // Get gives null when the member exists but holds another type; level is an Int32.
  EXPECT_EQ(g.rootClass()->Get<bool>("level"), nullptr);
  // The plain name must match everything after the plus sign, and not just the tail of it.
  EXPECT_EQ(g.rootClass()->Find("Install"), nullptr);
}

TEST(NrbfReader, ReadsEveryArrayRecordAndNullRun) {
  Bytes b;
  b.Header().Library(2, kLib);
  b.U8(5).I32(1).Str("Holder").I32(5).Str("p").Str("o").Str("s").Str("r").Str("j");
  // The 8 after the five kind bytes is the element type of the primitive array; the other kinds
  // add nothing.
  b.U8(7).U8(5).U8(6).U8(2).U8(2).U8(8).I32(2);  // Int32[], object[], string[], object, object
  // The holder has only references, and the arrays 3 to 7 come after it, so all five are resolved
  // later.
  b.U8(9).I32(3).U8(9).I32(4).U8(9).I32(5).U8(9).I32(6).U8(9).I32(7);
  b.U8(15).I32(3).I32(3).U8(8).I32(1).I32(2).I32(3);
  // Object array of 300: a boxed value, a string, then runs of 1, 2, 255 and 40 nulls.
  b.U8(16).I32(4).I32(300).U8(8).U8(9).Raw(int64_t(-1)).U8(6).I32(8).Str("x").U8(10).U8(13).U8(2).U8(13).U8(255)
      .U8(14).I32(40);
  // The first element refers to string 8, which was written inside the object array before.
  b.U8(17).I32(5).I32(3).U8(9).I32(8).U8(10).U8(6).I32(9).Str("y");
  // Rectangular 2x3 Int16 array with lower bounds 1 and -1.
  b.U8(7).I32(6).U8(5).I32(2).I32(2).I32(3).I32(1).I32(-1).U8(0).U8(7);
  // Six values for 2 by 3, written flat without record bytes.
  for (int16_t v = 0; v < 6; ++v) b.Raw(v);
  // Jagged array of Int32 arrays: one element points at array 3, one is null.
  b.U8(7).I32(7).U8(1).I32(1).I32(2).U8(7).U8(8).U8(9).I32(3).U8(10);
  b.End();

  NrbfGraph g = MustRead(b);
  const NrbfClass* h = g.rootClass();
  ASSERT_NE(h, nullptr);
  const NrbfArray* p = h->Find("p")->AsArray();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->shape, NrbfArrayShape::SinglePrimitive);
  EXPECT_EQ(p->elements, (std::vector<NrbfValue>{int32_t(1), int32_t(2), int32_t(3)}));

  const NrbfArray* o = h->Find("o")->AsArray();
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->elements.size(), 300u);
  EXPECT_EQ(o->elements[0], NrbfValue(int64_t(-1)));
  EXPECT_EQ(o->elements[1], NrbfValue("x"));
  // The runs of 1, 2, 255 and 40 make 298 nulls, which fill the array of 300 after its two leading
  // values.
  for (size_t i = 2; i < 300; ++i) EXPECT_TRUE(o->elements[i].IsNull()) << i;

  const NrbfArray* s = h->Find("s")->AsArray();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->elements, (std::vector<NrbfValue>{"x", NrbfValue(), "y"}));

  const NrbfArray* r = h->Find("r")->AsArray();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->arrayType, NrbfBinaryArrayType::RectangularOffset);
  EXPECT_EQ(r->lengths, (std::vector<int32_t>{2, 3}));
  // Lower bounds are kept beside the elements and do not shift them: index 5 is still the last
  // one.
  EXPECT_EQ(r->lowerBounds, (std::vector<int32_t>{1, -1}));
  EXPECT_EQ(r->elements[5], NrbfValue(int16_t(5)));

  const NrbfArray* j = h->Find("j")->AsArray();
  ASSERT_NE(j, nullptr);
  EXPECT_EQ(j->elementType, NrbfType::PrimitiveArray(NrbfPrimitive::Int32));
  // The same node as member p, so an array used twice is not read twice.
  EXPECT_EQ(j->elements[0].node(), p);
  EXPECT_TRUE(j->elements[1].IsNull());
}

// `message` has to occur somewhere in the error text, while `offset` must match exactly. A change
// to the bytes of a case therefore needs its offset worked out again.
struct BadCase {
  const char* name;
  Bytes bytes;
  const char* message;
  size_t offset;
  NrbfLimits limits = {};
};

std::vector<BadCase> BadCases() {
  std::vector<BadCase> cases;
  auto add = [&](const char* name, Bytes b, const char* message, size_t offset, NrbfLimits limits = {}) {
    cases.push_back({name, std::move(b), message, offset, limits});
  };
  // The header takes bytes 0-16; `one` appends a system class with one Int32 member (20 bytes).
  auto header = [] { return Bytes().Header(); };
  // This record measures 1 + 4 + 2 + 4 + 2 + 1 + 1 + 4 = 19 bytes, so whatever follows it starts
  // at 36. That is why a repeated id is reported at 36 and a byte after the end record at 37.
  auto one = [](Bytes b, int32_t id = 1) {
    return std::move(b.U8(4).I32(id).Str("S").I32(1).Str("v").U8(0).U8(8).I32(0));
  };
  add("empty", Bytes(), "empty stream", 0);
  add("foreign", Bytes().U8('P').U8('K').U8(3).U8(4), "not an NRBF stream", 0);
  add("version", Bytes().U8(0).I32(1).I32(-1).I32(2).I32(0).End(), "unsupported format version 2.0", 9);
  add("no end", header(), "truncated", 17);
  // The count stands at 17 + 1 + 4 + 2 = 24. It promises one member with no bytes left for it, and
  // the error points at the count and not at the end of the data.
  add("truncated record", header().U8(4).I32(1).Str("S").I32(1), "truncated", 24);
  add("unknown record", header().U8(99), "unknown record type 99", 17);
  add("remoting", header().U8(21), "not supported", 17);
  add("trailing", one(header()).End().U8(0), "trailing", 37);
  add("unknown root", one(header(), 2).End(), "root object id 1", 1);
  add("root string", header().U8(6).I32(1).Str("s").End(), "root object is a string", 1);
  add("bad reference", header().U8(5).I32(1).Str("C").I32(1).Str("r").U8(2).I32(2), "unknown library id 2", 31);
  // Whether id 77 exists is known only once the stream has been read, yet the error points back to
  // the reference record at 30.
  add("dangling reference", header().U8(2).I32(1).Str("C").I32(1).Str("r").U8(9).I32(77).End(),
      "object id 77 that is not in the stream", 30);
  add("duplicate id", one(one(header())), "duplicate object id 1", 36);
  add("unknown metadata", header().U8(1).I32(1).I32(5), "unknown metadata id 5", 22);
  // A count this large has to be refused before room is made for the names.
  add("member count", header().U8(4).I32(1).Str("S").I32(0x7FFFFFFF), "member count", 24);
  add("duplicate member", header().U8(4).I32(1).Str("S").I32(2).Str("v").Str("v"), "duplicate member v", 30);
  add("binary type", header().U8(4).I32(1).Str("S").I32(1).Str("v").U8(9), "invalid binary type 9", 30);
  add("primitive code", header().U8(4).I32(1).Str("S").I32(1).Str("v").U8(0).U8(18), "invalid primitive type 18", 31);
  add("array length", header().U8(15).I32(1).I32(0x7FFFFFFF).U8(8), "more elements than the limit", 17);
  // The elements start at 27; 1000 Int64 values need 8000 bytes and only four are there.
  add("primitive array truncated", header().U8(15).I32(1).I32(1000).U8(9).I32(0), "truncated", 27);
  add("negative length", header().U8(16).I32(1).I32(-1), "negative array length", 22);
  add("rank", header().U8(7).I32(1).U8(0).I32(2), "rank 2", 23);
  add("rank zero", header().U8(7).I32(1).U8(2).I32(0), "rank 0", 23);
  // 65536 cubed is 2^48, which wraps to 0 in 32 bits, so the product must be checked in a wider
  // type or step by step.
  add("rectangular overflow", header().U8(7).I32(1).U8(2).I32(3).I32(65536).I32(65536).I32(65536).U8(2),
      "more elements than the limit", 17);
  // Three elements are declared and the run claims four.
  add("null run past end", header().U8(16).I32(1).I32(3).U8(13).U8(4), "past the end", 26);
  add("null run in member", header().U8(2).I32(1).Str("C").I32(1).Str("r").U8(13).U8(2), "outside an array", 30);
  add("empty null run", header().U8(16).I32(1).I32(3).U8(13).U8(0), "null run of 0", 26);
  add("array inline", header().U8(2).I32(1).Str("C").I32(1).Str("r").U8(16).I32(2).I32(0),
      "unexpected ArraySingleObject where a value", 30);
  add("utf8", header().U8(6).I32(1).U8(2).U8(0xC3).U8(0x28), "not valid UTF-8", 23);
  // C0 80 spells the character zero in two bytes, a form that UTF-8 forbids.
  add("overlong utf8", header().U8(6).I32(1).U8(2).U8(0xC0).U8(0x80), "not valid UTF-8", 23);
  add("string length", header().U8(6).I32(1).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).U8(0x7F), "does not fit in 31 bits", 22);
  // Four groups of seven set bits make 268435455, which fits in 31 bits but is over the default
  // limit. The case before it has a fifth group and no longer fits.
  add("string too long", header().U8(6).I32(1).U8(0xFF).U8(0xFF).U8(0xFF).U8(0x7F), "exceeds the limit", 22);
  // The kind bits are zero and all 62 tick bits are set, far past the last tick of DateTime.
  add("datetime range", header().U8(4).I32(1).Str("S").I32(1).Str("v").U8(0).U8(13).Raw(uint64_t(0x3FFFFFFFFFFFFFFF)),
      "DateTime ticks out of range", 32);
  add("decimal text", header().U8(4).I32(1).Str("S").I32(1).Str("v").U8(0).U8(5).Str("1e5"), "invalid Decimal", 32);
  add("char", header().U8(4).I32(1).Str("S").I32(1).Str("v").U8(0).U8(3).U8(0xF0).U8(0x9F).U8(0x98).U8(0x80),
      "invalid UTF-8 in Char", 32);
  add("negative top-level id", one(header(), -4), "value-type object -4 at top level", 17);
  add("library id", header().Library(0, "L"), "library id 0", 17);
  add("duplicate library", header().Library(2, "L").Library(2, "M"), "duplicate library id 2", 24);

  // Nested inline value types beyond the depth limit.
  NrbfLimits shallow;
  shallow.maxDepth = 3;
  Bytes deep = header();
  deep.U8(2).I32(1).Str("C").I32(1).Str("v");
  // Each class record takes 13 bytes, so after the root at 17 the nested ones start at 30, 43, 56
  // and 69. The fourth is the first beyond a depth of 3.
  for (int i = 0; i < 5; ++i) deep.U8(2).I32(-2 - i).Str("C").I32(1).Str("v");
  add("depth", std::move(deep), "nested deeper than 3", 69, shallow);

  // Many references to one big string: each copy counts against the total.
  NrbfLimits strings;
  strings.maxTotalStringBytes = 10000;
  Bytes amp = header();
  // The array head, the string record and its two-byte length put the first reference at 1033,
  // with five bytes for each. The string and nine references use up the 10000 bytes, so the tenth,
  // 45 bytes further on, is refused.
  amp.U8(17).I32(1).I32(100).U8(6).I32(2).Str(std::string(1000, 'a'));
  for (int i = 0; i < 99; ++i) amp.U8(9).I32(2);
  amp.End();
  add("string copies", std::move(amp), "strings exceed the total limit", 1033 + 5 * 9, strings);

  // Metadata reuse cannot multiply members past the value budget.
  NrbfLimits values;
  values.maxTotalValues = 3000;
  Bytes wide = header();
  wide.U8(2).I32(1).Str("W").I32(1000);
  for (int i = 0; i < 1000; ++i) wide.Str("m" + std::to_string(i));
  for (int i = 0; i < 1000; ++i) wide.U8(10);
  const size_t wideEnd = wide.data.size();
  for (int i = 0; i < 3; ++i) {
    // A reuse costs 9 bytes and a null for each member, 1009 in all, but counts 1000 values. The
    // root and two reuses reach the limit of 3000, so the third one is refused at its first byte.
    wide.U8(1).I32(2 + i).I32(1);
    for (int k = 0; k < 1000; ++k) wide.U8(10);
  }
  add("values", std::move(wide), "more values than the limit", wideEnd + 2 * 1009, values);
  return cases;
}

TEST(NrbfReader, RefusesBadInputWithOffset) {
  for (const BadCase& c : BadCases()) {
    auto r = ReadNrbf(c.bytes.data, c.limits);
    ASSERT_FALSE(r.ok()) << c.name;
    // The text is checked apart from the offset, so a failure shows which of the two moved.
    EXPECT_NE(r.error().message.find(c.message), std::string::npos) << c.name << ": " << r.error().ToString();
    EXPECT_EQ(r.error().offset, c.offset) << c.name << ": " << r.error().ToString();
  }
}

// Every proper prefix of a real save is refused as truncated, at an offset inside the prefix.
TEST(NrbfReader, EveryTruncationOfASaveIsRefused) {
  NrbfGraph g = savetest::GraphFromJson(savetest::FilledSave(2));
  auto bytes = WriteNrbf(g);
  ASSERT_TRUE(bytes.ok());
  const std::vector<uint8_t>& full = bytes.value();
  // Starts at 0, so the empty input is included. The loop reads the save once for each of its
  // bytes, so a larger save would cost time by the square.
  for (size_t n = 0; n < full.size(); ++n) {
    auto r = ReadNrbf(std::span(full.data(), n));
    ASSERT_FALSE(r.ok()) << n;
    EXPECT_LE(r.error().offset, n);
  }
  // The whole save reads well, so the refusals above come from the cut and from nothing else.
  EXPECT_TRUE(ReadNrbf(full).ok());
}

}  // namespace
}  // namespace tt
