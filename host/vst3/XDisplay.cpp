/*
 * Sets Xlib up for threads and swaps its exiting error handler for one that only counts errors.
 */
#include "XDisplay.h"

#include <atomic>

#if !defined(_WIN32)
 #include <X11/Xlib.h>
#endif

namespace bzf::vst3 {

namespace {

std::atomic<long> gIgnored { 0 };

#if !defined(_WIN32)
int countXError(Display*, XErrorEvent*)
{
    ++gIgnored;
    // Returning 0 lets Xlib carry on.
    return 0;
}
#endif

} // namespace

void prepareXlib()
{
#if !defined(_WIN32)
    XInitThreads();
    XSetErrorHandler(countXError);
#endif
}

long ignoredXErrors() { return gIgnored.load(); }

} // namespace bzf::vst3
