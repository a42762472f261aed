// What the platform benchmarks share: the three sides they measure in one run (the library, the
// transport's floor, SDL2), each opened alone, and the table of ratios that ends the run.
#pragma once

#include <cstdio>
#include <map>

namespace bench_support {

enum class Side { Closed, Library, Sdl, Floor };

// Opens `side`, closing the one open before: while a side is measured no other side's connection
// is there to let an unread queue grow on the server.
template <class Library, class Sdl, class Floor>
bool OpenAlone(Side side, Side &open, Library &library, Sdl &sdl, Floor &floor) {
    if (open == side) {
        return true;
    }
    if (open == Side::Library) {
        library.Close();
    } else if (open == Side::Sdl) {
        sdl.Close();
    } else if (open == Side::Floor) {
        floor.Close();
    }
    open = side;
    switch (side) {
    case Side::Library:
        return library.Open();
    case Side::Sdl:
        return sdl.Open();
    case Side::Floor:
        return floor.Open();
    default:
        return true;
    }
}

// Mean seconds per update, by the number of queued events.
using Costs = std::map<int, double>;

// One row for each event count that both the library and the floor ran; "-" where SDL2 did not.
inline void PrintRatios(const Costs &library, const Costs &floor, const Costs &sdl) {
    std::printf("\n%8s %14s %10s %10s %10s %10s\n", "events", "frameinput us", "floor us",
                "SDL2 us", "/floor", "/SDL2");
    for (const auto &[events, cost] : library) {
        const auto floorCost = floor.find(events);
        if (floorCost == floor.end()) {
            continue;
        }
        char sdlMicroseconds[16] = "-";
        char sdlRatio[16] = "-";
        const auto sdlCost = sdl.find(events);
        if (sdlCost != sdl.end()) {
            std::snprintf(sdlMicroseconds, sizeof sdlMicroseconds, "%.2f", sdlCost->second * 1e6);
            std::snprintf(sdlRatio, sizeof sdlRatio, "%.2f", cost / sdlCost->second);
        }
        std::printf("%8d %14.2f %10.2f %10s %10.2f %10s\n", events, cost * 1e6,
                    floorCost->second * 1e6, sdlMicroseconds, cost / floorCost->second, sdlRatio);
    }
}

} // namespace bench_support
