// The effects' rendering features: face-on sprites under tilts, flip-book animation, trails, electric
// arcs, camera shake and the extra particle fields. Headless; the two picture checks draw into an SDL
// software renderer, which needs no display.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/data/tree_builder.hpp"
#include "platform/input/input.hpp"
#include "platform/object/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/camera_shake.hpp"
#include "platform/render/effect.hpp"
#include "platform/render/electric_arc.hpp"
#include "platform/render/scene_renderer.hpp"
#include "platform/render/sdl_handles.hpp"
#include "platform/render/sprite_animator.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/trail_renderer.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/ui_rect.hpp"
#include "platform/ui/ui_system.hpp"
#include "render_test_support.hpp"

using namespace engine;
using render_test::art;

namespace {

// The fixed step the frame counts below rest on: 6 frames are 0.1 s and 60 are one second.
constexpr double kFrame = 1.0 / 60.0;

void frames(World& w, int n) {
  for (int i = 0; i < n; ++i) w.run_frame(kFrame);
}

// Uses EXPECT on each side, so a wrong box reports all four numbers at once; what tells which case
// of a loop failed.
void expect_box(const Bounds2& b, Vec2 min, Vec2 max, const char* what) {
  EXPECT_NEAR(b.min.x, min.x, 1e-4f) << what;
  EXPECT_NEAR(b.min.y, min.y, 1e-4f) << what;
  EXPECT_NEAR(b.max.x, max.x, 1e-4f) << what;
  EXPECT_NEAR(b.max.y, max.y, 1e-4f) << what;
}

// (The shared render_test::str trips a false -Wrestrict in GCC 12 when inlined here.)
std::string rgb(SDL_Color c) {
  // The channels are Uint8, which a stream prints as characters; widening to int gives readable
  // numbers in failure messages.
  std::ostringstream out;
  out << '(' << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ')';
  return out.str();
}

float pixel_distance(const SDL_Vertex& a, const SDL_Vertex& b) {
  return distance({a.position.x, a.position.y}, {b.position.x, b.position.y});
}

// A frame drawn by the real scene renderer into a surface, read back as pixels.
class SoftwareFrame {
 public:
  // Members initialise in declaration order, so TTF is up before the scene's font is opened and
  // the surface exists before its renderer. A failed step leaves scene_ null instead of crashing,
  // and ok() reports it.
  SoftwareFrame(int w, int h)
      : ttf_(TTF_Init() == 0),
        surface_(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32)),
        renderer_(surface_ ? SDL_CreateSoftwareRenderer(surface_.get()) : nullptr) {
    if (renderer_) {
      // SDL starts a renderer with blending off for plain fills, which would write translucent
      // colours straight over what lies beneath.
      SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_BLEND);
      scene_ =
          std::make_unique<SceneRenderer>(renderer_.get(), TextCache::open_font(TextCache::default_font()));
    }
  }
  // The order matters: the scene was built on the raw renderer pointer and an open font, so it
  // goes before the renderer and before TTF_Quit. Left to the members' own destruction, both would
  // go after TTF_Quit. The surface goes last, because the renderer draws into it. TTF_Quit runs
  // only to balance a TTF_Init that succeeded.
  ~SoftwareFrame() {
    scene_.reset();
    renderer_.reset();
    if (ttf_) TTF_Quit();
  }
  bool ok() const { return scene_ != nullptr; }

  // What Display::render does, into the surface.
  void render(World& world) {
    // A reference, so the surface's size is in the world's own viewport before layout and build
    // use it. Tests that read the viewport after render therefore get positions in this picture's
    // pixels.
    Viewport& v = Input::of(world).viewport();
    v.width = surface_->w;
    v.height = surface_->h;
    UiSystem::of(world).layout();
    scene_->build(world, v);
    scene_->submit();
    // One Uint32 per pixel, and a row is w * 4 bytes: a 320 x 180 picture takes 57600 values.
    // Zeroing first keeps the previous picture from showing through if the read fails.
    pixels_.assign(static_cast<std::size_t>(surface_->w * surface_->h), 0);
    SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_RGBA32, pixels_.data(), surface_->w * 4);
  }
  // Rounds to the nearest pixel. Call it after render and with a point inside the picture, since
  // the index is used as it comes.
  SDL_Color at(Vec2 p) const {
    int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
    // RGBA32 means the byte order R, G, B, A on either endianness, so the channels are read as
    // bytes and not shifted out of the Uint32.
    const auto* b = reinterpret_cast<const Uint8*>(&pixels_[static_cast<std::size_t>(y * surface_->w + x)]);
    return {b[0], b[1], b[2], b[3]};
  }

 private:
  bool ttf_;
  SurfacePtr surface_;
  RendererPtr renderer_;
  std::unique_ptr<SceneRenderer> scene_;
  std::vector<Uint32> pixels_;
};

Camera& add_camera(World& world, Vec2 at = {0, 0}) {
  GameObject& o = world.create("Main Camera");
  o.transform().set_position({at.x, at.y, -10});
  Camera& cam = o.add_component<Camera>();
  // A known black backdrop lets the picture checks tell an unseen or moved sprite from a drawn
  // one.
  cam.background = Color::black();
  return cam;
}

// ---------------------------------------------------------------- face-on sprites

