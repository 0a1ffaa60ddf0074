// palumek_pointer_stream RATE SECONDS: moves the X pointer RATE times a second for
// SECONDS, through XTest, as a mouse that reports at a high rate does. Each move is one
// pixel to the side: kSweep moves one way, then kSweep back, and a last move back at the
// end, so the stream leaves the pointer where the rest of the input puts it. A sweep, not
// one pixel there and the next back: a program that reads two moves at once (a busy
// machine's 5 ms at 200 a second) still sees the pointer away most of the time, as it
// would a real hand's. The moves are timed on CLOCK_MONOTONIC: move n is sent at n/RATE s
// after the start, so a late one does not push the others back.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr long long kSweep = 8; // moves to one side before the moves back

bool wholeNumber(const char* text, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value > 0;
}

timespec after(const timespec& start, long long nanoseconds) {
    const long long total = start.tv_nsec + nanoseconds;
    return {start.tv_sec + static_cast<time_t>(total / 1000000000),
            static_cast<long>(total % 1000000000)};
}

} // namespace

int main(int argc, char** argv) {
    long rate = 0, seconds = 0;
    if (argc != 3 || !wholeNumber(argv[1], rate) || !wholeNumber(argv[2], seconds)) {
        std::fprintf(stderr, "usage: %s RATE SECONDS (moves a second, whole numbers)\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "%s: the X server has no XTest\n", argv[0]);
        XCloseDisplay(display);
        return 1;
    }
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const long long moves = static_cast<long long>(rate) * seconds;
    int away = 0; // pixels from where the pointer was at the start
    for (long long n = 0; n < moves; ++n) {
        const timespec due = after(start, n * 1000000000LL / rate);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
        }
        const int step = (n / kSweep) % 2 == 0 ? 1 : -1;
        XTestFakeRelativeMotionEvent(display, step, 0, CurrentTime);
        away += step;
        XFlush(display);
    }
    if (away != 0) XTestFakeRelativeMotionEvent(display, -away, 0, CurrentTime);
    XCloseDisplay(display);
    return 0;
}
