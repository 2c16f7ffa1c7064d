/*
 * Follows an element path through the raw JSON text and reports a line, without building a
 * document. SplitPath cuts the path into key and index steps, and Scanner follows them with a
 * cursor and a line counter that must stay in step, so every routine that passes a newline has to
 * count it. Values off the path are skipped whole. Where the path stops matching, the line of the
 * deepest value reached is the answer.
 */
#include "tools/levelgen/json_locate.h"

#include <cctype>
#include <vector>

namespace tt {

namespace {

// One step of a path: an object key or an array index.
struct Step {
  std::string key;
  size_t index = 0;
  bool isIndex = false;
};

// "steps[1]/dap an[2]" becomes key "steps", index 1, key "dap an", index 2. A part that starts
// with a bracket adds no key, and an empty path gives no steps, which Find answers with the line
// of the outermost value.
std::vector<Step> SplitPath(const std::string& element) {
  std::vector<Step> out;
  size_t i = 0;
  while (i < element.size()) {
    size_t end = element.find('/', i);
    std::string part = element.substr(i, end == std::string::npos ? std::string::npos : end - i);
    // "name[2][3]": the key, then each index.
    size_t bracket = part.find('[');
    std::string key = part.substr(0, bracket);
    if (!key.empty()) out.push_back({key, 0, false});
    while (bracket != std::string::npos) {
      size_t close = part.find(']', bracket);
      if (close == std::string::npos) break;
      // stoul throws on text that does not start with a number; JsonLine catches that.
      out.push_back({"", static_cast<size_t>(std::stoul(part.substr(bracket + 1, close - bracket - 1))), true});
      bracket = part.find('[', close);
    }
    if (end == std::string::npos) break;
    i = end + 1;
  }
  return out;
}

class Scanner {
 public:
  explicit Scanner(const std::string& t) : _t(t) {}

  // Walks down the path from the value at the cursor; returns the line of the deepest match.
  int Find(const std::vector<Step>& path, size_t depth) {
    Space();
    // Taken after the blanks are skipped, so it is the line of the value itself and not of its
    // key.
    int here = _line;
    if (depth == path.size() || _i >= _t.size()) return here;
    if (_t[_i] == '{' && !path[depth].isIndex) {
      ++_i;
      for (;;) {
        Space();
        if (_i >= _t.size() || _t[_i] == '}') return here;
        std::string key = String();
        Space();
        if (_i < _t.size() && _t[_i] == ':') ++_i;
        // The cursor now stands just behind the colon, where the next level of Find expects it.
        // With duplicate keys the first one wins.
        if (key == path[depth].key) return Find(path, depth + 1);
        Skip();
        Space();
        if (_i < _t.size() && _t[_i] == ',') ++_i;
        else return here;
      }
    }
    if (_t[_i] == '[' && path[depth].isIndex) {
      ++_i;
      for (size_t n = 0;; ++n) {
        Space();
        if (_i >= _t.size() || _t[_i] == ']') return here;
        if (n == path[depth].index) return Find(path, depth + 1);
        Skip();
        Space();
        if (_i < _t.size() && _t[_i] == ',') ++_i;
        else return here;
      }
    }
    return here;
  }

 private:
  void Space() {
    while (_i < _t.size() && std::isspace(static_cast<unsigned char>(_t[_i]))) {
      if (_t[_i] == '\n') ++_line;
      ++_i;
    }
  }
  std::string String() {
    std::string out;
    if (_i >= _t.size() || _t[_i] != '"') return out;
    for (++_i; _i < _t.size() && _t[_i] != '"'; ++_i) {
      // The character after a backslash is taken as it stands, so an escaped quote does not end
      // the string.
      if (_t[_i] == '\\' && _i + 1 < _t.size()) ++_i;
      if (_t[_i] == '\n') ++_line;
      out += _t[_i];
    }
    ++_i;
    return out;
  }
  // Skips one value of any kind, counting lines.
  void Skip() {
    Space();
    if (_i >= _t.size()) return;
    char c = _t[_i];
    if (c == '"') {
      String();
    } else if (c == '{' || c == '[') {
      int depth = 0;
      for (; _i < _t.size(); ++_i) {
        char d = _t[_i];
        if (d == '"') {
          String();
          // String stops behind the closing quote and the loop adds one more; without this step
          // back a bracket or newline right after a string would be missed.
          --_i;
        } else if (d == '\n') {
          ++_line;
        } else if (d == '{' || d == '[') {
          ++depth;
        } else if ((d == '}' || d == ']') && --depth == 0) {
          ++_i;
          return;
        }
      }
    } else {
      while (_i < _t.size() && _t[_i] != ',' && _t[_i] != '}' && _t[_i] != ']' && !std::isspace(static_cast<unsigned char>(_t[_i]))) ++_i;
    }
  }

  const std::string& _t;
  size_t _i = 0;
  int _line = 1;
};

}  // namespace

int JsonLine(const std::string& text, const std::string& element) {
  Scanner s(text);
  try {
    return s.Find(SplitPath(element), 0);
  } catch (const std::exception&) {
    return 0;  // an index that is not a number: no line rather than a wrong one
  }
}

}  // namespace tt
