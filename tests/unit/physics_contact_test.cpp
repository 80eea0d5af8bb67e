// Contact dispatch: triggers, who receives a contact, and hooks that change the scene while contacts
// are being delivered.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/object/behaviour.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/box_collider_2d.hpp"
#include "platform/physics/capsule_collider_2d.hpp"
#include "platform/physics/circle_collider_2d.hpp"
#include "platform/physics/contact.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody_2d.hpp"

namespace {

using namespace engine;

// Writes every hook it receives as "<object> <kind> <other object>" into a shared log, and runs an
// optional action on each.
struct Recorder : Behaviour {
  // Not owned, and may stay null: then the contact is still kept in seen and the action still
  // runs, only the text is left out.
  std::vector<std::string>* log = nullptr;
  // Runs last, after the contact has been recorded, so a hook that destroys its object still
  // leaves its line in the log.
  std::function<void(const Contact&, const std::string& kind)> action;
  // Copies, so that a test can inspect a contact after the frame that delivered it. A reference to
  // an element holds only until the next contact is added, which is why the tests take one after
  // their last step.
  std::vector<Contact> seen;
  void note(const Contact& c, const std::string& kind) {
    seen.push_back(c);
    if (log) log->push_back(game_object().name() + " " + kind + " " + c.other_object->name());
    if (action) action(c, kind);
  }
  void on_collision_begin(const Contact& c) override { note(c, "begin"); }
  void on_collision_end(const Contact& c) override { note(c, "end"); }
  void on_trigger_begin(const Contact& c) override { note(c, "trigger-begin"); }
  void on_trigger_end(const Contact& c) override { note(c, "trigger-end"); }
};

// Gives every object built by make, box or ball a Recorder that writes into one log, so a test can
// read who heard what and in which order.
class PhysicsContact : public ::testing::Test {
 protected:
  World world;
  std::vector<std::string> log;

