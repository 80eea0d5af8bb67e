// A grid of thumbnails, each with its caption, saved as one PNG.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace level_tools {

struct Thumbnail {
  std::filesystem::path image;  // a PNG; a missing one leaves its cell dark
  std::string caption;
};

// Lays the thumbnails out `columns` to a row, each scaled to `width` x `height` pixels, and writes the
// sheet to `out`. Returns an empty string, or what went wrong.
std::string write_contact_sheet(const std::vector<Thumbnail>& thumbs, int columns, int width, int height,
                                const std::filesystem::path& font, const std::filesystem::path& out);

}  // namespace level_tools
