/*
 * Builds a class's metadata block with three passes over the members, because the format groups
 * all names, then all binary types, then the type details, instead of keeping each member
 * together.
 */
#include "engine/serial/nrbf_wire.h"

namespace tt {

std::vector<uint8_t> NrbfClassMetadataBytes(const NrbfClassSchema& schema, int32_t libraryId) {
  std::vector<uint8_t> bytes;
  NrbfByteWriter w(bytes);
  w.String(schema.name);
  w.I32(int32_t(schema.members.size()));
  for (const NrbfMemberInfo& m : schema.members) w.String(m.name);
  for (const NrbfMemberInfo& m : schema.members) w.U8(uint8_t(m.type.binaryType));
  for (const NrbfMemberInfo& m : schema.members) {
    switch (m.type.binaryType) {
      case NrbfBinaryType::Primitive:
      case NrbfBinaryType::PrimitiveArray: w.U8(uint8_t(m.type.primitive)); break;
      case NrbfBinaryType::SystemClass: w.String(m.type.className); break;
      case NrbfBinaryType::Class:
        w.String(m.type.className);
        w.I32(libraryId);
        break;
      // String, Object and the arrays of those two need no further detail.
      default: break;
    }
  }
  if (!schema.isSystemClass()) w.I32(libraryId);
  return bytes;
}

}  // namespace tt
