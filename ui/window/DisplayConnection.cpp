// SPDX-License-Identifier: MIT
#include "ui/window/DisplayConnection.h"

#include <QString>
#include <QtGlobal>

#include <X11/Xlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// The value of the toolkit's option (-name VALUE, -name=VALUE, with one dash or two), or null.
const char* OptionValue(int argc, char** argv, std::string_view name) {
    // Starts at 1 because argv[0] is the program's name; the first match that has a value wins.
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument.starts_with("--")) {
            // Dropping one dash lets "--display" compare like "-display".
            argument.remove_prefix(1);
        }
        if (!argument.starts_with('-') || argument.substr(1, name.size()) != name) {
            continue;
        }
        // What follows the name decides: nothing means the value is the next argument, '=' means
        // it is attached, and anything else is a longer option, such as -platformtheme when
        // looking for platform.
        const std::string_view rest = argument.substr(1 + name.size());
        if (rest.empty() && i + 1 < argc) {
            return argv[i + 1];
        }
        if (rest.starts_with('=')) {
            // Points into argv itself, so the result is null-terminated and needs no freeing. For
            // "-display=:1" the offset is 11 - 3 + 1 = 9, just behind the '='.
            return argv[i] + (std::strlen(argv[i]) - rest.size() + 1);
        }
    }
    return nullptr;
}

std::string Environment(const char* name) {
    return qEnvironmentVariable(name).toStdString();
}

std::string XProblem(int argc, char** argv) {
    const char* option = OptionValue(argc, argv, "display");
    const std::string name = option ? option : Environment("DISPLAY");
    if (name.empty()) {
        return "needs a graphical display (DISPLAY is not set)";
    }
    // A trial connection, closed again at once; only whether it opens matters.
    Display* display = XOpenDisplay(name.c_str());
    if (display == nullptr) {
        return "cannot open display '" + name + "'";
    }
    XCloseDisplay(display);
    return {};
}

// A Wayland display is a socket, named absolutely or in the runtime folder; "wayland-0" when
// WAYLAND_DISPLAY is not set, as the Wayland library takes it.
bool WaylandSocketAnswers(const std::string& name) {
    const std::string runtime = Environment("XDG_RUNTIME_DIR");
    // A relative name cannot be resolved without the runtime folder.
    if (!name.starts_with('/') && runtime.empty()) {
        return false;
    }
    const std::string path = name.starts_with('/') ? name : runtime + "/" + name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path as long as sun_path would leave no room for the terminating zero that the copy below
    // includes.
    if (path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        return false;
    }
    // Connecting tells more than finding the file, since a socket file can outlive the server that
    // made it.
    const bool connected =
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(socket);
    return connected;
}

std::string WaylandProblem() {
    std::string name = Environment("WAYLAND_DISPLAY");
    if (name.empty()) {
        name = "wayland-0";
    }
    return WaylandSocketAnswers(name) ? std::string() : "cannot open display '" + name + "'";
}

// The platforms the toolkit will try, in order.
std::vector<std::string> Platforms(int argc, char** argv) {
    const char* option = OptionValue(argc, argv, "platform");
    std::string list = option ? option : Environment("QT_QPA_PLATFORM");
    if (list.empty()) {
        // With a Wayland display named, X stays in the list as the fallback.
        list = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "xcb" : "wayland;xcb";
    }
    std::vector<std::string> platforms;
    std::string_view rest = list;
    while (!rest.empty()) {
        // Without a further ';' the entry runs to the end of the list.
        const std::size_t end = std::min(rest.find(';'), rest.size());
        // A platform may carry its own options after a colon (offscreen:configfile=...).
        const std::string_view entry = rest.substr(0, end);
        platforms.emplace_back(entry.substr(0, entry.find(':')));
        // Removes the entry and its ';', but no more than is left: "wayland;xcb" loses 8
        // characters, then "xcb" loses 3 rather than 4.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return platforms;
}

} // namespace

std::string DisplayProblem(int argc, char** argv) {
    std::string first;
    for (const std::string& platform : Platforms(argc, argv)) {
        std::string problem;
        if (platform == "xcb") {
            problem = XProblem(argc, argv);
        } else if (platform.starts_with("wayland")) {
            // The prefix also covers variants such as wayland-egl. A platform matching neither
            // branch leaves the problem empty and so counts as usable.
            problem = WaylandProblem();
        }
        if (problem.empty()) {
            return {};
        }
        // Later failures are dropped, so the user reads about the platform that was preferred.
        if (first.empty()) {
            first = problem;
        }
    }
    return first;
}
