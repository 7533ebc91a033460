#pragma once

#include <cstdio>

// The reference programs of the start-up benchmark say "started" on their
// first paint, as the application says "Orvane started".
class FirstPaint {
public:
    void painted()
    {
        if (_said)
            return;
        _said = true;
        std::fprintf(stderr, "started\n");
        std::fflush(stderr);
    }

private:
    bool _said = false;
};
