#include "objects/liquid.hpp"

#include <algorithm>
#include <cmath>

#include "core/scale_fix.hpp"
#include "level/game_controller.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/box_collider_2d.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/contact.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/render/pool_camera.hpp"

namespace zorbelin {

using engine::GameObject;
using engine::Ref;

ZB_REGISTER(Liquid) {
  f.field("isMoveWater", &Liquid::isMoveWater);
  f.field("t", &Liquid::t);
}

ZB_REGISTER(PoolWake) {}

ZB_REGISTER(LiquidFill) {
  f.field("droplet", &LiquidFill::droplet);
  f.field("count", &LiquidFill::count);
  f.field("size", &LiquidFill::size);
  f.field("spacing", &LiquidFill::spacing);
}

namespace {
// A splash is reported once its blast is gone (its trigger area lives 0.6 s); a blast that lingers is
// reported after this long anyway.
constexpr float kSplashLongest = 2.0f;
}  // namespace

void Liquid::on_created() {
  GameObject& pool = game_object();
  GameObject* first = pool.child(0);
  cam = Ref<engine::PoolCamera>(first ? first->get_component<engine::PoolCamera>() : nullptr);
  KeepSizeUnderParent(pool, 1);
  rig_water.clear();
  GameObject* holder = pool.child(3);
  if (!holder) return;
  // The fourth child's own creation hook runs after this one: pour the droplets now.
  if (auto* fill = holder->get_component<LiquidFill>()) fill->Fill();
  for (std::size_t i = 0; i < holder->child_count(); ++i)
    rig_water.emplace_back(holder->child(i)->get_component<engine::Rigidbody2D>());
  // The wake trigger covers the basin the droplets were poured into; a body that can move, held in
  // place, so that it also meets the level's static triggers (blasts).
  auto* fill = holder->get_component<LiquidFill>();
  if (!fill) return;
  GameObject& reach = world().create("reach", &pool);
  reach.set_layer(2);
  engine::Vec3 at = holder->transform().local_position();
  reach.transform().set_local_position({at.x, at.y + fill->size.y * 0.5f, at.z});
  auto& body = reach.add_component<engine::Rigidbody2D>();
  body.set_gravity_scale(0);
  body.set_constraints(engine::RigidbodyConstraints::FreezeAll);
  auto& box = reach.add_component<engine::BoxCollider2D>();
  box.set_size({fill->size.x, fill->size.y});
  box.set_trigger(true);
  auto& w = reach.add_component<PoolWake>();
  w.pool = Ref<Liquid>(*this);
  wake_ = Ref<PoolWake>(w);
}

void Liquid::GoDormant() {
  if (dormant_ || !wake_) return;
  dormant_ = true;
  for (Ref<engine::Rigidbody2D>& rb : rig_water)
    if (rb) rb->set_enabled(false);
}

void Liquid::Wake() {
  // Whatever woke the pool has yet to reach the droplets: they stay in the world a moment for it.
  awake_for_ = kWakeSeconds;
  if (!dormant_) return;
  dormant_ = false;
  for (Ref<engine::Rigidbody2D>& rb : rig_water)
    if (rb) rb->set_enabled(true);
}

bool PoolWake::own_droplet(const engine::Collider2D& c) const {
  if (!pool) return false;
  const GameObject* holder = pool->game_object().child(3);
  return holder && c.game_object().parent() == holder;
}

void PoolWake::on_trigger_begin(const engine::Contact& c) {
  if (!c.other_collider || own_droplet(*c.other_collider)) return;
  touching_.emplace_back(c.other_collider);
  if (pool) pool->Wake();
}

void PoolWake::on_trigger_end(const engine::Contact& c) {
  std::erase_if(touching_,
                [&](const Ref<engine::Collider2D>& t) { return !t || t.get() == c.other_collider; });
}

bool PoolWake::SomethingMoves() const {
  for (const Ref<engine::Collider2D>& t : touching_) {
    if (!t) continue;
    const engine::Rigidbody2D* b = t->attached_rigidbody();
    if (b && b->body_type() == engine::BodyType::Dynamic &&
        b->velocity().length_squared() > Liquid::kMoving * Liquid::kMoving)
      return true;
  }
  return false;
}

void Liquid::on_start() {
  t = 0;
}

void Liquid::on_frame() {
  float dt = world().clock().delta_time();
  if (t < 0.01f) t += dt;
  for (std::size_t i = 0; i < splashes_.size();) {
    PendingSplash& s = splashes_[i];
    s.age += dt;
    if (s.blast && s.age < kSplashLongest) {
      ++i;
      continue;
    }
    world().emit("splash", engine::Json{{"pool", game_object().name()}, {"droplets", s.droplets}});
    splashes_.erase(splashes_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void Liquid::Splashed(const GameObject& blast, const GameObject& droplet) {
  for (PendingSplash& s : splashes_)
    if (s.blast.get() == &blast) {
      if (std::find(s.thrown.begin(), s.thrown.end(), &droplet) != s.thrown.end()) return;
      s.thrown.push_back(&droplet);
      ++s.droplets;
      return;
    }
  splashes_.push_back({Ref<GameObject>(const_cast<GameObject&>(blast)), 1, 0, {&droplet}});
}

bool Liquid::camera_on() const {
  return cam && cam->game_object().active_self();
}

void Liquid::SwitchCamera(bool on) {
  if (cam && cam->game_object().active_self() != on) cam->game_object().set_active(on);
}

void Liquid::on_physics_step() {
  if (t < 0.01f) return;
  if (GameController::isEndGame) {
    SwitchCamera(false);
    return;
  }
  if (GameController::mode_gameplay == PAUSE) {
    GameController* gc = GameController::instance.get();
    bool mission_showing = gc && gc->pn_mission && gc->pn_mission->active_in_hierarchy();
    if (!mission_showing) SwitchCamera(false);
    return;
  }
  if (wake_ && wake_->SomethingMoves()) Wake();
  awake_for_ = std::max(0.0f, awake_for_ - world().clock().fixed_delta_time());
  for (Ref<engine::Rigidbody2D>& rb : rig_water) {
    if (!rb) continue;
    engine::Vec2 v = rb->velocity();
    if (std::fabs(v.x) > kMoving || std::fabs(v.y) > kMoving) {
      Wake();
      SwitchCamera(true);
      isMoveWater = false;
      return;
    }
    rb->set_velocity({0, 0});
    isMoveWater = true;
  }
  if (!isMoveWater) return;
  // Box2D never lets a pile of drops sleep by itself (they keep jostling above its tolerance) and
  // solves an awake one in full every step: a pool at rest is put to sleep. Whatever touches it, or
  // throws a drop, wakes the drops again.
  SwitchCamera(false);
  if (awake_for_ > 0) return;
  for (Ref<engine::Rigidbody2D>& rb : rig_water)
    if (rb) rb->sleep();
  GoDormant();
}

void LiquidFill::Fill() {
  if (filled_) return;
  filled_ = true;
  const float step = spacing > 0.01f ? spacing : 0.2f;
  const int columns = std::max(1, static_cast<int>(std::floor(size.x / step)));
  // No count: as many as fill the pool's size.
  const int n = count > 0 ? count : columns * std::max(1, static_cast<int>(std::floor(size.y / step)));
  if (!droplet) return;
  GameObject& holder = game_object();
  // Rows are offset by half a step, as drops packed in a basin lie.
  for (int i = 0; i < n; ++i) {
    int row = i / columns, col = i % columns;
    float x = -size.x * 0.5f + step * (static_cast<float>(col) + (row % 2 ? 0.75f : 0.25f));
    float y = step * (static_cast<float>(row) + 0.5f);
    engine::Vec3 at = holder.transform().transform_point({x, y, 0});
    GameObject& d = engine::instantiate(droplet, at, engine::Quat{}, &holder);
    d.set_name(d.name() + " " + std::to_string(i));
  }
}

}  // namespace zorbelin