TEST(RenderFx, FaceCameraDrawsATiltedSpriteAtItsFullSize) {
  World world;
  GameObject& o = world.create("headshot");
  o.transform().set_position({1, 2, 0});
  auto& r = o.add_component<SpriteRenderer>();
  r.size = {2, 1};

  // The fault: a tilt of −90 about x turns the sprite edge-on, and −45 squashes it.
  o.transform().set_euler({-90, 0, 0});
  EXPECT_NEAR(r.bounds().size().y, 0, 1e-4f) << "drawn through the full 3D transform, edge-on";
  o.transform().set_euler({-45, 0, 0});
  // The tilt leaves cos 45° of the height, about 0.707 of 1.
  EXPECT_NEAR(r.bounds().size().y, std::sqrt(0.5f), 1e-4f);

  r.face_camera = true;
  for (float tilt : {-90.0f, -45.0f, 0.0f}) {
    o.transform().set_euler({tilt, 0, 0});
    // The 2 x 1 sprite is centred on (1, 2), which gives x from 0 to 2 and y from 1.5 to 2.5 at
    // each tilt.
    expect_box(r.bounds(), {0, 1.5f}, {2, 2.5f}, "face-on whatever the tilt");
  }
  // The 2D angle is that of the projected x axis: a roll under the tilt still turns it.
  o.transform().set_euler({-45, 0, 90});
  // The quarter turn swaps the sides: 1 wide and 2 high around the same centre (1, 2).
  expect_box(r.bounds(), {0.5f, 1}, {1.5f, 3}, "turned a quarter");
  // The absolute world scale, through a parent.
  GameObject& parent = world.create("parent");
  parent.transform().set_local_scale({2, -3, 1});
  o.set_parent(&parent, false);
  o.transform().set_local_position({0, 0, 0});
  o.transform().set_local_euler({-90, 0, 0});
  // 2 wide times 2 is 4, and 1 high times |-3| is 3: neither the tilt nor the sign of the parent's
  // scale changes the size.
  EXPECT_NEAR(r.bounds().size().x, 4, 1e-4f);
  EXPECT_NEAR(r.bounds().size().y, 3, 1e-4f);
}

TEST(RenderFx, FaceCameraKeepsMirrorsAndRolls) {
  World world;
  GameObject& o = world.create("blood");
  auto& r = o.add_component<SpriteRenderer>();
  r.size = {2, 1};
  r.pivot = {0, 0};  // the sprite lies right of and above its origin, so a mirror or a turn shows
  r.face_camera = true;
  struct Case {
    Vec3 euler, scale;
    Vec2 min, max;
    const char* what;
  };
  // Each row gives the box of a 2 x 1 sprite that starts at the origin. A mirror moves it to x
  // from -2 to 0 and keeps y; a half roll moves both axes. In the -180 row a true 3D turn would
  // give y from -1 to 0, whereas face-on drawing keeps it upright and flips x instead.
  const Case cases[] = {
      {{0, 0, 0}, {1, 1, 1}, {0, 0}, {2, 1}, "plain"},
      {{-90, 0, 0}, {1, 1, 1}, {0, 0}, {2, 1}, "tilted, upright"},
      {{0, 180, 0}, {1, 1, 1}, {-2, 0}, {0, 1}, "mirrored by a y of 180"},
      {{-45, 180, 0}, {1, 1, 1}, {-2, 0}, {0, 1}, "mirrored and tilted"},
      {{-90, 180, 0}, {1, 1, 1}, {-2, 0}, {0, 1}, "mirrored and edge-on: upright"},
      {{0, 0, 180}, {1, 1, 1}, {-2, -1}, {0, 0}, "a roll of 180 is no mirror"},
      {{-180, 0, 0}, {1, 1, 1}, {-2, 0}, {0, 1}, "turned over about x: mirrored, never upside down"},
      {{-45, 0, 0}, {-1, 1, 1}, {-2, 0}, {0, 1}, "mirrored by a negative scale"},
      {{0, 0, 0}, {-2, 3, 1}, {-4, 0}, {0, 3}, "absolute scale, mirror kept"},
  };
  for (const Case& c : cases) {
    // Angle and scale are both set for each row, so nothing carries over from the row before.
    o.transform().set_euler(c.euler);
    o.transform().set_local_scale(c.scale);
    expect_box(r.bounds(), c.min, c.max, c.what);
  }
}

TEST(RenderFx, EffectTurnsItsSpritesFaceOnAndAimsParticlesByTilt) {
  World world;
  GameObject& fx_object = world.create("explosion_fire");
  fx_object.transform().set_position({1, 1, 0});
  fx_object.transform().set_euler({-90, 0, 0});
  auto& own = fx_object.add_component<SpriteRenderer>();
  own.size = {1, 1};
  GameObject& child = world.create("flame", &fx_object);
  auto& nested = child.add_component<SpriteRenderer>();
  nested.size = {1, 2};
  child.set_active(false);  // shown later by the game: it must be face-on too
  auto& fx = fx_object.add_component<Effect>();
  fx.lifetime = 2;
  EXPECT_NEAR(own.bounds().size().y, 0, 1e-4f) << "edge-on before the effect starts";
  // The effect sets face_camera during a frame, on its own sprite and on those below it, so the
  // boxes change only after this one.
  frames(world, 1);
  EXPECT_TRUE(own.face_camera);
  EXPECT_TRUE(nested.face_camera);
  expect_box(own.bounds(), {0.5f, 0.5f}, {1.5f, 1.5f}, "own sprite face-on");
  // The flame sits on its parent's (1, 1) and is 1 x 2, hence x from 0.5 to 1.5 and y from 0 to 2.
  expect_box(nested.bounds(), {0.5f, 0}, {1.5f, 2}, "descendant face-on");

  // The local +z axis, tilted into the screen's plane, aims the particles; `direction` otherwise.
  auto thrown = [](Vec3 euler) {
    World w;
    GameObject& o = w.create("splash");
    o.transform().set_euler(euler);
    auto& e = o.add_component<Effect>();
    e.particles = 8;
    e.direction = 0;  // to the right
    e.spread = 20;
    e.particle_speed = {2, 3};
    e.lifetime = 1;
    frames(w, 6);
    return std::make_pair(e.aim(), e.particle_positions());
  };
  struct Case {
    Vec3 euler;
    float aim;
  };
  // Turning +z by -90 or -45 about x leaves a clear upward part in the screen's plane, so the aim
  // is 90. At -10 that part is just sin 10°, about 0.17, which is too slight, and the direction of
  // 0 stands.
  for (Case c : {Case{{-90, 0, 0}, 90}, Case{{-45, 0, 0}, 90}, Case{{-10, 0, 0}, 0}, Case{{0, 0, 0}, 0}}) {
    auto [aim, positions] = thrown(c.euler);
    EXPECT_NEAR(aim, c.aim, 1e-3f) << "tilt " << c.euler.x;
    // Without this an empty list would pass the loop below unchecked.
    ASSERT_EQ(positions.size(), 8u);
    // A unit vector along the aim: dot gives the distance flown forward and cross the distance off
    // to the side.
    Vec2 along{std::cos(c.aim * kDegToRad), std::sin(c.aim * kDegToRad)};
    for (Vec2 p : positions) {
      float forward = dot(p, along), side = std::fabs(cross(along, p));
      EXPECT_GT(forward, 0) << "tilt " << c.euler.x;
      // A spread of 20 is 10 degrees to either side. A particle 0.25 forward may be 0.25 * tan
      // 10°, about 0.044, off the line.
      EXPECT_LE(side, forward * std::tan(10 * kDegToRad) + 1e-4f) << "within the spread, tilt " << c.euler.x;
    }
  }
}

