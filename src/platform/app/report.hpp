// The headless run's report: one JSON object.
#pragma once

#include <functional>
#include <string>

#include "platform/object/event_log.hpp"

namespace engine {

class GameObject;
class World;

struct ReportInfo {
  int level = 0;
  double time = 0;  // seconds since the run started
  long long frames = 0;
  bool tree = false;
};

// The game adds its own sections (result, counters, stats, mode) through this.
using ReportSections = std::function<void(World&, Json&)>;

Json build_report(World& world, const ReportInfo& info, const ReportSections& game_sections);
// Every object: path, tag, layer, active flag, world position, local scale, a label's text, a line
// renderer's enabled flag and world points, an image's fill and alpha, a button's interactable flag.
Json tree_of(World& world);

// Lets modules that show text (labels) tell the tree what an object shows, without the app knowing them.
using TextOf = std::function<const std::string*(const GameObject&)>;
void set_text_of(TextOf fn);

}  // namespace engine
