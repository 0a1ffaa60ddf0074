// The test's hands and eyes on GNOME's compositor, run as the desktop's user on the
// desktop's D-Bus session: keys and pointer through mutter's remote desktop interface,
// pictures through mutter's screen cast interface.
// Reads one command a line on standard input and answers each with one line, "ok ..." or
// "error ...":
//   keys                         opens mutter's remote desktop session (before the next)
//   cast WIDTH HEIGHT            mutter casts that area of its stage from its top left
//                                corner to a PipeWire stream, as long as the probe runs;
//                                answers "ok NODE", the stream's PipeWire node
//   key CODE 1|0                 an evdev key code pressed or released
//   move DX DY                   the pointer moved by this much
//   button CODE 1|0              an evdev button code pressed or released
#include <gio/gio.h>

#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr const char* kRemoteDesktop = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* kScreenCast = "org.gnome.Mutter.ScreenCast";
constexpr int kCallMs = 5000;
// mutter names a cast's stream once it has made it, which a loaded machine delays.
constexpr int kStreamMs = 15000;

struct Probe {
    GDBusConnection* bus = nullptr;
    std::string session;  // the remote desktop session's object path
    guint32 castNode = 0; // the screen cast's PipeWire node, once mutter named it
};

std::string takeError(GError* error) {
    std::string text = error != nullptr ? error->message : "no reason given";
    g_clear_error(&error);
    return "error " + text;
}

std::string call(Probe& probe, const char* service, const std::string& path, const char* interface,
                 const char* method, GVariant* args) {
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(probe.bus, service, path.c_str(), interface, method, args,
                                    nullptr, G_DBUS_CALL_FLAGS_NONE, kCallMs, nullptr, &error);
    if (reply == nullptr) return takeError(error);
    g_variant_unref(reply);
    return "ok";
}

// mutter takes its names on the bus while it starts, some after it starts its first
// programs: a call waits, bounded, until the name has an owner.
std::string waitForName(Probe& probe, const char* name) {
    bool owned = false;
    const guint watch = g_bus_watch_name_on_connection(
        probe.bus, name, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const char*, const char*, gpointer data) {
            *static_cast<bool*>(data) = true;
        },
        nullptr, &owned, nullptr);
    const gint64 deadline = g_get_monotonic_time() + gint64{kCallMs} * 1000;
    while (!owned && g_get_monotonic_time() < deadline)
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(10000);
    g_bus_unwatch_name(watch);
    return owned ? "ok" : std::string("error no ") + name + " on the bus";
}

std::string openSession(Probe& probe) {
    if (const std::string named = waitForName(probe, kRemoteDesktop); named != "ok") return named;
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(probe.bus, kRemoteDesktop, "/org/gnome/Mutter/RemoteDesktop",
                                    kRemoteDesktop, "CreateSession", nullptr, G_VARIANT_TYPE("(o)"),
                                    G_DBUS_CALL_FLAGS_NONE, kCallMs, nullptr, &error);
    if (reply == nullptr) return takeError(error);
    const char* path = nullptr;
    g_variant_get(reply, "(&o)", &path);
    probe.session = path;
    g_variant_unref(reply);
    std::string started = call(probe, kRemoteDesktop, probe.session,
                               "org.gnome.Mutter.RemoteDesktop.Session", "Start", nullptr);
    if (started != "ok") return started;
    // mutter makes the session's keyboard at its first event and loses that event's
    // press: a Shift, which types nothing, goes first. (The test opens the session before
    // it starts the game, whose keys come seconds later.)
    constexpr guint32 kLeftShift = 42;
    for (const bool pressed : {true, false}) {
        started =
            call(probe, kRemoteDesktop, probe.session, "org.gnome.Mutter.RemoteDesktop.Session",
                 "NotifyKeyboardKeycode", g_variant_new("(ub)", kLeftShift, pressed));
        if (started != "ok") return started;
    }
    return started;
}

