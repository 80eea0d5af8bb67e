#include "level/end_game.hpp"

#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"

namespace zorbelin {

using engine::FieldBinder;

ZB_REGISTER(EndGame) {}

void EndGame::on_created() { instance = engine::Ref<EndGame>(*this); }

void EndGame::LevelComplete() { world().emit("end_screen", engine::Json{{"call", "LevelComplete"}}); }

void EndGame::LevelFailed() { world().emit("end_screen", engine::Json{{"call", "LevelFailed"}}); }

void EndGameLevelComplete() {
  if (EndGame* e = EndGame::instance.get()) e->LevelComplete();
}

void EndGameLevelFailed() {
  if (EndGame* e = EndGame::instance.get()) e->LevelFailed();
}

}  // namespace zorbelin
