/*
 * Turns a standing zombie into a corpse in separate steps that the death handlers combine. The
 * reward label, the health bar, the weapon and the ray-cast layers are handled independently,
 * while the two ways of coming apart, Collapse and FallApart, both run Loosen first and then make
 * the parts limp. Parts are found by child index, 1 for the shield check and 4 for the torso, so
 * the zombie's children must keep their order.
 */
#include "zombies/death_steps.hpp"

#include "core/vocabulary.hpp"
#include "level/game_controller.hpp"
#include "objects/coin.hpp"
#include "platform/physics/box_collider_2d.hpp"
#include "platform/physics/capsule_collider_2d.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/hinge_joint_2d.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/label.hpp"
#include "zombies/body_zombie.hpp"
#include "zombies/zombie_manager.hpp"

namespace zorbelin::death {

using engine::GameObject;

void CoinLabel(int amount, engine::Vec3 at, const std::string& cause) {
  engine::World& w = engine::world();
  // Reported before the controller and prefab checks, so a kill reaches the events even where no
  // label can be shown.
  w.emit("kill", engine::Json{{"cause", cause}, {"reward", amount}});
  GameController* gc = GameController::instance.get();
  if (!gc || !gc->prf_coin) return;
  engine::Vec3 p = at + engine::Vec3{0, 1, 0};
  GameObject& label = engine::instantiate(gc->prf_coin, p, engine::Quat{});
  if (gc->canvas) label.set_parent(gc->canvas.get(), true);
  label.set_sibling_index(5);
  if (Coin* coin = label.get_component<Coin>(); coin && coin->txt_coin)
    coin->txt_coin->text = std::to_string(amount);
}

void HideHealthBar(ZombieManager& zm) {
  if (!zm.img_blood) return;
  GameObject* parent = zm.img_blood->game_object().parent();
  if (GameObject* holder = parent ? parent->parent() : nullptr) holder->set_active(false);
}

void ReleaseWeaponShieldRule(ZombieManager& zm, GameObject* new_parent) {
  GameObject* gun = zm.gob_Gun.get();
  if (!gun) return;
  GameObject* second = zm.game_object().child(1);
  if (second && names::has_prefix(second->name(), names::ShieldPrefix)) {
    zm.rid_gun = engine::Ref<engine::Rigidbody2D>(gun->add_component<engine::Rigidbody2D>());
    if (auto* box = gun->get_component<engine::BoxCollider2D>()) box->set_trigger(true);
  } else if (zm.rid_gun) {
    zm.rid_gun->set_body_type(engine::BodyType::Dynamic);
  }
  gun->set_parent(new_parent, true);
}

void ReleaseWeaponNameRule(ZombieManager& zm) {
  GameObject* gun = zm.gob_Gun.get();
  if (!gun) return;
  if (gun->name() != names::Gun) {
    auto* body = gun->get_component<engine::Rigidbody2D>();
    if (!body) body = &gun->add_component<engine::Rigidbody2D>();
    zm.rid_gun = engine::Ref<engine::Rigidbody2D>(body);
    if (auto* box = gun->get_component<engine::BoxCollider2D>()) box->set_enabled(false);
  } else if (zm.rid_gun) {
    zm.rid_gun->set_body_type(engine::BodyType::Dynamic);
  }
}

namespace {
// A part without a body of its own gets one; one with a body loses its constraints, and a leg leaves
// its hinge.
engine::Rigidbody2D* GoLimp(GameObject& part) {
  auto* body = part.get_component<engine::Rigidbody2D>();
  if (!body) return &part.add_component<engine::Rigidbody2D>();
  body->set_constraints(engine::RigidbodyConstraints::None);
  if (names::has_prefix(part.name(), names::LegPrefix))
    if (auto* hinge = part.get_component<engine::HingeJoint2D>()) hinge->set_enabled(false);
  return body;
}
}  // namespace

void Collapse(ZombieManager& zm, const std::function<engine::Vec2(engine::Vec2)>& v,
              const std::function<float(engine::Vec2)>& spin) {
  GameObject& z = zm.game_object();
  // Runs before the loop so that the torso already has its body, and its behaviour a reference to
  // it, when GoLimp reaches child 4.
  Loosen(zm);
  for (std::size_t i = 0; i < z.child_count(); ++i) {
    GameObject* c = z.child(i);
    engine::Rigidbody2D* body = GoLimp(*c);
    // The velocity depends on where the part is: with (p - from) * 3, a part 0.5 right of and 1
    // below the source flies at (1.5, -3).
    body->set_velocity(v(c->transform().position().xy()));
    if (spin) body->set_angular_velocity(spin(c->transform().position().xy()));
  }
}

void Loosen(ZombieManager& zm) {
  GameObject& z = zm.game_object();
  auto* root = z.get_component<engine::Rigidbody2D>();
  if (root) {
    root->set_velocity({0, 0});
    root->set_constraints(engine::RigidbodyConstraints::FreezeAll);
  }
  GameObject* torso = z.child(4);
  if (!torso) return;
  // The torso's box is the standing zombie's hit box, made a trigger by the death steps; the capsule is
  // the torso itself, which the corpse lies on.
  if (auto* capsule = torso->get_component<engine::CapsuleCollider2D>()) capsule->set_enabled(true);
  auto* body = torso->get_component<engine::Rigidbody2D>();
  if (!body) body = &torso->add_component<engine::Rigidbody2D>();
  if (auto* bz = torso->get_component<BodyZombie>()) bz->rigidbody = engine::Ref<engine::Rigidbody2D>(body);
}

void FallApart(ZombieManager& zm, float push_x) {
  GameObject& z = zm.game_object();
  auto* root = z.get_component<engine::Rigidbody2D>();
  // Taken before Loosen, which sets the root's velocity to zero; without a root body the parts
  // start from rest.
  const engine::Vec2 v = root ? root->velocity() : engine::Vec2{};
  Loosen(zm);
  // Tipping over the way of the push: a push to the left leans the parts left and turns them
  // anticlockwise, enough to bring down a leg standing on its foot.
  const float lean = push_x < 0 ? -1.0f : push_x > 0 ? 1.0f : 0.0f;
  for (std::size_t i = 0; i < z.child_count(); ++i) {
    GameObject* c = z.child(i);
    std::vector<engine::Collider2D*> colliders;
    c->get_components_in_children<engine::Collider2D>(colliders);
    if (colliders.empty()) continue;  // the health bar stays with the zombie object
    engine::Rigidbody2D* body = GoLimp(*c);
    // A kinematic body would drift off at a constant speed instead of toppling, so such parts are
    // passed over.
    if (body->body_type() != engine::BodyType::Dynamic) continue;
    body->set_velocity(v + engine::Vec2{1.2f * lean, 0});
    // For a push to the left, child 4 gets 1.2 added to the left and turns at 150 + 40 = 190
    // degrees per second; with push_x at zero both terms vanish.
    body->set_angular_velocity(-lean * (150.0f + 10.0f * static_cast<float>(i)));
  }
}

float BlastSpin(engine::Vec2 from_blast) {
  float side = from_blast.x >= 0 ? -1.0f : 1.0f;
  // Runs from 1 at the centre towards 0 far away, which keeps the rate between 240 and 720. A part
  // at (3, 4) is 5 away, so it turns at -(240 + 480 / 6) = -320.
  float closeness = 1.0f / (1.0f + from_blast.length());
  return side * (240.0f + 480.0f * closeness);
}

void ExcludeFromRaycasts(ZombieManager& zm) {
  // The weapon is set separately because a release may have moved it out of the zombie's children.
  if (zm.gob_Gun) zm.gob_Gun->set_layer(layers::IgnoreRaycast);
  GameObject& z = zm.game_object();
  for (std::size_t i = 0; i < z.child_count(); ++i) z.child(i)->set_layer(layers::IgnoreRaycast);
}

}  // namespace zorbelin::death
