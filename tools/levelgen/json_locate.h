#pragma once
// Finds the line of an element of a JSON text by its path as levelgen names it in errors
// ("steps[1]/dap an[2]", "cast[0]/palette/cape"), so an error can point at the line to fix.
#include <string>

namespace tt {

// The 1-based line where the element's value starts, or of the deepest part of the path that
// exists (a missing field is reported where its object starts); 0 when the text is not JSON.
int JsonLine(const std::string& text, const std::string& element);

}  // namespace tt
