/*
 * Hands control to the engine and returns its result as the exit code.
 */
#include "level/game_hooks.hpp"

int main(int argc, char** argv) { return engine::run_app(argc, argv, zorbelin::game_hooks()); }
