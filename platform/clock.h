// The clock seam: the waits between ticks.
#pragma once

namespace lumivale {

class Clock {
public:
    virtual ~Clock() = default;
    // Sleeps `seconds` seconds, a real wait with a deadline (no polling),
    // or until wake(): true when woken before the deadline.
    virtual bool sleep_seconds(int seconds) = 0;
    // Ends the sleep under way, or else the next one to begin, at once: a
    // wake that comes just before a sleep begins is not lost.
    virtual void wake() = 0;
};

}  // namespace lumivale
