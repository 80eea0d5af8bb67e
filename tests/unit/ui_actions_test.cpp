// Buttons whose handlers are bound in data: built-in and registered methods, arguments, bad bindings.
#include <gtest/gtest.h>

#include "platform/data/data_error.hpp"
#include "platform/data/prefab.hpp"
#include "platform/data/tree_builder.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/input/input.hpp"
#include "platform/object/world.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/screen_point.hpp"
#include "platform/ui/ui_actions.hpp"

using namespace engine;

namespace {

// Handlers append to heard in the order they run, so one vector comparison checks which methods
// ran, with what arguments and in what sequence. Pressed writes "null" for a null pointer, so a
// lost object shows up as text in the comparison.
struct PanelSwitch : Behaviour {
  std::vector<std::string> heard;
  void Pressed(GameObject* gob) { heard.push_back("pressed " + (gob ? gob->name() : std::string("null"))); }
  void Level(int n) { heard.push_back("level " + std::to_string(n)); }
  void Hello() { heard.push_back("hello"); }
};

}  // namespace

ZB_REGISTER(PanelSwitch) {}
// Bindings name these as "PanelSwitch.Level" and so on. The parameter decides which JSON key a
// binding must carry: an int needs a numeric "arg", a GameObject* needs an "object" path, and a
// method without parameters accepts no "arg".
ZB_UI_ACTIONS(PanelSwitch) {
  a.add("Pressed", &PanelSwitch::Pressed);
  a.add("Level", &PanelSwitch::Level);
  a.add("Hello", &PanelSwitch::Hello);
}

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Builds the text as a root object and returns it. The path given here is the one
// BadBindingsNameFileAndPlace expects in error messages, so the two must change together. A
// DataError from a bad binding comes out of this call.
GameObject& build(World& world, const std::string& text) {
  TemplateData data{"menu", "scenes/menu.json", nlohmann::json::parse(text)};
  return TreeBuilder(world).build(data, nullptr);
}

// The first onClick action switches off pn_Home, the button's own parent, so the second one runs
// from a button that is already inactive. The "." in onPointerDown stands for the object holding
// the button.
const char* kMenu = R"({
  "name": "Canvas", "components": [{"type": "Canvas"}, {"type": "PanelSwitch"}],
  "children": [
    {"name": "pn_Home", "children": [
      {"name": "btn_play", "components": [
        {"type": "UiRect", "size": [200, 100]},
        {"type": "Image"},
        {"type": "Button",
         "onClick": [{"target": "/Canvas/pn_Home", "call": "GameObject.SetActive", "arg": false},
                     {"target": "/Canvas", "call": "PanelSwitch.Level", "arg": 7}],
         "onPointerDown": [{"target": "/Canvas", "call": "PanelSwitch.Pressed", "object": "."}],
         "onPointerUp": [{"target": "/Canvas", "call": "PanelSwitch.Hello"}]}]}]}]})";

// The point is taken once, before the press, so the release lands on the same spot whatever the
// handlers change. A failed ASSERT_TRUE leaves only this helper; the calling test goes on and
// fails at its own checks.
void click(World& world, GameObject& o) {
  auto at = screen_point_of(o);
  ASSERT_TRUE(at);
  Input::of(world).queue({PointerEvent::Kind::Down, *at});
  world.run_frame(kFrame);
  Input::of(world).queue({PointerEvent::Kind::Up, *at});
  world.run_frame(kFrame);
}

TEST(UiActions, BoundMethodsRunWithTheirArguments) {
  World world;
  GameObject& canvas = build(world, kMenu);
  auto* sw = canvas.get_component<PanelSwitch>();
  GameObject* play = world.find_path("/Canvas/pn_Home/btn_play");
  ASSERT_TRUE(play);
  click(world, *play);
  // The press frame gives "pressed btn_play". In the release frame onPointerUp comes before
  // onClick, hence "hello" ahead of "level 7".
  EXPECT_EQ(sw->heard, (std::vector<std::string>{"pressed btn_play", "hello", "level 7"}));
  EXPECT_FALSE(world.find_path("/Canvas/pn_Home")->active_self());
}

TEST(UiActions, CopiedButtonCallsIntoItsCopy) {
  World world;
  // Without a "target" the call goes to the button's own object. A copy must therefore resolve
  // both the target and "." to itself, not to the object it was made from.
  TemplateData data{"item", "templates/item.json", nlohmann::json::parse(R"({
    "name": "item", "components": [{"type": "PanelSwitch"}, {"type": "UiRect"}, {"type": "Button",
      "onClick": [{"call": "PanelSwitch.Pressed", "object": "."}]}]})")};
  GameObject& original = TreeBuilder(world).build(data, nullptr);
  // Six units between the two keep the click on the copy from touching the original.
  original.transform().set_position({-3, 0, 0});
  GameObject& copy = instantiate(Prefab(original), {3, 0, 0}, Quat{});
  // Renamed after copying: hearing "pressed copy" shows the handler received the copy itself, with
  // the name it has at the time of the call.
  copy.set_name("copy");
  world.run_frame(kFrame);
  click(world, copy);
  EXPECT_EQ(copy.get_component<PanelSwitch>()->heard, std::vector<std::string>{"pressed copy"});
  EXPECT_TRUE(original.get_component<PanelSwitch>()->heard.empty());
}

TEST(UiActions, BadBindingsNameFileAndPlace) {
  struct Case {
    const char* action;
    const char* message;
  };
  const Case cases[] = {
      {R"({"call": "PanelSwitch.Fly"})", "unknown action 'PanelSwitch.Fly'"},
      {R"({"target": "/Canvas", "call": "PanelSwitch.Level", "arg": "seven"})", "takes an integer \"arg\""},
      {R"({"target": "/Canvas", "call": "PanelSwitch.Pressed"})", "takes an \"object\" path"},
      {R"({"target": "/Canvas", "call": "PanelSwitch.Hello", "arg": 1})", "takes no argument"},
      {R"({"target": "/Canvas", "call": "GameObject.SetActive"})", "takes an \"arg\" of true or false"},
      {R"({"call": "PanelSwitch.Hello"})", "has nothing to call 'PanelSwitch.Hello' on"},
      {R"({"target": "/Nowhere", "call": "GameObject.SetActive", "arg": true})", "/Nowhere"},
      {R"({"target": "/Canvas", "call": "GameObject.SetActive", "arg": true, "when": 1})",
       "unknown key 'when'"},
      {R"("SetActive")", "expected an action"},
  };
  // A new World for each case, so a build that stopped halfway leaves nothing behind for the next
  // one.
  for (const Case& c : cases) {
    World world;
    // The action becomes the only entry of onClick on "b", which has a Button but no PanelSwitch.
    // That is why PanelSwitch.Hello without a target has nothing to be called on.
    std::string text =
        std::string(R"({"name": "Canvas", "components": [{"type": "PanelSwitch"}], "children": [
      {"name": "b", "components": [{"type": "Button", "onClick": [)") +
        c.action + "]}]}]}";
    try {
      build(world, text);
      // Reached only when build did not throw: a bad binding has to fail at load, not at the first
      // click.
      ADD_FAILURE() << "accepted " << c.action;
    } catch (const DataError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
      EXPECT_NE(what.find("scenes/menu.json"), std::string::npos) << what;
    }
  }
}

}  // namespace