  // Without a body type no Rigidbody2D is added, and a collider put on the object later is static.
  // The object has no collider yet, which some tests use to place one on a child.
  GameObject& make(const std::string& name, Vec2 at, std::optional<BodyType> body) {
    GameObject& o = world.create(name);
    o.transform().set_position({at, 0});
    if (body) o.add_component<Rigidbody2D>().set_body_type(*body);
    o.add_component<Recorder>().log = &log;
    return o;
  }
  GameObject& box(const std::string& name, Vec2 at, Vec2 size, std::optional<BodyType> body = std::nullopt,
                  bool trigger = false) {
    GameObject& o = make(name, at, body);
    auto& c = o.add_component<BoxCollider2D>();
    c.set_size(size);
    c.set_trigger(trigger);
    return o;
  }
  // Dynamic unless told otherwise, while box has no body by default: a plain ball falls and a
  // plain box stays.
  GameObject& ball(const std::string& name, Vec2 at, float r,
                   std::optional<BodyType> body = BodyType::Dynamic, bool trigger = false) {
    GameObject& o = make(name, at, body);
    auto& c = o.add_component<CircleCollider2D>();
    c.set_radius(r);
    c.set_trigger(trigger);
    return o;
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.run_frame(0.02);
  }
  // Matches whole lines, so "Ball begin Floor" does not also count "Ball trigger-begin Floor".
  int count(const std::string& line) const {
    return static_cast<int>(std::count(log.begin(), log.end(), line));
  }
};

TEST_F(PhysicsContact, ABodyFallingThroughASensorGetsTriggerBeginThenEnd) {
  // Spans y = 1.75 to 2.25. The ball enters after about 0.56 s and leaves after about 0.71 s,
  // several frames apart, so begin and end cannot fall into one dispatch.
  box("Sensor", {0, 2}, {4, 0.5f}, std::nullopt, true);
  GameObject& ball_obj = ball("Ball", {0, 4}, 0.2f);
  step(100);
  // Both sides hear of the begin in one dispatch and of the end in a later one.
  ASSERT_EQ(log.size(), 4u) << ::testing::PrintToString(log);
  std::vector<std::string> begins(log.begin(), log.begin() + 2), ends(log.begin() + 2, log.end());
  // Which side hears first is not part of the rule, so each pair is sorted before it is compared.
  std::sort(begins.begin(), begins.end());
  std::sort(ends.begin(), ends.end());
  EXPECT_EQ(begins, (std::vector<std::string>{"Ball trigger-begin Sensor", "Sensor trigger-begin Ball"}));
  EXPECT_EQ(ends, (std::vector<std::string>{"Ball trigger-end Sensor", "Sensor trigger-end Ball"}));
  EXPECT_LT(ball_obj.transform().position().y, 0);  // a trigger stops nothing
  const Contact& c = ball_obj.get_component<Recorder>()->seen[0];
  EXPECT_TRUE(c.trigger);
  // A trigger contact carries no touch points; code that reads a point must check the count first.
  EXPECT_EQ(c.point_count, 0);
}

TEST_F(PhysicsContact, TriggerAgainstTriggerIsReported) {
  world.system<PhysicsWorld>().set_gravity({0, 0});
  box("Zone", {3, 0}, {1, 1}, std::nullopt, true);
  GameObject& charge = ball("Charge", {0, 0}, 0.2f, BodyType::Dynamic, true);
  // Without gravity the charge moves along y = 0, touches the zone at x = 2.3, leaves it at 3.7
  // and ends near 6, so both begin and end happen within the 60 frames.
  charge.get_component<Rigidbody2D>()->set_velocity({5, 0});
  step(60);
  EXPECT_EQ(count("Charge trigger-begin Zone"), 1);
  EXPECT_EQ(count("Zone trigger-begin Charge"), 1);
  EXPECT_EQ(count("Charge trigger-end Zone"), 1);
  EXPECT_EQ(count("Zone begin Charge"), 0);
}

// The ball is solid and only the floor is a trigger, yet neither side may be told of an ordinary
// collision.
TEST_F(PhysicsContact, ASolidSideAgainstATriggerIsATriggerContactOnBothSides) {
  box("Floor", {0, 0}, {4, 1}, std::nullopt, true);
  ball("Ball", {0, 2}, 0.2f);
  step(40);
  EXPECT_EQ(count("Ball trigger-begin Floor"), 1);
  EXPECT_EQ(count("Floor trigger-begin Ball"), 1);
  EXPECT_EQ(count("Ball begin Floor"), 0);
}

TEST_F(PhysicsContact, ReachesTheCollidersObjectAndTheBodysObject) {
  box("Floor", {0, 0}, {10, 1});
  // Has the body but no collider, while its child below has the collider but no body. The two
  // roles are on separate objects, and both must hear of the landing once.
  GameObject& zombie = make("Zombie", {0, 3}, BodyType::Dynamic);
  GameObject& torso = world.create("Torso", &zombie);
  torso.add_component<Recorder>().log = &log;
  torso.add_component<BoxCollider2D>().set_size({0.5f, 1});
  step(100);
  EXPECT_EQ(count("Torso begin Floor"), 1);
  EXPECT_EQ(count("Zombie begin Floor"), 1);
  ASSERT_FALSE(torso.get_component<Recorder>()->seen.empty());
  const Contact& c = torso.get_component<Recorder>()->seen[0];
  // From the torso's side the contact names the body that carries it, one level up, next to the
  // collider that touched.
  EXPECT_EQ(c.body, zombie.get_component<Rigidbody2D>());
  EXPECT_EQ(c.collider, torso.get_component<BoxCollider2D>());
  // The floor sees the torso's collider, its object and the zombie's body.
  const Contact& f = world.find_by_name("Floor")->get_component<Recorder>()->seen[0];
  EXPECT_EQ(f.other_object, &torso);
  EXPECT_EQ(f.other_body, zombie.get_component<Rigidbody2D>());
  EXPECT_EQ(&f.other_body_object(), &zombie);
}

TEST_F(PhysicsContact, ACapsuleOfThreeFixturesReportsOneBeginPerColliderPair) {
  box("Floor", {0, 0}, {10, 1});
  GameObject& lying = make("Lying", {0, 0.8f}, BodyType::Dynamic);
  // Lying on its side: both end circles and the middle box touch the floor.
  lying.transform().set_euler({0, 0, 90});
  auto& capsule = lying.add_component<CapsuleCollider2D>();
  capsule.set_size({0.4f, 2});
  step(80);
  EXPECT_EQ(capsule.fixture_count(), 3);
  // The fixtures can touch in different frames, but begin belongs to the pair of colliders: the
  // first touch reports it and the others add nothing. One fixture lifting off must not report an
  // end while another still touches.
  EXPECT_EQ(count("Lying begin Floor"), 1);
  EXPECT_EQ(count("Lying end Floor"), 0);
}

TEST_F(PhysicsContact, DestroyingTheOtherObjectInAHookStopsItsLaterContacts) {
  world.system<PhysicsWorld>().set_gravity({0, 0});
  // The ball starts over two blocks at once: both contacts begin in the same step.
  GameObject& left = box("Left", {-0.5f, 0}, {1, 1});
  GameObject& right = box("Right", {0.5f, 0}, {1, 1});
  // The ball's centre is on the seam between the blocks and its underside at 0.55 - 0.2 = 0.35,
  // which is 0.15 inside both. The Ref goes null once the object is gone, so it can be tested
  // later where a plain reference would dangle.
  Ref<GameObject> doomed = &ball("Ball", {0, 0.55f}, 0.2f);
  auto destroy_other = [&](const Contact& c, const std::string&) { world.destroy(*c.other_object); };
  left.get_component<Recorder>()->action = destroy_other;
  right.get_component<Recorder>()->action = destroy_other;
  step();
  // Whichever block came first destroyed the ball; the other block heard nothing of it, and neither
  // did the ball after it was doomed.
  EXPECT_EQ(count("Left begin Ball") + count("Right begin Ball"), 1) << ::testing::PrintToString(log);
  // The ball may have had its own turn before the block's hook doomed it, so one line is allowed
  // and none is required.
  EXPECT_LE(count("Ball begin Left") + count("Ball begin Right"), 1);
  EXPECT_FALSE(doomed);  // removed at the end of the frame
  std::size_t before = log.size();
  step(5);
  EXPECT_EQ(log.size(), before);  // no end of the destroyed ball either
  EXPECT_EQ(world.find_by_name("Ball"), nullptr);
}

TEST_F(PhysicsContact, DestroyingItselfInAHookSkipsItsOwnLaterHooks) {
  box("Floor", {0, 0}, {10, 1});
  GameObject& bullet = ball("Bullet", {0, 1}, 0.2f);
  // Counts through a pointer to a variable in the test, because the component itself disappears
  // together with the bullet.
  struct Second : Behaviour {
    int* calls = nullptr;
    void on_collision_begin(const Contact&) override { ++*calls; }
  };
  int second_calls = 0;
  bullet.get_component<Recorder>()->action = [&](const Contact&, const std::string&) {
    world.destroy(bullet);
  };
  // Added after the Recorder, whose hook destroys the bullet; this one is then next in line and
  // must be skipped.
  bullet.add_component<Second>().calls = &second_calls;
  step(40);
  EXPECT_EQ(count("Bullet begin Floor"), 1);
  EXPECT_EQ(second_calls, 0);
  // The floor gets no end either: a destroyed object leaves without a closing contact on the other
  // side.
  EXPECT_EQ(count("Bullet end Floor") + count("Floor end Bullet"), 0);
}

TEST_F(PhysicsContact, FlippingTheFloorToATriggerInAHookLetsTheBallFallThrough) {
  GameObject& floor = box("Floor", {0, 0}, {10, 1});
  GameObject& ball_obj = ball("Ball", {0, 2}, 0.2f);
  floor.get_component<Recorder>()->action = [&](const Contact&, const std::string& kind) {
    // Limited to "begin" because the flip causes trigger contacts that run this same action again.
    if (kind == "begin") floor.get_component<BoxCollider2D>()->set_trigger(true);
  };
  step(100);
  // The flip closes the solid contact and opens a trigger one, which closes when the ball has
  // dropped out below. Each of the four must come once.
  EXPECT_EQ(count("Ball begin Floor"), 1);
  EXPECT_EQ(count("Ball end Floor"), 1);
  EXPECT_EQ(count("Ball trigger-begin Floor"), 1);
  EXPECT_EQ(count("Ball trigger-end Floor"), 1);
  EXPECT_LT(ball_obj.transform().position().y, -1);
}

TEST_F(PhysicsContact, HidingAnObjectEndsItsContactsAndShowingItBeginsThemAgain) {
  box("Floor", {0, 0}, {10, 1});
  GameObject& ball_obj = ball("Ball", {0, 1}, 0.2f);
  step(60);
  ASSERT_EQ(count("Floor begin Ball"), 1);
  // Hiding is not destroying: the object stays alive and the side still visible must be told that
  // the contact is over.
  ball_obj.set_active(false);
  step(2);
  EXPECT_EQ(count("Floor end Ball"), 1);
  EXPECT_EQ(count("Ball end Floor"), 0);  // hidden: its hooks do not run
  ball_obj.set_active(true);
  step(30);
  // The ball comes back at its resting place and gets a new begin, so the floor's count goes from
  // 1 to 2.
  EXPECT_EQ(count("Floor begin Ball"), 2);
}

TEST_F(PhysicsContact, ABodyAddedAboveAnotherBodyLeavesTheInnerContactsAlone) {
  box("Floor", {0, 0}, {10, 1});
  GameObject& holder = world.create("Holder");
  GameObject& b = ball("Ball", {0, 1}, 0.2f);
  b.set_parent(&holder, true);
  step(60);
  ASSERT_EQ(count("Ball begin Floor"), 1);
  // The ball's own body is nearer to its collider than this new one above it, so the collider
  // keeps its body and the contact must not be ended and begun again.
  holder.add_component<Rigidbody2D>().set_body_type(BodyType::Kinematic);
  step(10);
  EXPECT_EQ(count("Ball end Floor"), 0);
  EXPECT_EQ(b.get_component<CircleCollider2D>()->attached_rigidbody(), b.get_component<Rigidbody2D>());
}

TEST_F(PhysicsContact, ATriggerAppearingBesideARestingBodyReportsIt) {
  box("Floor", {0, 0}, {10, 1});
  GameObject& crate = box("TNT", {0, 1}, {1, 1}, BodyType::Dynamic);
  step(150);
  // The case depends on the crate being asleep. Box2D does not update a contact when neither body
  // is both awake and non-static, so a static sensor beside a sleeping crate goes unnoticed unless
  // something wakes it.
  ASSERT_FALSE(crate.get_component<Rigidbody2D>()->is_awake());
  // Covers x from 0.3 to 1.3 and so overlaps the crate, which ends at 0.5, by 0.2.
  box("Blast", {0.8f, 1}, {1, 1}, std::nullopt, true);  // no body of its own: static
  step(2);
  EXPECT_EQ(count("TNT trigger-begin Blast"), 1);
  EXPECT_EQ(count("Blast trigger-begin TNT"), 1);
}

TEST_F(PhysicsContact, ANewBodyMadeInAHookCollidesFromTheNextStep) {
  box("Floor", {0, 0}, {10, 1});
  GameObject& crate = ball("Crate", {0, 2}, 0.3f);
  GameObject* debris = nullptr;
  crate.get_component<Recorder>()->action = [&](const Contact&, const std::string& kind) {
    // The debris later lands on the crate and triggers this action again; without the second check
    // each landing would make another ball.
    if (kind != "begin" || debris) return;
    // Box2D does not allow bodies to be created while its world is locked in a step, so this works
    // only if the hook, or the creation, waits until the step is over.
    debris = &ball("Debris", {0, 3}, 0.2f);
  };
  step(150);
  ASSERT_NE(debris, nullptr);
  EXPECT_EQ(count("Debris begin Crate"), 1);
  // Floor top 0.5, plus the crate's diameter 0.6, plus the debris' radius 0.2 gives 1.3: the
  // debris rests on top of the crate.
  EXPECT_NEAR(debris->transform().position().y, 0.5f + 0.6f + 0.2f, 0.05f);
}

TEST_F(PhysicsContact, ContactPointAndNormalOfABallHittingAWallSideways) {
  world.system<PhysicsWorld>().set_gravity({0, 0});
  box("Wall", {2, 0}, {0.5f, 4});
  GameObject& ball_obj = ball("Ball", {0, 0}, 0.25f);
  ball_obj.get_component<Rigidbody2D>()->set_velocity({4, 0});
  step(40);
  ASSERT_EQ(count("Ball begin Wall"), 1);
  const Contact& c = ball_obj.get_component<Recorder>()->seen[0];
  ASSERT_EQ(c.point_count, 1);
  // The wall's near face is at 2 - 0.25 = 1.75, and the ball reaches it with its centre at 1.5.
  EXPECT_NEAR(c.point().x, 1.75f, 0.02f);
  EXPECT_NEAR(c.point().y, 0, 1e-4);
  // In the ball's own view the normal points from the wall back towards the ball, so it is -1 for
  // a ball moving right.
  EXPECT_NEAR(c.normal.x, -1, 1e-5);
  EXPECT_NEAR(c.normal.y, 0, 1e-5);
}

struct GroupCase {
  const char* name;
  // The group numbers: the first goes to both the shelf and the sensor, the second to the ball.
  int a, b;
  bool touch;
};

class PhysicsCollisionGroup : public PhysicsContact, public ::testing::WithParamInterface<GroupCase> {};

// Checks one pair of groups twice, first by whether the solid shelf stops the ball, then by
// whether a trigger notices it.
TEST_P(PhysicsCollisionGroup, ASharedNegativeGroupKeepsCollidersApart) {
  const GroupCase& gc = GetParam();
  GameObject& shelf = box("Shelf", {0, 0}, {4, 0.5f}, BodyType::Static);
  GameObject& sensor = box("Sensor", {3, 0}, {1, 1}, std::nullopt, true);
  GameObject& b = ball("Ball", {0, 1}, 0.2f);
  shelf.get_component<Collider2D>()->set_collision_group(gc.a);
  sensor.get_component<Collider2D>()->set_collision_group(gc.a);
  b.get_component<Collider2D>()->set_collision_group(gc.b);
  step(40);
  EXPECT_EQ(count("Ball begin Shelf"), gc.touch ? 1 : 0);
  // On the shelf the ball rests at 0.25 + 0.2 = 0.45; without contact it is near -2.1 after 0.8 s,
  // so the sign of y tells the two apart.
  EXPECT_EQ(b.transform().position().y > 0, gc.touch);
  // The same holds for triggers.
  b.transform().set_position({3, 0, 0});
  // One frame is enough, since the ball is placed in the middle of the sensor.
  step();
  EXPECT_EQ(count("Ball trigger-begin Sensor"), gc.touch ? 1 : 0);
}

// Only an equal negative number separates two colliders. -1 against -2 shows that being negative
// is not enough, and 3 with 3 that being equal is not enough.
INSTANTIATE_TEST_SUITE_P(Physics, PhysicsCollisionGroup,
                         ::testing::Values(GroupCase{"SameNegative", -1, -1, false},
                                           GroupCase{"DifferentNegative", -1, -2, true},
                                           GroupCase{"SamePositive", 3, 3, true},
                                           GroupCase{"None", 0, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A part of a body inside a blast area is given a body of its own (a rag-doll falling apart): it has
// not left the area and must not enter it again. A trigger flip, by contrast, is a new kind of contact.
TEST_F(PhysicsContact, AColliderMovingToABodyOfItsOwnKeepsItsContacts) {
  world.system<PhysicsWorld>().set_gravity({0, 0});
  box("Blast", {0, 0}, {4, 4}, std::nullopt, true);
  GameObject& doll = make("Doll", {0, 0}, BodyType::Dynamic);
  GameObject& part = world.create("Part", &doll);
  part.add_component<Recorder>().log = &log;
  part.add_component<BoxCollider2D>().set_size({0.5f, 0.5f});
  step(3);
  ASSERT_EQ(count("Part trigger-begin Blast"), 1);
  // From here the part's nearest body is its own and no longer the doll's, so its collider changes
  // body while it stays inside the blast.
  part.add_component<Rigidbody2D>();
  step(3);
  EXPECT_EQ(count("Part trigger-begin Blast"), 1) << ::testing::PrintToString(log);
  EXPECT_EQ(count("Part trigger-end Blast"), 0);
  // The blast reaches only x = 2, so this is a real exit and shows that the kept contact is still
  // being tracked.
  part.transform().set_position({10, 0, 0});
  step(3);
  EXPECT_EQ(count("Part trigger-end Blast"), 1) << "leaving for real still ends it";

  GameObject& crate = box("Crate", {0, 0}, {0.5f, 0.5f}, BodyType::Dynamic);
  step(3);
  ASSERT_EQ(count("Crate trigger-begin Blast"), 1);
  // The contact was already a trigger one because of the blast, and it is one after the flip too.
  // It must still be ended and begun anew, so the count of begins goes to 2.
  crate.get_component<BoxCollider2D>()->set_trigger(true);
  step(3);
  EXPECT_EQ(count("Crate trigger-end Blast"), 1) << "a flipped trigger ends the old contact";
  EXPECT_EQ(count("Crate trigger-begin Blast"), 2) << "and begins the new one";
}

}  // namespace
