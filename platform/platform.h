// The bundle of seams between the program's logic and the platform. The logic
// sees only these interfaces and plain values, each in a header of its own;
// each edition (Qt on Linux, Win32 on Windows) provides adapters, and the
// logic tests provide fakes.
#pragma once

#include "platform/browser.h"
#include "platform/clock.h"
#include "platform/desktop_query.h"
#include "platform/http_client.h"
#include "platform/login_store.h"
#include "platform/random.h"
#include "platform/taskbar_query.h"
#include "platform/text_renderer.h"
#include "platform/threads.h"
#include "platform/tray_icon.h"
#include "platform/ui_loop.h"

namespace lumivale {

// Everything the controller is given.
//
// "Not on this system" is said one way: a seam the system may lack is a
// pointer here, null where the system has none (`login`: no place for login
// entries; `taskbar`: no shell taskbar query, systems other than Windows;
// `desktop`: no way to ask where the panels are). A seam that is there
// answers every call; where one call finds nothing it says so with nullopt.
struct Platform {
    UiLoop& ui;
    TrayFactory& tray;
    TextRenderer& text;
    LoginStore* login;
    TaskbarQuery* taskbar;
    Browser& browser;
    HttpClient& http;
    Clock& clock;
    Random& random;
    Threads& threads;
    DesktopQuery* desktop = nullptr;
};

// The edition's adapters, built once in main and never destroyed.
Platform& edition_platform();

}  // namespace lumivale
