// A D-Bus session bus of the test's own (a dbus-daemon it starts and stops), and a small desktop
// notification server on it that records what it is sent. The game under test finds the bus through
// DBUS_SESSION_BUS_ADDRESS, like it finds the desktop's.
#pragma once

#include <gio/gio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// Asks the shell whether dbus-daemon can be found; a zero exit status means yes. The classes below
// build on each other: PrivateSessionBus starts the daemon and keeps the address it prints,
// SessionBusAddress puts an address in the environment for this process and its children, and
// NotificationServer connects to one and claims the notification name. From then on the server's
// own thread answers calls and fills a mutex-guarded list, which the test thread reads as copies.
inline bool have_dbus_daemon() {
  return std::system("command -v dbus-daemon >/dev/null 2>&1") == 0;
}

class PrivateSessionBus {
 public:
  // Listens on a socket in `folder`; nothing is activated on demand, so only what the test puts on the
  // bus is there.
  explicit PrivateSessionBus(const std::filesystem::path& folder) {
    auto config = folder / "bus.conf";
    // The temporary stream is flushed and closed at the end of this statement, so the daemon
    // started below reads a complete file.
    std::ofstream(config) << "<busconfig><type>session</type><listen>unix:path=" << (folder / "bus").string()
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                             "<allow own=\"*\"/></policy></busconfig>\n";
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      // --nofork keeps the daemon in this child, so pid_ is the process to signal later;
      // --print-address=1 writes to stdout, which is now the pipe.
      std::string arg = "--config-file=" + config.string();
      ::execlp("dbus-daemon", "dbus-daemon", arg.c_str(), "--nofork", "--print-address=1", nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    // Blocks until the daemon has printed its address line. If exec fails, the child exits with
    // 127 and the read meets the end of the pipe, because the parent has closed its own write end;
    // address_ then stays empty.
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
    ::close(out[0]);
  }
  ~PrivateSessionBus() {
    // kill() would take a pid of -1 as every process it may signal. waitpid() reaps the child, so
    // it is gone when the destructor returns.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

// Points this process (and the games it starts) at `address` while it lives.
class SessionBusAddress {
 public:
  explicit SessionBusAddress(const std::string& address) {
    // Copied into a string because the pointer from getenv() may not survive the setenv() below.
    if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) old_ = old;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  }
  ~SessionBusAddress() {
    if (old_)
      ::setenv("DBUS_SESSION_BUS_ADDRESS", old_->c_str(), 1);
    else
      ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

 private:
  // Holds no value when the variable was not set, which is different from being set to an empty
  // text.
  std::optional<std::string> old_;
};

struct ReceivedNotification {
  std::string app_name, app_icon, summary, body, image_path;
  std::vector<std::string> actions;
  // Stays -1 when the sender gives no urgency hint.
  int urgency = -1;
};

// Answers as a desktop notification server does. Each notification is closed at once (as if the player
// dismissed it), after its default action when `tap` is set.
class NotificationServer {
 public:
  NotificationServer(const std::string& address, bool tap) : tap_(tap) {
    ctx_ = g_main_context_new();
    loop_ = g_main_loop_new(ctx_, false);
    // GDBus delivers method calls to the context that is the thread default when the object is
    // registered, so ctx_ is pushed here and on_call later runs on thread_.
    g_main_context_push_thread_default(ctx_);
    GError* e = nullptr;
    conn_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &e);
    if (conn_) {
      info_ = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
      static const GDBusInterfaceVTable vtable{&NotificationServer::on_call, nullptr, nullptr, {}};
      registration_ = g_dbus_connection_register_object(
          conn_, "/org/freedesktop/Notifications", info_->interfaces[0], &vtable, this, nullptr, nullptr);
      // Requested after the object is registered, so a client that sees the name finds the object
      // behind it. Flag 4 refuses to queue and reply 1 means primary owner, so a name already
      // taken leaves ready_ false.
      GVariant* r = g_dbus_connection_call_sync(
          conn_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", "org.freedesktop.Notifications", 4u), G_VARIANT_TYPE("(u)"),
          G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
      if (r) {
        guint32 code = 0;
        g_variant_get(r, "(u)", &code);
        ready_ = code == 1;
        g_variant_unref(r);
      }
    } else {
      g_error_free(e);
    }
    g_main_context_pop_thread_default(ctx_);
    thread_ = std::thread([this] {
      g_main_context_push_thread_default(ctx_);
      g_main_loop_run(loop_);
      g_main_context_pop_thread_default(ctx_);
    });
  }
  ~NotificationServer() {
    g_main_loop_quit(loop_);
    // Joined before anything is released, since on_call uses the connection and this object.
    thread_.join();
    if (conn_) {
      if (registration_) g_dbus_connection_unregister_object(conn_, registration_);
      g_dbus_connection_close_sync(conn_, nullptr, nullptr);
      g_object_unref(conn_);
    }
    if (info_) g_dbus_node_info_unref(info_);
    g_main_loop_unref(loop_);
    g_main_context_unref(ctx_);
  }
  NotificationServer(const NotificationServer&) = delete;
  NotificationServer& operator=(const NotificationServer&) = delete;

  bool ready() const { return ready_; }
  // Returns a copy made under the lock, because thread_ may be appending.
  std::vector<ReceivedNotification> received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  static constexpr const char* kIntrospection =
      "<node><interface name='org.freedesktop.Notifications'>"
      "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
      "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
      "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
      "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
      "<arg type='u' direction='out'/></method>"
      "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
      "<method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' direction='out'/>"
      "<arg type='s' direction='out'/><arg type='s' direction='out'/></method>"
      "<signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>"
      "<signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>"
      "</interface></node>";

  // Runs on thread_. For Notify the order matters: the entry is recorded before the reply, so a
  // caller that has its id will find it in received(), and the signals follow the reply, so the id
  // is sent before they name it.
  static void on_call(GDBusConnection* conn, const gchar*, const gchar* path, const gchar* iface,
                      const gchar* method, GVariant* params, GDBusMethodInvocation* call, gpointer data) {
    auto* self = static_cast<NotificationServer*>(data);
    if (g_str_equal(method, "GetCapabilities")) {
      const gchar* caps[] = {"actions", "body", "icon-static", nullptr};
      g_dbus_method_invocation_return_value(call, g_variant_new("(^as)", caps));
    } else if (g_str_equal(method, "GetServerInformation")) {
      g_dbus_method_invocation_return_value(call, g_variant_new("(ssss)", "test", "zorbelin", "1", "1.2"));
    } else if (g_str_equal(method, "CloseNotification")) {
      g_dbus_method_invocation_return_value(call, nullptr);
    } else if (g_str_equal(method, "Notify")) {
      const gchar *app, *icon, *summary, *body;
      guint32 replaces = 0;
      const gchar** actions = nullptr;
      GVariant* hints = nullptr;
      gint32 timeout = 0;
      // The & strings point into params, so they are copied into n. ^a&s allocates just the array,
      // hence the plain g_free(), and @a{sv} returns a reference that must be dropped.
      g_variant_get(params, "(&su&s&s&s^a&s@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions,
                    &hints, &timeout);
      ReceivedNotification n{app, icon, summary, body, {}, {}, -1};
      const gchar* image = nullptr;
      if (g_variant_lookup(hints, "image-path", "&s", &image)) n.image_path = image;
      guchar urgency = 0;
      if (g_variant_lookup(hints, "urgency", "y", &urgency)) n.urgency = urgency;
      for (const gchar** a = actions; a && *a; ++a) n.actions.emplace_back(*a);
      g_free(actions);
      g_variant_unref(hints);
      guint32 id;
      {
        std::lock_guard lock(self->mutex_);
        self->received_.push_back(n);
        // The new size serves as the id: the first notification gets 1, the second 2. The replaces
        // value is not used, so a replacement adds an entry too.
        id = static_cast<guint32>(self->received_.size());
      }
      g_dbus_method_invocation_return_value(call, g_variant_new("(u)", id));
      if (self->tap_)
        g_dbus_connection_emit_signal(conn, nullptr, path, iface, "ActionInvoked",
                                      g_variant_new("(us)", id, "default"), nullptr);
      g_dbus_connection_emit_signal(conn, nullptr, path, iface, "NotificationClosed",
                                    g_variant_new("(uu)", id, 2u), nullptr);
    }
  }

  bool tap_;
  bool ready_ = false;
  GMainContext* ctx_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* conn_ = nullptr;
  GDBusNodeInfo* info_ = nullptr;
  guint registration_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<ReceivedNotification> received_;
};

}  // namespace testing_support
