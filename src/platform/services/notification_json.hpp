// Notification channels and notifications as JSON: the same fields for the report and for the
// desktop's saved reminder schedule.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/services/services.hpp"

namespace engine {

nlohmann::json to_json(const NotificationChannel& channel);
nlohmann::json to_json(const LocalNotification& notification);

}  // namespace engine