TEST(RenderFx, TiltedEffectSpriteShowsInThePicture) {
  SoftwareFrame frame(320, 180);
  // Stops here when SDL could not set up, because render goes through the scene, surface and
  // renderer without checking them.
  ASSERT_TRUE(frame.ok()) << SDL_GetError();
  World world;
  add_camera(world);
  // The return type is spelled out because a plain auto would drop the reference, and the caller
  // adds an Effect to the very object in the world.
  auto tilted_sprite = [&](const char* name, Vec2 at) -> GameObject& {
    GameObject& o = world.create(name);
    o.transform().set_position({at.x, at.y, 0});
    o.transform().set_euler({-90, 0, 0});
    auto& r = o.add_component<SpriteRenderer>();
    r.sprite = Sprite(art("red.svg"));
    r.size = {2, 2};
    return o;
  };
  tilted_sprite("plain", {-2, 0});
  // With a life of 5 s one frame fades it by about 1/300, so the pixel is still practically full
  // red.
  tilted_sprite("effect", {2, 0}).add_component<Effect>().lifetime = 5;
  // The effect needs this frame to turn its sprite face-on before the picture is drawn.
  frames(world, 1);
  frame.render(world);
  const Viewport& v = Input::of(world).viewport();
  SDL_Color plain = frame.at(v.world_to_screen({-2, 0})), effect = frame.at(v.world_to_screen({2, 0}));
  EXPECT_TRUE(render_test::near(plain, {0, 0, 0, 255})) << "edge-on, unseen: " << rgb(plain);
  EXPECT_TRUE(render_test::near(effect, {255, 0, 0, 255})) << "face-on: " << rgb(effect);
}

// ---------------------------------------------------------------- particles: size, spin, drag, delay

// A blast's reach grows to its full size in a fraction of its life, then holds there.
TEST(RenderFx, GrowingCanTakeLessThanTheLifetime) {
  World world;
  GameObject& area = world.create("area");
  area.transform().set_local_scale({0.25f, 0.25f, 1});
  auto& fx = area.add_component<Effect>();
  fx.lifetime = 0.6f;
  fx.grow = 4;
  fx.grow_time = 0.2f;
  frames(world, 6);  // 0.1 s old
  // Half of grow_time has passed, so the factor is half-way from 1 to 4, which is 2.5, on top of
  // the object's own scale of 0.25.
  EXPECT_NEAR(area.transform().local_scale().x, 0.25f * 2.5f, 1e-4);
  // Now 0.3 s old: past grow_time but inside the lifetime, so the factor holds at 4 and 0.25 * 4
  // is 1.
  frames(world, 12);
  EXPECT_FLOAT_EQ(area.transform().local_scale().x, 1.0f);
  EXPECT_FLOAT_EQ(area.transform().local_scale().y, 1.0f);
}

TEST(RenderFx, ParticlesGrowSpinAndSlowDown) {
  // Spread 0 and equal speed limits put the particles on one path along x, so the x of the first
  // one is the distance flown. Runs differ only in the three arguments.
  auto run = [](float spin, float drag, float size_end) {
    World world;
    GameObject& o = world.create("debris");
    auto& fx = o.add_component<Effect>();
    fx.particles = 8;
    fx.direction = 0;
    fx.spread = 0;
    fx.particle_speed = {2, 2};
    fx.particle_size = 0.2f;
    fx.particle_size_end = size_end;
    fx.particle_spin = spin;
    fx.particle_drag = drag;
    fx.lifetime = 2;
    frames(world, 1);
    // Copied after the first frame, so the later angles are 59 frames of turning ahead of these.
    std::vector<float> first = fx.particle_angles();
    frames(world, 59);  // one second
    // Holds its lists by value, because the world and the effect in it are gone when the lambda
    // returns.
    struct Out {
      std::vector<Vec2> positions;
      std::vector<float> first_angles, angles;
      float size;
    };
    return Out{fx.particle_positions(), first, fx.particle_angles(), fx.current_particle_size()};
  };
  auto still = run(0, 0, -1);
  // No drag: 2 units per second for one second.
  EXPECT_NEAR(still.positions[0].x, 2, 1e-3f);
  EXPECT_FLOAT_EQ(still.size, 0.2f) << "no end size: the size stays";
  for (float a : still.angles) EXPECT_EQ(a, 0) << "no spin: square quads as before";

  auto spun = run(90, 0, -1);
  // Exact equality on purpose: switching spin on must not disturb the values that decide the
  // flight.
  EXPECT_EQ(spun.positions, still.positions) << "spinning particles fly where still ones do";
  int left = 0, right = 0;
  for (std::size_t i = 0; i < spun.angles.size(); ++i) {
    // 90 degrees a second over 59 frames is 88.5 degrees; the sign gives the way it turned.
    float turned = spun.angles[i] - spun.first_angles[i];
    EXPECT_NEAR(std::fabs(turned), 90 * 59 / 60.0f, 1e-2f);
    (turned > 0 ? left : right)++;
  }
  EXPECT_GT(left, 0) << "each particle turns its own way";
  EXPECT_GT(right, 0);
  // The particles also start at different angles, so they do not look like copies of one another.
  EXPECT_NE(spun.first_angles[0], spun.first_angles[1]);

  auto dragged = run(0, 2, 0.6f);
  // v(t) = 2 e^(-2t), stepped at 1/60 s: about 2 (1 - e^-2) / 2 units in a second.
  double expected = 0, v = 2;
  // Slows first and moves second, as the effect must. This order sums to about 0.850 units, and
  // moving first would give about 0.879, far outside the tolerance of 0.002.
  for (int i = 0; i < 60; ++i) {
    v *= std::exp(-2.0 / 60);
    expected += v / 60;
  }
  EXPECT_NEAR(dragged.positions[0].x, expected, 2e-3) << "drag slows them";
  EXPECT_NEAR(dragged.size, 0.2f + 0.4f * 0.5f, 1e-3f) << "half-way through life, half-way to the end size";
}

