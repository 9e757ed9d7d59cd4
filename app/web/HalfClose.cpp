/*
 * Shuts down only the sending direction through the platform's socket call. A negative descriptor
 * does nothing.
 */
#include "HalfClose.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

void HalfClose(qintptr socketDescriptor) {
    if (socketDescriptor < 0) return;
#ifdef _WIN32
    ::shutdown(static_cast<SOCKET>(socketDescriptor), SD_SEND);
#else
    ::shutdown(static_cast<int>(socketDescriptor), SHUT_WR);
#endif
}
