#include "objects/coin.hpp"

#include <charconv>

#include "core/game_static.hpp"
#include "core/saved_keys.hpp"
#include "level/game_controller.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/time/tween.hpp"
#include "platform/ui/label.hpp"

namespace zorbelin {

using engine::FieldBinder;

ZB_REGISTER(Coin) {
  f.field("txt_coin", &Coin::txt_coin);
}

// A label is drawn in the frame it is spawned in, before its routine starts: it starts out at nothing,
// so that the pop begins from small instead of showing it whole for a frame.
void Coin::on_created() {
  full_scale_ = transform().local_scale();
  transform().set_local_scale({0, 0, 0});
}

void Coin::on_start() {
  start_routine(waitCoin());
}

engine::Routine Coin::waitCoin() {
  auto& tweens = world().tweens();
  tweens.scale_to(game_object(), full_scale_, 0.5f);
  co_await engine::wait(0.25);
  engine::Vec3 target = transform().position();
  if (GameController* gc = GameController::instance.get(); gc && gc->txt_coin_2)
    if (engine::GameObject* holder = gc->txt_coin_2->game_object().parent()) {
      engine::Vec3 t = holder->transform().position();
      target = {t.x, t.y, transform().position().z};
    }
  tweens.move(game_object(), target, 0.75f).ease(engine::Ease::InOutExpo);
  tweens.scale_to(game_object(), {0.3f, 0.3f, 0}, 1.0f);
  co_await engine::wait(0.75);
  int amount = 0;
  if (txt_coin) {
    const std::string& s = txt_coin->text;
    std::from_chars(s.data(), s.data() + s.size(), amount);
  }
  Prefs::set(GameStatic::str_coin, Prefs::get(GameStatic::str_coin, 0) + amount);
  world().emit("coin", engine::Json{{"amount", amount}});
  world().destroy(game_object());
}

}  // namespace zorbelin
