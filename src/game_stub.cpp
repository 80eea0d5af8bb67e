// Keeps the game library non-empty while its subsystems are being written.
namespace zorbelin {
void game_library_anchor() {}
}  // namespace zorbelin
