/*
 * Maps the alternative a value holds to its primitive type code and narrows stored graph nodes to
 * a class or an array. Values keep a single node pointer type, so class and array pointers are
 * upcast on the way in and told apart by the node's kind on the way out. The free functions at the
 * end work on primitive codes alone.
 */
#include "engine/serial/nrbf_value.h"

#include "engine/serial/nrbf_graph.h"

namespace tt {

// The upcast needs the complete node types, which the header only forward declares.
NrbfValue::NrbfValue(NrbfClass* node) : _v(static_cast<NrbfNode*>(node)) {}
NrbfValue::NrbfValue(NrbfArray* node) : _v(static_cast<NrbfNode*>(node)) {}

// The case numbers are positions in Storage, not wire codes: Char is alternative 12 but code 3.
// Reordering Storage without this switch would silently mislabel values. Index 0 (null), 16
// (string) and 17 (node) give nullopt.
std::optional<NrbfPrimitive> NrbfValue::primitive() const {
  switch (_v.index()) {
    case 1: return NrbfPrimitive::Boolean;
    case 2: return NrbfPrimitive::Byte;
    case 3: return NrbfPrimitive::SByte;
    case 4: return NrbfPrimitive::Int16;
    case 5: return NrbfPrimitive::UInt16;
    case 6: return NrbfPrimitive::Int32;
    case 7: return NrbfPrimitive::UInt32;
    case 8: return NrbfPrimitive::Int64;
    case 9: return NrbfPrimitive::UInt64;
    case 10: return NrbfPrimitive::Single;
    case 11: return NrbfPrimitive::Double;
    case 12: return NrbfPrimitive::Char;
    case 13: return NrbfPrimitive::Decimal;
    case 14: return NrbfPrimitive::TimeSpan;
    case 15: return NrbfPrimitive::DateTime;
    default: return std::nullopt;
  }
}

NrbfNode* NrbfValue::node() const {
  auto* n = std::get_if<NrbfNode*>(&_v);
  return n ? *n : nullptr;
}

// The kind check is what makes the static_cast valid; a null, primitive, string or array value
// gives nullptr.
NrbfClass* NrbfValue::AsClass() const {
  NrbfNode* n = node();
  return n && n->kind() == NrbfNode::Kind::Class ? static_cast<NrbfClass*>(n) : nullptr;
}

NrbfArray* NrbfValue::AsArray() const {
  NrbfNode* n = node();
  return n && n->kind() == NrbfNode::Kind::Array ? static_cast<NrbfArray*>(n) : nullptr;
}

size_t NrbfPrimitiveSize(NrbfPrimitive p) {
  switch (p) {
    case NrbfPrimitive::Boolean:
    case NrbfPrimitive::Byte:
    case NrbfPrimitive::SByte: return 1;
    case NrbfPrimitive::Int16:
    case NrbfPrimitive::UInt16: return 2;
    case NrbfPrimitive::Int32:
    case NrbfPrimitive::UInt32:
    case NrbfPrimitive::Single: return 4;
    case NrbfPrimitive::Int64:
    case NrbfPrimitive::UInt64:
    case NrbfPrimitive::Double:
    case NrbfPrimitive::TimeSpan:
    case NrbfPrimitive::DateTime: return 8;
    default: return 0;
  }
}

bool NrbfIsValuePrimitive(uint8_t code) { return code >= 1 && code <= 16 && code != 4; }

const char* NrbfPrimitiveName(NrbfPrimitive p) {
  switch (p) {
    case NrbfPrimitive::Boolean: return "Boolean";
    case NrbfPrimitive::Byte: return "Byte";
    case NrbfPrimitive::Char: return "Char";
    case NrbfPrimitive::Decimal: return "Decimal";
    case NrbfPrimitive::Double: return "Double";
    case NrbfPrimitive::Int16: return "Int16";
    case NrbfPrimitive::Int32: return "Int32";
    case NrbfPrimitive::Int64: return "Int64";
    case NrbfPrimitive::SByte: return "SByte";
    case NrbfPrimitive::Single: return "Single";
    case NrbfPrimitive::TimeSpan: return "TimeSpan";
    case NrbfPrimitive::DateTime: return "DateTime";
    case NrbfPrimitive::UInt16: return "UInt16";
    case NrbfPrimitive::UInt32: return "UInt32";
    case NrbfPrimitive::UInt64: return "UInt64";
    case NrbfPrimitive::Null: return "Null";
    case NrbfPrimitive::String: return "String";
  }
  // Reached only by a number outside the enum cast to it, such as 4.
  return "?";
}

}  // namespace tt