TEST(RenderFx, DelayedEffectHidesItsSpritesUntilItStarts) {
  World world;
  GameObject& o = world.create("smoke");
  o.transform().set_position({0, 1, 0});
  auto& sprite = o.add_component<SpriteRenderer>();
  sprite.color.a = 0.8f;
  auto& fx = o.add_component<Effect>();
  fx.lifetime = 1;
  fx.delay = 0.5f;
  fx.grow = 2;
  fx.particles = 3;
  fx.particle_speed = {1, 1};
  // The reference o cannot tell when its object is destroyed; this handle turns false, so the end
  // of the effect can be checked without touching it.
  Ref<GameObject> alive(o);
  // 0.25 s, half of the delay.
  frames(world, 15);
  EXPECT_EQ(sprite.color.a, 0) << "hidden while it waits";
  EXPECT_FLOAT_EQ(o.transform().local_scale().x, 1);
  for (Vec2 p : fx.particle_positions()) EXPECT_EQ(p, (Vec2{0, 1})) << "particles wait too";
  frames(world, 30);  // 0.25 s into its life
  // A quarter of the life is over, so the fade leaves three quarters of the sprite's own 0.8,
  // which is 0.6. The tolerance of 0.02 here and below covers one frame's step of 1/60.
  EXPECT_NEAR(sprite.color.a, 0.8f * 0.75f, 0.02f);
  // A quarter of the way from 1 to the grow factor 2.
  EXPECT_NEAR(o.transform().local_scale().x, 1.25f, 0.02f);
  for (Vec2 p : fx.particle_positions()) EXPECT_NEAR(distance(p, {0, 1}), 0.25f, 0.02f);
  // The end is due at 1.5 s, delay plus lifetime. The two checks sit on either side of it, far
  // enough away that rounding cannot decide them.
  frames(world, 40);  // 1.42 s
  EXPECT_TRUE(alive) << "the lifetime counts from the end of the delay";
  frames(world, 10);  // 1.58 s
  // The object is destroyed now, so o, sprite and fx must not be used below this point.
  EXPECT_FALSE(alive);

  // Without a fade the sprite comes back whole.
  GameObject& ring = world.create("ring");
  auto& ring_sprite = ring.add_component<SpriteRenderer>();
  auto& still = ring.add_component<Effect>();
  still.fade = false;
  still.delay = 0.1f;
  // 0.05 s is still inside the delay of 0.1 s; the five frames after it bring the age to 0.133 s,
  // past it.
  frames(world, 3);
  EXPECT_EQ(ring_sprite.color.a, 0);
  frames(world, 5);
  EXPECT_EQ(ring_sprite.color.a, 1);
}

// ---------------------------------------------------------------- sprite animator

TEST(RenderFx, SpriteAnimatorStepsAtItsRateAndFreezes) {
  World world;
  GameObject& o = world.create("flame");
  auto& r = o.add_component<SpriteRenderer>();
  auto& anim = o.add_component<SpriteAnimator>();
  anim.frames = {Sprite("fx/a.svg"), Sprite("fx/b.svg"), Sprite("fx/c.svg")};
  anim.fps = 10;  // a new picture every six frames
  frames(world, 1);
  EXPECT_EQ(r.sprite.path(), "fx/a.svg") << "the first picture from the first frame on";
  // The sixth step lands right on the change of picture, so the summed steps of 1/60 must count as
  // having reached 0.1 s.
  frames(world, 5);  // exactly 0.1 s
  EXPECT_EQ(r.sprite.path(), "fx/b.svg");
  frames(world, 7);  // 0.217 s
  EXPECT_EQ(r.sprite.path(), "fx/c.svg");
  // Three whole steps of 0.1 s have passed, and 3 mod 3 is picture 0 again.
  frames(world, 6);  // 0.317 s: round again
  EXPECT_EQ(r.sprite.path(), "fx/a.svg");
  EXPECT_EQ(anim.current_frame(), 0);

  anim.set_enabled(false);
  // Long enough for five changes if disabled time counted. The 25 enabled frames so far then make
  // four steps, and 4 mod 3 is picture 1.
  frames(world, 30);
  EXPECT_EQ(r.sprite.path(), "fx/a.svg") << "disabled: the picture stays";
  anim.set_enabled(true);
  frames(world, 6);  // 0.417 s of enabled time
  EXPECT_EQ(r.sprite.path(), "fx/b.svg") << "and goes on from where it stopped";

  world.clock().set_time_scale(0);
  // Frames still run at time scale 0, but they bring no game time.
  frames(world, 60);
  EXPECT_EQ(r.sprite.path(), "fx/b.svg") << "a paused game holds the picture";
  // The clock belongs to the whole world, so the second animator below would stand still without
  // this.
  world.clock().set_time_scale(1);

  // Once through, then the last picture stays; a start frame of its own.
  GameObject& once = world.create("once");
  auto& once_r = once.add_component<SpriteRenderer>();
  auto& once_anim = once.add_component<SpriteAnimator>();
  once_anim.frames = anim.frames;
  once_anim.loop = false;
  once_anim.start_frame = 1;
  frames(world, 1);
  EXPECT_EQ(once_r.sprite.path(), "fx/b.svg");
  // Two seconds is 20 steps, far past the end of the list, so the last picture has to be held and
  // not wrapped.
  frames(world, 120);
  EXPECT_EQ(once_r.sprite.path(), "fx/c.svg");
}

