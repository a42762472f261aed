// Waiting on a Wayland connection for something its events bring, with no round trip: the test
// reads the socket itself, waiting at most a bounded time for each read.
#pragma once

#include <poll.h>

#include <chrono>

#include <wayland-client.h>

namespace frameinput::testing {

// Generous, for a compositor that renders in software on a loaded machine; reached only when
// something is wrong.
constexpr int kDispatchWaitMilliseconds = 10000;

// Dispatches `queue` of `display` (null: its default queue) until `done` holds; false if the
// connection failed or nothing came for kDispatchWaitMilliseconds.
template <class TDone> bool DispatchUntil(wl_display *display, wl_event_queue *queue, TDone done) {
    const auto dispatch = [display, queue] {
        return queue != nullptr ? wl_display_dispatch_queue_pending(display, queue)
                                : wl_display_dispatch_pending(display);
    };
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kDispatchWaitMilliseconds);
    while (dispatch() >= 0 && !done()) {
        while ((queue != nullptr ? wl_display_prepare_read_queue(display, queue)
                                 : wl_display_prepare_read(display)) != 0) {
            if (dispatch() < 0) {
                return false;
            }
        }
        wl_display_flush(display);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd readable = {wl_display_get_fd(display), POLLIN, 0};
        if (left <= 0 || poll(&readable, 1, static_cast<int>(left)) != 1) {
            wl_display_cancel_read(display);
            return false;
        }
        if (wl_display_read_events(display) < 0) {
            return false;
        }
    }
    return done();
}

} // namespace frameinput::testing
