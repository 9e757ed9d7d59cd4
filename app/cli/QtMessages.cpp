/*
 * Installs a Qt message handler that drops everything below critical and writes critical and fatal
 * messages to stderr, prefixed and flushed at once.
 */
#include "QtMessages.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>

#include "MessageStream.h"

namespace {
void OnQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtCriticalMsg && type != QtFatalMsg) return;
    std::fprintf(stderr, "%sQt: %s\n", kMessagePrefix, message.toLocal8Bit().constData());
    std::fflush(stderr);
}
}  // namespace

void FilterQtMessages() { qInstallMessageHandler(OnQtMessage); }
