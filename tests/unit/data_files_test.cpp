/*
 * Writes small JSON templates and scenes into a temporary folder, builds object trees from them in
 * a World and checks the result or the error text. The path runs from a file on disk through
 * Resources, which finds and caches it by name, to TreeBuilder, which creates the objects, fills
 * the registered fields and resolves references between objects. The root folder of Resources and
 * the single instance of the test service are global state, so the fixture and the scene test put
 * them back when they finish.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/data/resources.hpp"
#include "platform/data/tree_builder.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/object/single_instance.hpp"
#include "platform/object/world.hpp"
#include "support/nested_json.hpp"
#include "support/temp_dir.hpp"

using namespace engine;
using testing_support::TempDir;

namespace {

enum class Kind { Plain, Robot };

}  // namespace

// C++ allows this specialization only in a namespace that encloses the primary template, so the
// unnamed namespace closes before it and opens again after it. It also has to come before the
// registration of Thing, which uses Kind as a field type.
template <>
struct engine::EnumNames<Kind> {
  // The order must match the enumerators: the data value "Robot" sits at index 1 and has to give
  // Kind::Robot, whose value is 1. A new enumerator needs a name here and a larger array.
  static constexpr std::array<const char*, 2> names{"Plain", "Robot"};
};

namespace {

// Carries one field for each kind of value the loader is tested with. The initial values are what
// a field keeps when neither the template nor an override mentions it.
struct Thing : Behaviour {
  float speed = 0;
  int count = 0;
  bool flag = false;
  std::string label;
  Vec3 offset;
  Color tint;
  Kind kind = Kind::Plain;
  LayerMask mask;
  Ref<GameObject> target;
  std::vector<Ref<GameObject>> targets;
  Prefab spawn;
  // Not registered, so data cannot set it; it only records what the hook below saw.
  bool target_set_when_created = false;
  // Samples the reference at the moment the hook runs. Checking the target after the build would
  // not show whether it was resolved before or after this call.
  void on_created() override { target_set_when_created = static_cast<bool>(target); }
};

// The strings are the keys the JSON files use, and a key outside this list makes the load fail, as
// the 'sped' case below expects. A new field of Thing stays out of reach of data until it is
// listed here.
ZB_REGISTER(Thing) {
  f.field("speed", &Thing::speed);
  f.field("count", &Thing::count);
  f.field("flag", &Thing::flag);
  f.field("label", &Thing::label);
  f.field("offset", &Thing::offset);
  f.field("tint", &Thing::tint);
  f.field("kind", &Thing::kind);
  f.field("mask", &Thing::mask);
  f.field("target", &Thing::target);
  f.field("targets", &Thing::targets);
  f.field("spawn", &Thing::spawn);
}

struct Service : Behaviour {
  // Shared by all worlds in the process and not cleared when a world ends, so a test that uses it
  // has to reset it itself.
  static inline Ref<Service> instance;
  void on_created() override { claim_single_instance(*this, instance); }
};
ZB_REGISTER(Service) {}

// Members are destroyed in reverse order, so the world goes before the folder its data came from.
// The destructor body runs before either, which means Resources no longer points at the temporary
// folder when that is removed.
struct DataTest : ::testing::Test {
  TempDir dir;
  World world;
  DataTest() { Resources::get().set_root(dir.path()); }
  ~DataTest() override { Resources::get().set_root(ZB_DATA_DIR); }
  GameObject& build(const std::string& name) {
    return TreeBuilder(world).build(*Resources::get().template_named(name), nullptr);
  }
};

// Two templates work together here: the box has a Thing and the nested children Inner and Deep,
// and the scene piece uses the box twice, once with many overrides and once with only a new name
// and position.
TEST_F(DataTest, FieldsTemplatesOverridesAndReferences) {
  dir.write("templates/parts/box.json", R"({
    "name": "Box", "tag": "IronBox", "layer": 8, "position": [1, 2], "scale": 2,
    "components": [ { "type": "Thing", "speed": 1.5, "count": 3, "target": "Inner/Deep" } ],
    "children": [ { "name": "Inner", "children": [ { "name": "Deep" } ] } ] })");
  // The override's component is matched to the template's Thing by type and merged field by field:
  // speed goes from 1.5 to 7, while count, not mentioned, stays 3. Children are matched by name
  // against the template's own: Inner exists and is changed, Extra does not and is added, twice.
  dir.write("templates/scene_piece.json", R"({
    "name": "Root",
    "children": [
      { "template": "parts/box", "name": "B1",
        "components": [ { "type": "Thing", "speed": 7, "tint": "#ff000080", "kind": "Robot",
                          "mask": [0, 8], "targets": ["/Root/B2", "Inner"], "spawn": "template:parts/box" } ],
        "children": [ { "name": "Inner", "tag": "Wood" }, { "name": "Extra" }, { "name": "Extra", "tag": "Wall" } ] },
      { "template": "parts/box", "name": "B2", "position": [5, 0, 0] } ] })");
  GameObject& root = build("scene_piece");
  GameObject* b1 = root.find("B1");
  ASSERT_NE(b1, nullptr);
  Thing* t = b1->get_component<Thing>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(b1->tag(), "IronBox");
  EXPECT_EQ(b1->layer(), 8);
  EXPECT_EQ(t->speed, 7) << "override wins";
  EXPECT_EQ(t->count, 3) << "template value stays";
  EXPECT_EQ(t->kind, Kind::Robot);
  // The list holds layer numbers, not a bit pattern: [0, 8] gives 1 + 256 = 257.
  EXPECT_EQ(t->mask.bits, (1u << 0) | (1u << 8));
  // The last two hex digits of the colour are alpha: 80 is 128, so about 0.502.
  EXPECT_NEAR(t->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(t->target.get(), b1->find("Inner/Deep")) << "relative to the behaviour's object";
  EXPECT_TRUE(t->target_set_when_created) << "references resolve before created hooks run";
  ASSERT_EQ(t->targets.size(), 2u);
  // A leading slash starts the path at the roots of the world. B2 comes after B1 in the file, so
  // this reference can only be resolved once later siblings exist.
  EXPECT_EQ(t->targets[0].get(), root.find("B2"));
  EXPECT_EQ(b1->find("Inner")->tag(), "Wood") << "a named child in an override changes that child";
  ASSERT_EQ(b1->child_count(), 3u) << "Inner changed, two children named Extra added";
  EXPECT_EQ(b1->child(1)->tag(), "Untagged");
  EXPECT_EQ(b1->child(2)->tag(), "Wall") << "an added child is not changed by the next one of its name";
  ASSERT_TRUE(t->spawn);
  EXPECT_EQ(t->spawn.name(), "parts/box");
  EXPECT_EQ(root.find("B2")->transform().local_position(), Vec3(5, 0, 0));
  // A single number scales x and y and leaves z at 1.
  EXPECT_EQ(root.find("B2")->transform().local_scale(), Vec3(2, 2, 1));
}

TEST_F(DataTest, InstantiateCopiesRemapInsideReferencesAndKeepOutsideOnes) {
  dir.write("templates/z.json", R"({ "name": "Z",
    "components": [ { "type": "Thing", "target": "Head", "targets": ["/Outside"] } ],
    "children": [ { "name": "Head" } ] })");
  // Has to exist before the build, because "/Outside" is looked up then and a path that names
  // nothing is an error.
  GameObject& outside = world.create("Outside");
  GameObject& original = build("z");
  original.get_component<Thing>()->speed = 4;  // a value changed at run time is copied too

  GameObject& copy = instantiate(original, {3, 1, 0}, Quat::from_angle_z(90));
  Thing* c = copy.get_component<Thing>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->target.get(), copy.find("Head"));
  EXPECT_NE(c->target.get(), original.find("Head"));
  EXPECT_EQ(c->targets[0].get(), &outside);
  EXPECT_EQ(c->speed, 4);
  EXPECT_NEAR(copy.transform().position().x, 3, 1e-6);
  EXPECT_NEAR(copy.transform().euler().z, 90, 1e-3);

  // Built from the template instead of from a living object, so its reference has to lead to its
  // own Head as well.
  GameObject& fresh = instantiate(Prefab(Resources::get().template_named("z")), {0, 0, 0}, Quat{});
  EXPECT_EQ(fresh.get_component<Thing>()->target.get(), fresh.find("Head"));
}

// One faulty template. The last two strings only have to occur somewhere in the error message, so
// its other wording can change without breaking a case.
struct BrokenCase {
  std::string what;
  std::string text;
  std::string path_in_message;
  std::string reason;
};

using testing_support::nested_children;

TEST_F(DataTest, BrokenFilesNameFileAndPathAndLeaveNothingBehind) {
  dir.write("templates/ok.json", R"({ "name": "Ok" })");
  // The large numbers probe different limits. 1e400 is beyond a double, so the parser itself
  // fails, at column 16 where the digits start. 1e300 fits a double but not a float. 1e30 would
  // fit a float and is still refused, so the limit for fields is tighter than the type's.
  // 5000000000 is beyond a 32-bit int, which ends at 2147483647.
  const BrokenCase cases[] = {
      {"bad json", "{ \"name\": \"A\",\n  \"tag\": }", "at /:", "invalid JSON at line 2"},
      {"unknown type", R"({ "components": [ { "type": "Nope" } ] })", "/components/0/type",
       "unknown component type"},
      {"unknown field", R"({ "components": [ { "type": "Thing", "sped": 1 } ] })", "/components/0/sped",
       "unknown field 'sped'"},
      {"wrong value type", R"({ "components": [ { "type": "Thing", "speed": "fast" } ] })",
       "/components/0/speed", "expected a number"},
      {"bad enum", R"({ "components": [ { "type": "Thing", "kind": "Alien" } ] })", "/components/0/kind",
       "unknown value 'Alien'"},
      {"path names nothing",
       R"({ "children": [ { "components": [ { "type": "Thing", "target": "Nope/Gone" } ] } ] })",
       "/children/0/components/0/target", "no object at 'Nope/Gone'"},
      {"unknown key", R"({ "positon": [0, 0] })", "/positon", "unknown key"},
      {"missing template", R"({ "children": [ { "template": "nowhere" } ] })", "/children/0/template",
       "file not found"},
      {"self-including template", R"({ "children": [ { "template": "broken" } ] })", "", "nest too deep"},
      {"number too large for the parser", R"({ "position": [1e400, 0] })",
       "at /:", "line 1, column 16: the number 1e400 is too large to hold"},
      {"scale beyond its range", R"({ "scale": [1e19, 1.8] })", "/scale/0", "out of range"},
      {"single-number scale beyond its range", R"({ "children": [ { "scale": -2000 } ] })",
       "/children/0/scale", "out of range (expected a number from -1000 to 1000)"},
      {"position beyond its range", R"({ "children": [ { "position": [0, 20000] } ] })",
       "/children/0/position/1", "out of range"},
      {"rotation beyond any number a field takes", R"({ "rotation": 1e300 })", "/rotation", "out of range"},
      {"field number beyond any a field takes", R"({ "components": [ { "type": "Thing", "speed": 1e30 } ] })",
       "/components/0/speed", "the number 1e+30 is out of range"},
      {"vector number beyond any a field takes",
       R"({ "components": [ { "type": "Thing", "offset": [0, -1e300] } ] })", "/components/0/offset/1",
       "out of range"},
      {"integer the field cannot hold", R"({ "components": [ { "type": "Thing", "count": 5000000000 } ] })",
       "/components/0/count", "out of range"},
      {"children nested too deep", nested_children(1400), "/children/0/children/0/", "objects nest too deep"},
      {"template reference to no file",
       R"({ "children": [ { "components": [ { "type": "Thing", "spawn": "template:nowhere" } ] } ] })",
       "/children/0/components/0/spawn", "templates/nowhere.json: at /: file not found"},
      {"template reference that leaves the folder",
       R"({ "components": [ { "type": "Thing", "spawn": "template:../../etc/passwd" } ] })",
       "/components/0/spawn", "not a template name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("templates/broken.json", c.text);
    // Each round reuses the same file name; without this the cached content of an earlier case
    // could be built again.
    Resources::get().clear_cache();
    // The world is shared by all cases, so the count is compared with the one before the build and
    // not with a fixed number.
    std::size_t roots_before = world.roots().size();
    try {
      build("broken");
      ADD_FAILURE() << "no error";
    } catch (const DataError& e) {
      // Searching backwards from position 0 can match only at the very start, so the message has
      // to begin with the file's path.
      std::string m = e.what();
      // Named under the folder the data is read from, not the shipped one.
      EXPECT_EQ(m.rfind((dir.path() / "templates/broken.json").generic_string(), 0), 0u) << m;
      EXPECT_NE(m.find(c.path_in_message), std::string::npos) << m;
      EXPECT_NE(m.find(c.reason), std::string::npos) << m;
    }
    // Lets a frame pass before counting, so that removals the world leaves to a frame are done.
    world.run_frame(1.0 / 60);
    EXPECT_EQ(world.roots().size(), roots_before) << "no half-built tree stays";
  }
}

// Names from data files and the command line stay inside the data folder: no absolute path, and no
// ".." anywhere as a part of the path (a part that only starts or ends with two dots is a name).
TEST(DataNames, OnlyNamesInsideTheDataFolderAreDataRelative) {
  // The check looks at the written parts and does not resolve them: "a/../b" would lead to "b",
  // inside the folder, and is refused all the same.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"ui/button", true},    {"Level/12", true},
      {"a/..b", true},        {"..a/b", true},
      {"a..", true},          {"", false},
      {"/etc/passwd", false}, {"..", false},
      {"../x", false},        {"a/../b", false},
      {"a/..", false},        {"a/../", false},
      {"a//../b", false},     {"template/../../x", false},
  };
  for (const auto& [name, inside] : cases)
    EXPECT_EQ(engine::is_data_relative(name), inside) << '"' << name << '"';
}

TEST_F(DataTest, PersistentServiceSurvivesSceneLoadsAndLaterCopiesVanish) {
  dir.write("scenes/A.json",
            R"({ "name": "A", "objects": [ { "name": "Services", "components": [ { "type": "Service" } ] },
                                                            { "name": "OnlyInA" } ] })");
  dir.write("scenes/B.json",
            R"({ "name": "B", "objects": [ { "name": "Services", "components": [ { "type": "Service" } ] },
                                                            { "name": "OnlyInB" } ] })");
  world.set_scene_builder(
      [](World& w, const std::string& name) { TreeBuilder(w).build_scene(*Resources::get().scene(name)); });
  // The static may still hold something from earlier use, and then the service in scene A would
  // count as the later copy.
  Service::instance.reset();
  world.load_scene_now("A");
  // A copy of the reference, so that the check after the second load notices if the instance has
  // been replaced.
  Ref<Service> first = Service::instance;
  ASSERT_TRUE(first);
  world.load_scene("B");
  EXPECT_EQ(world.scene_name(), "A") << "a load requested during a frame happens at its end";
  world.run_frame(1.0 / 60);
  EXPECT_EQ(world.scene_name(), "B");
  // One more frame after the switch, which gives the duplicate service from scene B time to
  // disappear.
  world.run_frame(1.0 / 60);
  EXPECT_TRUE(first) << "the first service lives on";
  EXPECT_EQ(Service::instance.get(), first.get());
  EXPECT_EQ(world.find_by_name("OnlyInA"), nullptr);
  EXPECT_NE(world.find_by_name("OnlyInB"), nullptr);
  int services = 0;
  // Both scenes have an object of this name, so a surviving duplicate would make the sum 2.
  for (auto& r : world.roots()) services += r->name() == "Services";
  EXPECT_EQ(services, 1) << "the second copy destroyed itself";
  // The fixture's world is about to be destroyed, and the static would otherwise outlast the
  // object it refers to.
  Service::instance.reset();
}

}  // namespace