TEST(RenderFx, SpriteAnimatorPicksItsStartFromThePosition) {
  // A new world for each call leaves the position as the one thing that differs between calls.
  auto start_at = [](Vec2 at) {
    World world;
    GameObject& o = world.create("flame");
    o.transform().set_position({at.x, at.y, 0});
    o.add_component<SpriteRenderer>();
    auto& anim = o.add_component<SpriteAnimator>();
    for (const char* f : {"f1.svg", "f2.svg", "f3.svg", "f4.svg"}) anim.frames.emplace_back(f);
    anim.start_frame = SpriteAnimator::kFromPosition;
    frames(world, 1);
    return anim.current_frame();
  };
  std::vector<int> seen;
  for (int i = 0; i < 12; ++i) {
    // Twelve spots along a row, 0.37 apart, from x = 0 to 4.07.
    Vec2 at{0.37f * static_cast<float>(i), -1.2f};
    int f = start_at(at);
    ASSERT_GE(f, 0);
    ASSERT_LT(f, 4);
    EXPECT_EQ(start_at(at), f) << "the same place starts on the same picture";
    seen.push_back(f);
  }
  // std::unique drops only neighbouring duplicates, so the sort is what makes the remaining length
  // the number of different start pictures. At least three of the four must turn up.
  std::sort(seen.begin(), seen.end());
  EXPECT_GE(std::unique(seen.begin(), seen.end()) - seen.begin(), 3) << "a row of flames is out of step";
}

// ---------------------------------------------------------------- trail

TEST(RenderFx, TrailIsBoundedByItsTimeAndFadesToItsEnd) {
  World world;
  GameObject& bullet = world.create("bullet");
  auto& trail = bullet.add_component<TrailRenderer>();
  trail.time = 0.15f;
  trail.start_width = 0.2f;
  trail.end_width = 0;
  trail.start_color = {1, 1, 1, 1};
  trail.end_color = {1, 0, 0, 0};
  const float speed = 6;  // world units per second
  // Moves the bullet before running the frame, so the trail sees the new position in that frame.
  // At 6 units per second each step is 0.1 units.
  auto fly = [&](int n) {
    for (int i = 0; i < n; ++i) {
      Vec3 p = bullet.transform().position();
      bullet.transform().set_position({p.x + speed / 60, p.y, 0});
      world.run_frame(kFrame);
    }
  };
  // One second is many times the trail's 0.15 s, so old points have been dropping off for a while.
  // 0.15 s is 9 frames, which is why 8 to 11 points are accepted.
  fly(60);
  // A reference that stays in use below: the checks for a stable buffer compare this same vector
  // later.
  const auto& pts = trail.points();
  ASSERT_GE(pts.size(), 8u);
  EXPECT_LE(pts.size(), 11u) << "points older than the trail's time are gone";
  float head = bullet.transform().position().x;
  // The oldest point may lag by the trail's time plus one frame: 6 * 0.15 + 0.1 is 1 unit.
  EXPECT_LE(head - pts.front().position.x, speed * trail.time + speed / 60 + 1e-3f);

  Viewport view;  // 1280 x 720, 72 pixels per unit
  trail.build(view);
  const auto& v = trail.vertices();
  // Vertices come in pairs, one on each edge of the strip, with the pair at the object first. Each
  // gap between two pairs is a quad of two triangles, so 10 pairs need 9 * 6 = 54 indices.
  ASSERT_EQ(v.size() % 2, 0u);
  ASSERT_GE(v.size(), 16u);
  EXPECT_EQ(trail.indices().size(), (v.size() / 2 - 1) * 6);
  EXPECT_NEAR(pixel_distance(v[0], v[1]), 0.2f * 72, 0.05f) << "start width at the object";
  EXPECT_EQ(v[0].color.a, 255);
  EXPECT_EQ(v[0].color.g, 255);
  // Starts at the second pair and compares each with the one before it, which is nearer the
  // object. The bullet flies towards +x, so older pairs lie further left.
  for (std::size_t i = 2; i < v.size(); i += 2) {
    EXPECT_LE(v[i].color.a, v[i - 2].color.a) << "fading towards the end, pair " << i / 2;
    EXPECT_LE(v[i].color.g, v[i - 2].color.g) << "towards the end colour";
    EXPECT_LE(pixel_distance(v[i], v[i + 1]), pixel_distance(v[i - 2], v[i - 1]) + 1e-3f) << "tapering";
    EXPECT_LT(v[i].position.x, v[i - 2].position.x) << "from the newest back to the oldest";
  }
  EXPECT_LT(v.back().color.a, 60) << "the oldest point is nearly at the end colour";

  // Warmed up, a frame allocates nothing.
  const void* points_at = pts.data();
  const void* vertices_at = v.data();
  std::size_t points_cap = pts.capacity(), vertices_cap = v.capacity(),
              indices_cap = trail.indices().capacity();
  // Two more seconds in which points keep entering and leaving, with a build each frame as in a
  // running game.
  for (int i = 0; i < 120; ++i) {
    fly(1);
    trail.build(view);
  }
  EXPECT_EQ(pts.data(), points_at);
  EXPECT_EQ(trail.vertices().data(), vertices_at);
  EXPECT_EQ(pts.capacity(), points_cap);
  EXPECT_EQ(trail.vertices().capacity(), vertices_cap);
  EXPECT_EQ(trail.indices().capacity(), indices_cap);

  // Paused, the trail holds; stopped, it shrinks to nothing.
  std::size_t n = pts.size();
  // Points age by game time, so a pause must neither drop any nor add one.
  world.clock().set_time_scale(0);
  frames(world, 30);
  EXPECT_EQ(trail.points().size(), n);
  world.clock().set_time_scale(1);
  // 0.2 s without movement is longer than the trail's 0.15 s, so the old points run out and no new
  // ones replace them.
  frames(world, 12);
  trail.build(view);
  EXPECT_TRUE(trail.vertices().empty()) << "a still object leaves no trail";
}

