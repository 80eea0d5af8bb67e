// What of a player's text an error message quotes: short, on one line, and safe for a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// `text` with control characters and bytes that are not UTF-8 written as \xNN (a backslash as \\),
// cut after `max_chars` characters with "..." after the cut, so that a line of binary junk or a
// megabyte of text still gives a message of a line's length.
std::string excerpt(std::string_view text, std::size_t max_chars = 60);

}  // namespace engine
