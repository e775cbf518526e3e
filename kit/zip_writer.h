#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>

namespace kit {

// One file of an archive being written: its name as stored ("/" as separator) and its bytes.
struct ZipFile {
  QString name;
  QByteArray bytes;
};

// The files, in order and deflated, as the bytes of a ZIP archive (libzip underneath), made wholly in
// memory; no files give a valid empty archive. Throws std::runtime_error when libzip refuses a name or
// cannot write the archive.
QByteArray encodeZip(const QList<ZipFile>& files);

}  // namespace kit