std::string sessionCall(Probe& probe, const char* method, GVariant* args) {
    if (probe.session.empty()) {
        g_variant_unref(g_variant_ref_sink(args));
        return "error no remote desktop session (send keys first)";
    }
    return call(probe, kRemoteDesktop, probe.session, "org.gnome.Mutter.RemoteDesktop.Session",
                method, args);
}

std::string objectPath(Probe& probe, const std::string& path, const char* interface,
                       const char* method, GVariant* args, std::string& found) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(probe.bus, kScreenCast, path.c_str(), interface,
                                                  method, args, G_VARIANT_TYPE("(o)"),
                                                  G_DBUS_CALL_FLAGS_NONE, kCallMs, nullptr, &error);
    if (reply == nullptr) return takeError(error);
    const char* object = nullptr;
    g_variant_get(reply, "(&o)", &object);
    found = object;
    g_variant_unref(reply);
    return "ok";
}

void streamAdded(GDBusConnection*, const char*, const char*, const char*, const char*,
                 GVariant* parameters, gpointer data) {
    g_variant_get(parameters, "(u)", &static_cast<Probe*>(data)->castNode);
}

// The session lives as long as this connection: mutter ends it when its caller goes.
std::string cast(Probe& probe, int width, int height) {
    if (const std::string named = waitForName(probe, kScreenCast); named != "ok") return named;
    std::string session, stream;
    GVariantBuilder none;
    g_variant_builder_init(&none, G_VARIANT_TYPE("a{sv}"));
    std::string done = objectPath(probe, "/org/gnome/Mutter/ScreenCast", kScreenCast,
                                  "CreateSession", g_variant_new("(a{sv})", &none), session);
    if (done != "ok") return done;
    g_variant_builder_init(&none, G_VARIANT_TYPE("a{sv}"));
    done = objectPath(probe, session, "org.gnome.Mutter.ScreenCast.Session", "RecordArea",
                      g_variant_new("(iiiia{sv})", 0, 0, width, height, &none), stream);
    if (done != "ok") return done;
    g_dbus_connection_signal_subscribe(probe.bus, kScreenCast, "org.gnome.Mutter.ScreenCast.Stream",
                                       "PipeWireStreamAdded", stream.c_str(), nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, streamAdded, &probe, nullptr);
    done =
        call(probe, kScreenCast, session, "org.gnome.Mutter.ScreenCast.Session", "Start", nullptr);
    if (done != "ok") return done;
    const gint64 deadline = g_get_monotonic_time() + gint64{kStreamMs} * 1000;
    while (probe.castNode == 0 && g_get_monotonic_time() < deadline)
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(10000);
    if (probe.castNode == 0) return "error mutter named no PipeWire stream";
    return "ok " + std::to_string(probe.castNode);
}

std::string handle(Probe& probe, const std::string& line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "keys") return openSession(probe);
    if (command == "key" || command == "button") {
        int code = 0, pressed = 0;
        if (!(words >> code >> pressed)) return "error " + command + " CODE 1|0";
        return command == "key" ? sessionCall(probe, "NotifyKeyboardKeycode",
                                              g_variant_new("(ub)", code, pressed != 0))
                                : sessionCall(probe, "NotifyPointerButton",
                                              g_variant_new("(ib)", code, pressed != 0));
    }
    if (command == "move") {
        double dx = 0, dy = 0;
        if (!(words >> dx >> dy)) return "error move DX DY";
        return sessionCall(probe, "NotifyPointerMotionRelative", g_variant_new("(dd)", dx, dy));
    }
    if (command == "cast") {
        int width = 0, height = 0;
        if (!(words >> width >> height)) return "error cast WIDTH HEIGHT";
        return cast(probe, width, height);
    }
    return "error unknown command " + command;
}

} // namespace

int main() {
    Probe probe;
    GError* error = nullptr;
    probe.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (probe.bus == nullptr) {
        std::cout << takeError(error) << std::endl;
        return 1;
    }
    for (std::string line; std::getline(std::cin, line);)
        std::cout << handle(probe, line) << std::endl;
    return 0;
}