TEST(RenderFx, TrailRecordsAPointOnlyEveryMinDistance) {
  World world;
  GameObject& o = world.create("slow");
  auto& trail = o.add_component<TrailRenderer>();
  // The flight takes 0.5 s, so no point expires and the count depends on distance alone.
  trail.time = 1;
  // Lies between four steps, 0.08, and five steps, 0.1, so rounding cannot change which frames
  // record a point: 0.02, 0.12, 0.22 and so on to 0.52.
  trail.min_distance = 0.09f;
  for (int i = 0; i < 30; ++i) {
    o.transform().set_position({0.02f * static_cast<float>(i + 1), 0, 0});  // 0.02 units a frame
    world.run_frame(kFrame);
  }
  // From 0.02 to 0.6 in steps of 0.1 (0.08 is too short): six points.
  EXPECT_EQ(trail.points().size(), 6u);
  for (std::size_t i = 1; i < trail.points().size(); ++i)
    EXPECT_GE(distance(trail.points()[i].position, trail.points()[i - 1].position), 0.09f);
}

// ---------------------------------------------------------------- electric arc

TEST(RenderFx, ElectricArcRepeatsOnEveryRunAndCracklesAtItsRate) {
  auto run = [](Vec3 at, Vec3 scale) {
    World world;
    GameObject& o = world.create("tesla");
    o.transform().set_position(at);
    o.transform().set_local_scale(scale);
    auto& arc = o.add_component<ElectricArc>();
    arc.to = {2, 0};
    arc.rate = 20;  // a new shape every third frame
    std::vector<std::vector<Vec2>> shapes;
    for (int i = 0; i < 12; ++i) {
      world.run_frame(kFrame);
      // Keeps a copy of each frame's points, so entry i is the shape after frame i + 1.
      shapes.push_back(arc.world_points());
    }
    Viewport view;
    arc.build(view);
    // make_tuple copies the vertices, so they outlive the world.
    return std::make_tuple(shapes, arc.generation(), arc.vertices());
  };
  auto [shapes, generations, vertices] = run({1, 1, 0}, {1, 1, 1});
  auto [again, again_generations, again_vertices] = run({1, 1, 0}, {1, 1, 1});
  EXPECT_EQ(shapes, again) << "the same place and frames give the same bolts";
  // The first shape plus one for each 0.05 s in 0.2 s of running: 1 + 4.
  EXPECT_EQ(generations, 5);
  // Frames 1-2 share the first shape, 3-5 the second, 6-8 the third...
  EXPECT_EQ(shapes[0], shapes[1]);
  EXPECT_NE(shapes[1], shapes[2]);
  EXPECT_EQ(shapes[2], shapes[4]);
  EXPECT_NE(shapes[4], shapes[5]);
  EXPECT_NE(shapes[5], shapes[8]);
  auto [elsewhere, g2, v2] = run({1.5f, 1, 0}, {1, 1, 1});
  // Counts inner points whose height did not change. Both arcs run along y = 1, so the shift in x
  // does not matter. The two ends stay on the line in either case and are left out, which leaves
  // seven points.
  int same_kinks = 0;
  for (std::size_t k = 1; k + 1 < shapes[0].size(); ++k)
    same_kinks += std::fabs(elsewhere[0][k].y - shapes[0][k].y) < 1e-6f;
  EXPECT_LT(same_kinks, 7) << "another place, another zig-zag";

  const std::vector<Vec2>& bolt = shapes[0];
  ASSERT_EQ(bolt.size(), 9u);  // eight segments
  EXPECT_NEAR(distance(bolt.front(), {1, 1}), 0, 1e-5f);
  EXPECT_NEAR(distance(bolt.back(), {3, 1}), 0, 1e-5f);
  float widest = 0;
  for (Vec2 p : bolt) {
    EXPECT_LE(std::fabs(p.y - 1), 0.12f + 1e-5f) << "within the jitter of the line";
    // The widest kink must pass a minimum too, since a straight line would also be within the
    // jitter.
    widest = std::max(widest, std::fabs(p.y - 1));
  }
  EXPECT_GT(widest, 0.03f) << "and zig-zagging";

  // Glow under the core: a strip each, the glow first and three times as wide.
  ASSERT_EQ(vertices.size(), 2u * 9u * 2u);
  SDL_Color glow = to_sdl_color(ElectricArc().glow_color), core = to_sdl_color(ElectricArc().color);
  EXPECT_EQ(vertices[0].color.b, glow.b);
  EXPECT_EQ(vertices[0].color.a, glow.a);
  EXPECT_EQ(vertices[18].color.g, core.g);
  EXPECT_EQ(vertices[18].color.a, core.a);
  // 0.05 units at 72 pixels per unit is 3.6 pixels for the core, and 10.8 for the glow.
  EXPECT_NEAR(pixel_distance(vertices[18], vertices[19]), 0.05f * 72, 1e-3f);
  EXPECT_NEAR(pixel_distance(vertices[0], vertices[1]), 3 * 0.05f * 72, 1e-3f);

  // Scale follows the object: twice as long, as wide and as jagged.
  auto [big, g3, big_vertices] = run({1, 1, 0}, {2, 2, 1});
  // The target is in the object's own space: (2, 0) scaled by 2 is 4 units, from x = 1 to x = 5.
  EXPECT_NEAR(distance(big[0].back(), {5, 1}), 0, 1e-4f);
  for (Vec2 p : big[0]) EXPECT_LE(std::fabs(p.y - 1), 0.24f + 1e-5f);
  EXPECT_NEAR(pixel_distance(big_vertices[18], big_vertices[19]), 0.1f * 72, 1e-3f);
}

