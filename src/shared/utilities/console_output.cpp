/*
 * Sends Qt's log messages to the console streams as formatted lines in the local encoding, once
 * installConsoleOutput() has run.
 */
#include "shared/utilities/console_output.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace {

void writeConsoleLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    std::FILE *stream = type == QtDebugMsg || type == QtInfoMsg ? stdout : stderr;
    const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stream);
    // Qt aborts after a fatal message, which would lose a line still buffered.
    std::fflush(stream);
}

} // namespace

void installConsoleOutput()
{
    qInstallMessageHandler(writeConsoleLine);
}
