#pragma once
// Ends the sending side of a connected socket (the peer reads end of stream) while it can
// still receive. Qt's sockets have no call for it.

#include <QtGlobal>

void HalfClose(qintptr socketDescriptor);