TEST(RenderFx, ElectricArcAroundACharge) {
  World world;
  GameObject& o = world.create("charge");
  o.transform().set_position({-2, 3, 0});
  auto& arc = o.add_component<ElectricArc>();
  arc.radius = 0.5f;
  arc.bolts = 4;
  arc.segments = 5;
  frames(world, 1);
  std::vector<Vec2> pts = arc.world_points();
  // The bolts lie one after another in a single list, each with segments + 1 points. Index 5 is
  // therefore the end of the first bolt and index 6 the start of the second.
  ASSERT_EQ(pts.size(), 4u * 6u);
  // A kink may push a point beyond the circle by the jitter, so that is added to the radius.
  for (Vec2 p : pts) EXPECT_LE(distance(p, {-2, 3}), 0.5f + 0.12f + 1e-4f) << "within the radius";
  Vec2 first_end = pts[5];
  EXPECT_NE(pts[0], pts[6]) << "the bolts go their own ways";
  // Paused: no crackle.
  world.clock().set_time_scale(0);
  frames(world, 20);
  EXPECT_EQ(arc.world_points(), pts);
  world.clock().set_time_scale(1);
  frames(world, 3);
  EXPECT_NE(arc.world_points()[5], first_end);
}

// ---------------------------------------------------------------- camera shake

TEST(RenderFx, CameraShakeDiesAwayAndLeavesThePointerAlone) {
  // Returns whether the camera still shakes and hands the offsets out through the parameter. The
  // checks inside are EXPECT, because ASSERT needs a function that returns void.
  auto run = [](std::vector<Vec2>& offsets) {
    World world;
    Camera& cam = add_camera(world, {2, 1});
    auto& blast = world.create("blast").add_component<CameraShake>();
    blast.amplitude = 0.15f;
    blast.duration = 0.3f;
    Input& input = Input::of(world);
    input.queue({PointerEvent::Kind::Down, {100, 100}});
    // A copy with the camera's centre filled in by hand, as no frame has run yet to do it. It
    // gives the unshaken aim to compare with.
    Viewport still = input.viewport();
    still.camera_center = {2, 1};
    const Vec2 aimed = still.screen_to_world({100, 100});
    for (int i = 0; i < 30; ++i) {
      world.run_frame(kFrame);
      Vec2 off = cam.shake_offset();
      offsets.push_back(off);
      EXPECT_EQ(input.world_position(), aimed) << "frame " << i << ": the pointer's aim does not shake";
      EXPECT_EQ(cam.screen_to_world({100, 100}), aimed);
      EXPECT_EQ(cam.transform().position().xy(), (Vec2{2, 1})) << "the camera's object stays";
      // The shake goes into a separate viewport for drawing. The input's own one stays still,
      // which is what keeps the aim steady.
      Viewport drawn = shaken_viewport(world, input.viewport());
      EXPECT_EQ(drawn.camera_center, (Vec2{2, 1}) + off) << "what is drawn moves";
      // The limit falls in a straight line to zero at the end of the duration: after frame 9, t is
      // 0.15 s, half is left, and each axis may reach 0.075.
      float t = static_cast<float>(i + 1) / 60.0f, left = std::max(0.0f, 1 - t / 0.3f);
      EXPECT_LE(std::fabs(off.x), 0.15f * left + 1e-5f) << "frame " << i;
      EXPECT_LE(std::fabs(off.y), 0.15f * left + 1e-5f) << "frame " << i;
    }
    return cam.shaking();
  };
  std::vector<Vec2> offsets, again;
  EXPECT_FALSE(run(offsets));
  run(again);
  EXPECT_EQ(offsets, again) << "the same pattern on every run";
  EXPECT_GT(offsets[0].length(), 0.05f) << "the first frame already kicks";
  EXPECT_NE(offsets[1], offsets[2]);
  // Index 17 is exactly 0.3 s, where rounding could leave a trace, so the check for complete rest
  // starts one frame later.
  for (std::size_t i = 18; i < offsets.size(); ++i)
    EXPECT_EQ(offsets[i], (Vec2{0, 0})) << "still after 0.3 s";
}

TEST(RenderFx, CameraShakeKeepsTheStrongerOfTwo) {
  World world;
  Camera& cam = add_camera(world);
  frames(world, 1);
  cam.shake(0.2f, 0.5f);
  frames(world, 3);
  Vec2 before = cam.shake_offset();
  // After 0.05 s of 0.5 s the first shake still has 90 % of its strength, about 0.18, well above
  // 0.05.
  cam.shake(0.05f, 3);  // weaker: ignored
  EXPECT_EQ(cam.shake_offset(), before);
  // Now 0.55 s in: the first shake is over, whereas the ignored one would have lasted 3 s.
  frames(world, 30);
  EXPECT_FALSE(cam.shaking()) << "the weak one did not stretch the strong one";
  // The camera is at rest, so even this weak shake is accepted and gives the next one something to
  // replace.
  cam.shake(0.05f, 0.2f);
  frames(world, 2);
  cam.shake(0.4f, 0.2f);  // stronger: takes over
  // One frame's offset may happen to be near zero, so the largest of five is taken. Over 0.1 is
  // out of reach for the weak shake of 0.05.
  float widest = 0;
  for (int i = 0; i < 5; ++i) {
    frames(world, 1);
    widest = std::max({widest, std::fabs(cam.shake_offset().x), std::fabs(cam.shake_offset().y)});
  }
  EXPECT_GT(widest, 0.1f);
}

