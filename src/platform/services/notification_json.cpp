/*
 * Turns notification channels and notifications into JSON objects; nlohmann reads a braced list of
 * pairs that each start with a string as an object.
 */
#include "platform/services/notification_json.hpp"

namespace engine {

nlohmann::json to_json(const NotificationChannel& c) {
  return {{"id", c.id},
          {"name", c.name},
          {"description", c.description},
          {"importance", c.importance},
          {"visibility", c.lockscreen_visibility},
          {"bypass_dnd", c.can_bypass_dnd},
          {"badge", c.can_show_badge},
          {"lights", c.enable_lights},
          {"vibration", c.enable_vibration},
          {"vibration_pattern", c.vibration_pattern}};
}

// Holds the content alone: due time, id and delivered mark are not part of it.
nlohmann::json to_json(const LocalNotification& n) {
  return {{"channel", n.channel},     {"title", n.title},           {"text", n.text},
          {"small_icon", n.small_icon}, {"large_icon", n.large_icon}, {"color", n.color}};
}

}  // namespace engine
