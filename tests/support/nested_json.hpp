// Data-file text for the nesting limits.
#pragma once

#include <string>

namespace testing_support {

// Children inside children, `levels` deep.
inline std::string nested_children(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "{ \"children\": [ ";
  text += "{}";
  for (int i = 0; i < levels; ++i) text += " ] }";
  return text;
}

}  // namespace testing_support
