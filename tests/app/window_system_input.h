// Input that comes through the window system as a user's does: events sent to the X server over
// a connection of their own, which the application reads from its event queue like any other.
// (Qt's test functions hand events to the widgets directly, past that queue.) Only on the xcb
// platform, under a real or virtual X server.
#pragma once

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>

// The application shows its windows on an X server.
inline bool OnAnXServer() {
    return QGuiApplication::platformName() == "xcb";
}

// Sends a click of a mouse button (X's numbers: 1 the left, 3 the right) at `position` of
// `widget` to the X server; the application receives it once its event loop reads the window
// system's events.
inline bool ClickThroughTheWindowSystem(QWidget* widget, const QPoint& position,
                                        uint8_t button = 1) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    QWidget* window = widget->window();
    const auto target = static_cast<xcb_window_t>(window->winId());
    // The X server counts device pixels.
    const qreal ratio = window->devicePixelRatioF();
    const QPoint inWindow = (QPointF(widget->mapTo(window, position)) * ratio).toPoint();
    const QPoint onScreen = (QPointF(widget->mapToGlobal(position)) * ratio).toPoint();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    for (const uint8_t type : {uint8_t(XCB_BUTTON_PRESS), uint8_t(XCB_BUTTON_RELEASE)}) {
        xcb_button_press_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = type;
        event.detail = button;
        event.time = XCB_CURRENT_TIME;
        event.root = root;
        event.event = target;
        event.child = XCB_NONE;
        event.root_x = static_cast<int16_t>(onScreen.x());
        event.root_y = static_cast<int16_t>(onScreen.y());
        event.event_x = static_cast<int16_t>(inWindow.x());
        event.event_y = static_cast<int16_t>(inWindow.y());
        event.state = type == XCB_BUTTON_RELEASE ? uint16_t(XCB_BUTTON_MASK_1 << (button - 1)) : 0;
        event.same_screen = 1;
        // No event mask: the event goes to the client that made the window, the application.
        xcb_send_event(connection, 0, target, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
    }
    // A round trip: the server has handled the events before this connection goes.
    xcb_generic_error_t* error = nullptr;
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), &error));
    const bool sent = error == nullptr;
    free(error);
    xcb_disconnect(connection);
    return sent;
}
