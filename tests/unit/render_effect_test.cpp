// Short-lived effects and image fades, headless.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/object/world.hpp"
#include "platform/render/effect.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/time/tween.hpp"
#include "platform/ui/image.hpp"

using namespace engine;

namespace {

// One step at 60 frames a second, so 6 frames are 0.1 s and 60 frames are one second of unscaled
// time.
constexpr double kFrame = 1.0 / 60.0;

void frames(World& w, int n) {
  for (int i = 0; i < n; ++i) w.run_frame(kFrame);
}

TEST(RenderEffect, FadesGrowsAndRemovesItself) {
  World world;
  GameObject& puff = world.create("puff");
  puff.transform().set_local_scale({2, 2, 1});
  auto& sprite = puff.add_component<SpriteRenderer>();
  sprite.color.a = 0.8f;
  auto& fx = puff.add_component<Effect>();
  fx.lifetime = 1;
  fx.grow = 2;
  Ref<GameObject> alive(puff);
  frames(world, 31);  // starts in the first frame, half a second later
  ASSERT_TRUE(alive);
  // Half-way through its life the alpha is 0.8 * 0.5 = 0.4 and the scale is 2 * (1 + (2 - 1) *
  // 0.5) = 3. The tolerances allow for a frame either way.
  EXPECT_NEAR(sprite.color.a, 0.4f, 0.02f);
  EXPECT_NEAR(puff.transform().local_scale().x, 3, 0.05f);
  // Paused games freeze effects.
  world.clock().set_time_scale(0);
  frames(world, 120);
  EXPECT_TRUE(alive);
  world.clock().set_time_scale(1);
  // Counted without the two paused seconds, 62 frames have passed, just over the lifetime of 1.
  frames(world, 31);
  EXPECT_FALSE(alive);
}

TEST(RenderEffect, ParticlesScatterInTheirConeAndFallTheSameOnEveryRun) {
  // Positions after 0.1 s and after 1 s.
  auto run = [](float gravity) {
    World world;
    GameObject& splash = world.create("splash");
    splash.transform().set_position({1, 2, 0});
    auto& fx = splash.add_component<Effect>();
    fx.particles = 6;
    fx.direction = 90;
    fx.spread = 60;
    fx.particle_speed = {2, 4};
    fx.gravity = gravity;
    fx.lifetime = 2;
    frames(world, 7);
    std::vector<Vec2> early = fx.particle_positions();
    frames(world, 54);
    return std::make_pair(early, fx.particle_positions());
  };
  auto straight = run(0).first;
  ASSERT_EQ(straight.size(), 6u);
  EXPECT_NE(straight[0], straight[1]) << "each particle has its own direction and speed";
  for (Vec2 p : straight) {
    Vec2 d = p - Vec2{1, 2};
    EXPECT_GT(d.y, 0) << "thrown upwards";
    EXPECT_LE(std::fabs(d.x), d.y * std::tan(30 * kDegToRad) + 1e-4f) << "within 30 degrees of straight up";
  }
  auto [early, late] = run(-20);
  // Even the fastest particle, thrown straight up at 4, ends near 2 + 4 - 10 = -4 after a second
  // under a gravity of -20.
  for (Vec2 p : late) EXPECT_LT(p.y, 2) << "gravity brought it down again";
  auto again = run(-20);
  EXPECT_EQ(again.first, early);
  EXPECT_EQ(again.second, late);
}

TEST(RenderEffect, TweenAlphaFadesAnImage) {
  World world;
  GameObject& button = world.create("btn");
  auto& img = button.add_component<Image>();
  tween_alpha(world, img, 0.5f, 0.1f).ease(Ease::Linear).unscaled();
  world.clock().set_time_scale(0);  // a paused game: the press feedback still fades
  frames(world, 3);
  // From alpha 1 to 0.5 in 0.1 s, three frames are half of the way: 0.75.
  EXPECT_NEAR(img.alpha(), 0.75f, 0.01f);
  frames(world, 4);
  EXPECT_FLOAT_EQ(img.alpha(), 0.5f);
  EXPECT_EQ(world.tweens().active(), 0u);

  // The fade ends with the object.
  tween_alpha(world, img, 1, 1);
  // The clock still stands at scale 0 and this tween is not unscaled, so it cannot run out by
  // itself within the two frames. Only the removal of its image can bring the count back to zero.
  world.destroy(button);
  frames(world, 2);
  EXPECT_EQ(world.tweens().active(), 0u);
}

}  // namespace
