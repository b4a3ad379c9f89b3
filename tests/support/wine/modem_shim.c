/* Preloaded into Wine for the serial-port tests. A pseudo-terminal refuses the modem-line
 * requests (TIOCMGET and friends) with ENOTTY, and Wine's wait for port events then fails at
 * once. A real port answers them; so does this shim, with all lines clear. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <sys/ioctl.h>

int ioctl(int fd, unsigned long request, ...) {
    static int (*real_ioctl)(int, unsigned long, ...);
    if (!real_ioctl) {
        real_ioctl = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
    }
    va_list args;
    va_start(args, request);
    void* argument = va_arg(args, void*);
    va_end(args);
    const int result = real_ioctl(fd, request, argument);
    const int modemRequest = request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS ||
                             request == TIOCMBIC;
    if (result < 0 && errno == ENOTTY && modemRequest) {
        if (request == TIOCMGET && argument) {
            *(int*)argument = 0;
        }
        return 0;
    }
    return result;
}
