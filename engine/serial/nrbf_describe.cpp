/*
 * Turns a graph into indented text by walking it depth first from the root. Each node gets a
 * number when first met, and a later meeting prints only that number, which is also what ends the
 * walk on cyclic graphs. Node prints a header and hands each value to Member, which either
 * recurses into Node or prints the value on one line. Output goes through Line, which counts
 * against a shared line budget that the loops also watch so they can stop early.
 */
#include "engine/serial/nrbf_describe.h"

#include <cstdio>
#include <unordered_map>

namespace tt {

namespace {

// Escapes quotes, backslashes and control bytes so a string stays on one output line: a"b followed
// by a newline becomes "a\"b\x0a". Bytes from 0x80 up pass through unchanged, which keeps UTF-8
// readable; the uint8_t cast stops them comparing as negative.
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (uint8_t(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", unsigned(uint8_t(c)));
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Good for one Run, since the text is moved out at the end and the numbers and line count are not
// reset.
class Describer {
 public:
  explicit Describer(size_t maxLines) : _maxLines(maxLines) {}

  std::string Run(const NrbfGraph& graph) {
    if (!graph.root()) return "(empty graph)\n";
    Node(*graph.root(), 0);
    // Appended directly because Line would drop it now; the result can therefore hold maxLines + 1
    // lines.
    if (_lines >= _maxLines) _out += "... (truncated)\n";
    return std::move(_out);
  }

 private:
  void Line(size_t depth, const std::string& text) {
    if (_lines >= _maxLines) return;
    ++_lines;
    _out.append(depth * 2, ' ');
    _out += text;
    _out += '\n';
  }

  // Header line of an object; false when it was shown before (its number is enough).
  bool Header(const NrbfNode& node, size_t depth, const std::string& prefix, std::string& label) {
    // The size is read before the insertion, so the first node gets number 1.
    auto [it, fresh] = _numbers.try_emplace(&node, _numbers.size() + 1);
    label = "#" + std::to_string(it->second);
    if (!fresh) {
      Line(depth, prefix + "-> " + label);
      return false;
    }
    if (node.kind() == NrbfNode::Kind::Class) {
      const auto& c = static_cast<const NrbfClass&>(node);
      Line(depth, prefix + label + " " + c.className() + (c.schema().valueType ? " (value)" : ""));
    } else {
      const auto& a = static_cast<const NrbfArray&>(node);
      std::string dims;
      for (int32_t l : a.lengths) dims += (dims.empty() ? "" : ",") + std::to_string(l);
      Line(depth, prefix + label + " array[" + dims + "]");
    }
    return true;
  }

  void Node(const NrbfNode& node, size_t depth, const std::string& prefix = {}) {
    std::string label;
    if (!Header(node, depth, prefix, label) || _lines >= _maxLines) return;
    if (node.kind() == NrbfNode::Kind::Class) {
      const auto& c = static_cast<const NrbfClass&>(node);
      // Values and schema members are parallel, so index i names the value.
      for (size_t i = 0; i < c.values.size() && _lines < _maxLines; ++i) Member(c.schema().members[i].name, c.values[i], depth + 1);
    } else {
      const auto& a = static_cast<const NrbfArray&>(node);
      for (size_t i = 0; i < a.elements.size() && _lines < _maxLines; ++i) Member("[" + std::to_string(i) + "]", a.elements[i], depth + 1);
    }
  }

  void Member(const std::string& name, const NrbfValue& v, size_t depth) {
    if (const NrbfNode* n = v.node()) {
      // Deep graphs are shown flat past a point rather than risking the stack.
      if (depth > 64) {
        // The node is not numbered here, so a shallower path met later can still show it in full.
        Line(depth, name + " = (too deep)");
        return;
      }
      Node(*n, depth, name + " = ");
    } else {
      Line(depth, name + " = " + NrbfDescribeValue(v));
    }
  }

  size_t _maxLines;
  size_t _lines = 0;
  std::string _out;
  std::unordered_map<const NrbfNode*, size_t> _numbers;
};

}  // namespace

std::string NrbfDescribeValue(const NrbfValue& value) {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        // The order of the branches matters: bool is an integral type too and would print as 1 or
        // 0 further down.
        if constexpr (std::is_same_v<T, std::monostate>) return "null";
        else if constexpr (std::is_same_v<T, bool>) return x ? "true" : "false";
        else if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, int8_t>) return std::to_string(int(x));
        else if constexpr (std::is_integral_v<T>) return std::to_string(x);
        else if constexpr (std::is_floating_point_v<T>) {
          char buf[40];
          // 17 significant digits identify a double exactly; a float is widened first, so 0.1f
          // shows as 0.10000000149011612.
          std::snprintf(buf, sizeof buf, "%.17g", double(x));
          return buf;
        } else if constexpr (std::is_same_v<T, NrbfChar>) return "char " + std::to_string(unsigned(x.value));
        else if constexpr (std::is_same_v<T, NrbfDecimal>) return "decimal " + x.text;
        else if constexpr (std::is_same_v<T, NrbfTimeSpan>) return "timespan " + std::to_string(x.ticks);
        else if constexpr (std::is_same_v<T, NrbfDateTime>) {
          static const char* kinds[] = {"unspecified", "utc", "local", "local-ambiguous"};
          // The mask keeps the index within the four names.
          return "datetime " + std::to_string(x.ticks) + " " + kinds[int(x.kind) & 3];
        } else if constexpr (std::is_same_v<T, std::string>) return Quote(x);
        else return "object";
      },
      value.storage());
}

std::string NrbfDescribe(const NrbfGraph& graph, size_t maxLines) { return Describer(maxLines).Run(graph); }

}  // namespace tt
