#pragma once

#include <QByteArrayView>
#include <QString>

#include <QCoroTask>

// The one home of the SHA-256 digests the content packages and snapshots are checked with: 64 lower-case
// hexadecimal digits.
QString sha256OfBytes(QByteArrayView bytes);
// Of a file, read as a stream on a worker (never held whole in memory). A read error reaches the caller
// as std::runtime_error with the reason.
QCoro::Task<QString> sha256OfFile(QString path);
