#include "menus/menu_rate.hpp"

#include "platform/data/type_registry.hpp"

namespace zorbelin {

using engine::FieldBinder;

ZB_REGISTER(MenuRate) {
  f.field("panelRate", &MenuRate::panelRate);
}

void MenuRate::on_created() {
  instance = engine::Ref<MenuRate>(*this);
}

}  // namespace zorbelin
