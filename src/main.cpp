#include "platform/app/app.hpp"

int main(int argc, char** argv) {
  engine::GameHooks hooks;
  return engine::run_app(argc, argv, hooks);
}