TEST(RenderFx, CameraShakeMovesTheWorldsPictureButNotTheInterface) {
  SoftwareFrame frame(320, 180);  // 18 pixels per unit
  ASSERT_TRUE(frame.ok()) << SDL_GetError();
  World world;
  Camera& cam = add_camera(world);
  GameObject& box = world.create("box");
  auto& red = box.add_component<SpriteRenderer>();
  red.sprite = Sprite(art("red.svg"));
  red.size = {1, 1};
  GameObject& canvas = world.create("Canvas");
  canvas.add_component<Canvas>();
  GameObject& panel = world.create("panel", &canvas);
  // The canvas is scaled to the picture by a quarter, so 300 becomes 75 pixels right of the middle
  // and the panel is 25 pixels wide.
  panel.transform().set_local_position({300, 0, 0});
  panel.add_component<UiRect>().size = {100, 100};
  panel.add_component<Image>().color = {0, 0, 1, 1};
  frames(world, 1);
  frame.render(world);
  // Stays unshaken through the second picture, so sprite_at keeps meaning the place where the box
  // was at first.
  const Viewport& v = Input::of(world).viewport();
  Vec2 sprite_at = v.world_to_screen({0, 0}), panel_at = {160 + 75, 90};
  // Both must be seen where expected before the shake; otherwise the later checks would prove
  // nothing.
  ASSERT_TRUE(render_test::near(frame.at(sprite_at), {255, 0, 0, 255}));
  ASSERT_TRUE(render_test::near(frame.at(panel_at), {0, 0, 255, 255}));

  // A long duration means one frame takes away just 1/600 of the strength, so the offset is near
  // its full size.
  cam.shake(2, 10);
  frames(world, 1);
  frame.render(world);
  Vec2 off = cam.shake_offset();
  // The box reaches 0.5 units from its centre, so an offset above 0.7 clears the old spot on at
  // least one axis. At 2 units, or 36 pixels, the box still cannot reach under the panel.
  ASSERT_GT(std::max(std::fabs(off.x), std::fabs(off.y)), 0.7f) << "further than the sprite's half size";
  // Moving the view by the offset moves the box the opposite way on screen; the shaken viewport
  // gives the place where it was drawn.
  Vec2 moved = shaken_viewport(world, v).world_to_screen({0, 0});
  EXPECT_TRUE(render_test::near(frame.at(moved), {255, 0, 0, 255})) << "the world moved";
  EXPECT_TRUE(render_test::near(frame.at(sprite_at), {0, 0, 0, 255})) << rgb(frame.at(sprite_at));
  EXPECT_TRUE(render_test::near(frame.at(panel_at), {0, 0, 255, 255})) << "the interface did not";
}

// ---------------------------------------------------------------- data

TEST(RenderFx, NewFieldsLoadFromData) {
  World world;
  TemplateData data{"fx", "templates/fx.json", nlohmann::json::parse(R"({
    "name": "fx", "components": [
      {"type": "SpriteRenderer", "sprite": "fx/flame_1.svg", "faceCamera": true},
      {"type": "SpriteAnimator", "frames": ["fx/flame_1.svg", "fx/flame_2.svg"], "fps": 12,
       "loop": false, "startFrame": -1},
      {"type": "TrailRenderer", "time": 0.2, "startWidth": 0.1, "endWidth": 0.02, "startColor": "#ffe9a0ff",
       "endColor": "#ff800000", "minDistance": 0.03, "order": 29},
      {"type": "ElectricArc", "to": [1.5, 0], "radius": 0.4, "bolts": 4, "segments": 6, "jitter": 0.1,
       "width": 0.04, "color": "#ffffff", "glowColor": "#3a8fe080", "rate": 15, "order": 33},
      {"type": "CameraShake", "amplitude": 0.1, "duration": 0.25},
      {"type": "Effect", "particleSizeEnd": 0.02, "particleSpin": 540, "particleDrag": 1.5, "delay": 0.12}]})")};
  GameObject& o = TreeBuilder(world).build(data, nullptr);
  EXPECT_TRUE(o.get_component<SpriteRenderer>()->face_camera);
  auto* anim = o.get_component<SpriteAnimator>();
  // Checked with ASSERT because the next line reads the second entry.
  ASSERT_EQ(anim->frames.size(), 2u);
  EXPECT_EQ(anim->frames[1].path(), "fx/flame_2.svg");
  EXPECT_FLOAT_EQ(anim->fps, 12);
  EXPECT_FALSE(anim->loop);
  // The -1 in the data is the marker for choosing the start by position, not an index.
  EXPECT_EQ(anim->start_frame, SpriteAnimator::kFromPosition);
  auto* trail = o.get_component<TrailRenderer>();
  EXPECT_FLOAT_EQ(trail->time, 0.2f);
  EXPECT_FLOAT_EQ(trail->end_width, 0.02f);
  // The colour text is read as red, green, blue, alpha: in #ff800000 green is 0x80, which is 128,
  // and alpha is 0.
  EXPECT_NEAR(trail->end_color.g, 128 / 255.0f, 1e-6f);
  EXPECT_EQ(trail->end_color.a, 0);
  EXPECT_FLOAT_EQ(trail->min_distance, 0.03f);
  EXPECT_EQ(trail->sorting_order, 29);
  auto* arc = o.get_component<ElectricArc>();
  EXPECT_EQ(arc->to, (Vec2{1.5f, 0}));
  EXPECT_EQ(arc->bolts, 4);
  EXPECT_EQ(arc->segments, 6);
  EXPECT_FLOAT_EQ(arc->rate, 15);
  // Six digits carry no alpha, and the colour must then come out opaque to equal white.
  EXPECT_EQ(arc->color, Color::white());
  EXPECT_EQ(arc->sorting_order, 33);
  EXPECT_FLOAT_EQ(o.get_component<CameraShake>()->duration, 0.25f);
  auto* fx = o.get_component<Effect>();
  EXPECT_FLOAT_EQ(fx->particle_size_end, 0.02f);
  EXPECT_FLOAT_EQ(fx->particle_spin, 540);
  EXPECT_FLOAT_EQ(fx->particle_drag, 1.5f);
  EXPECT_FLOAT_EQ(fx->delay, 0.12f);
  // Defaults as documented.
  ElectricArc plain_arc;
  EXPECT_EQ(to_sdl_color(plain_arc.color).r, 0x7f);
  EXPECT_EQ(to_sdl_color(plain_arc.glow_color).a, 0x80);
  EXPECT_FLOAT_EQ(SpriteAnimator().fps, 10);
  EXPECT_FLOAT_EQ(TrailRenderer().time, 0.15f);
  EXPECT_FLOAT_EQ(CameraShake().amplitude, 0.15f);
  EXPECT_FALSE(SpriteRenderer().face_camera);
}

}  // namespace
