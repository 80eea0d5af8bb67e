#include "platform/app/report.hpp"

#include <cmath>

#include "platform/object/world.hpp"
#include "platform/prefs/pref_store.hpp"
#include "platform/render/line_renderer.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"

namespace engine {

namespace {
TextOf g_text_of;

double round4(double v) {
  // Four decimals: 1.23456 becomes 1.2346, while -0.00003 rounds to negative zero, which equals 0
  // and so takes the plain 0.0 branch.
  double r = std::round(v * 10000.0) / 10000.0;
  return r == 0 ? 0.0 : r;  // no "-0.0" in reports
}

Json vec(Vec3 v) {
  return Json::array({round4(v.x), round4(v.y), round4(v.z)});
}
}  // namespace

void set_text_of(TextOf fn) {
  g_text_of = std::move(fn);
}

Json tree_of(World& world) {
  Json out = Json::array();
  world.visit([&](GameObject& o) {
    Json e;
    e["path"] = o.path();
    e["tag"] = o.tag();
    e["layer"] = o.layer();
    e["active"] = o.active_in_hierarchy();
    e["position"] = vec(o.transform().position());
    e["scale"] = vec(o.transform().local_scale());
    if (g_text_of)
      if (const std::string* text = g_text_of(o)) e["text"] = *text;
    // What a test needs to see of what is drawn: a line's points (in the world, whatever space it is
    // kept in), an image's fill and fade, whether a button takes a press.
    if (const auto* line = o.get_component<LineRenderer>()) {
      Json points = Json::array();
      for (const Vec3& p : line->positions)
        points.push_back(vec(line->world_space ? p : o.transform().transform_point(p)));
      e["line"] = Json{{"enabled", line->enabled()}, {"points", std::move(points)}};
    }
    if (const auto* image = o.get_component<Image>())
      e["image"] = Json{{"fill", round4(image->fill_amount)}, {"alpha", round4(image->alpha())}};
    if (const auto* button = o.get_component<Button>()) e["interactable"] = button->interactable;
    out.push_back(std::move(e));
    return true;
  });
  return out;
}

Json build_report(World& world, const ReportInfo& info, const ReportSections& game_sections) {
  Json r;
  r["scene"] = world.scene_name();
  r["level"] = info.level;
  r["time"] = round4(info.time);
  r["frames"] = info.frames;
  // Defaults the game overwrites once it has a level running.
  r["result"] = "none";
  r["mode"] = "PLAY";
  r["counters"] = Json{{"bullet", 0}, {"grenade", 0}, {"molotov", 0}, {"tesla", 0}};
  r["stats"] = Json::object();
  // Runs after the defaults so that it can replace them, but prefs, log and events are written
  // later and win over the same keys.
  if (game_sections) game_sections(world, r);
  Json prefs = Json::object();
  if (world.has_prefs())
    for (auto& [k, v] : world.prefs().entries()) prefs[k] = v;
  r["prefs"] = std::move(prefs);
  r["log"] = world.log().lines();
  r["events"] = world.events().events();
  if (info.tree) r["tree"] = tree_of(world);
  return r;
}

}  // namespace engine
