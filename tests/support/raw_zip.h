#pragma once

#include <QByteArray>
#include <QList>

#include <zlib.h>

#include <stdexcept>

namespace lumora::test {

// One entry of an archive written byte by byte, for archives no ZIP library would write: names that
// repeat, records that share stored bytes, sizes that lie.
struct RawZipEntry {
  QByteArray name;
  QByteArray data;           // what the entry inflates to
  qint64 declaredSize = -1;  // what both headers claim; -1: the data's size
  int sameDataAs = -1;       // a central record for the stored bytes of an earlier entry, none of its own
  bool symlink = false;
  bool stored = false;
};

inline QByteArray rawDeflate(const QByteArray& data) {
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(data.size()))), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int done = deflate(&z, Z_FINISH);
  out.resize(static_cast<qsizetype>(z.total_out));
  deflateEnd(&z);
  if (done != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

// The archive's bytes: local headers and data in order, then the central directory (ZIP64 fields for a
// declared size that does not fit 32 bits).
inline QByteArray rawZip(const QList<RawZipEntry>& entries) {
  auto put = [](QByteArray& out, quint64 value, int width) {
    for (int i = 0; i < width; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  struct Written {
    quint64 offset, stored, declared;
    quint32 crc;
    bool deflated;
  };
  QByteArray out;
  QList<Written> written;
  for (const RawZipEntry& e : entries) {
    if (e.sameDataAs >= 0) {
      written.append(written[e.sameDataAs]);
      continue;
    }
    const QByteArray body = e.stored ? e.data : rawDeflate(e.data);
    const quint64 declared = e.declaredSize >= 0 ? static_cast<quint64>(e.declaredSize) : e.data.size();
    const quint32 crc = static_cast<quint32>(
        crc32(0, reinterpret_cast<const Bytef*>(e.data.constData()), static_cast<uInt>(e.data.size())));
    const bool wide = declared >= 0xFFFFFFFFull;
    written.append(
        {static_cast<quint64>(out.size()), static_cast<quint64>(body.size()), declared, crc, !e.stored});
    put(out, 0x04034b50, 4);
    put(out, wide ? 45 : 20, 2);
    put(out, 0x0800, 2);  // UTF-8 names
    put(out, e.stored ? 0 : 8, 2);
    put(out, 0, 4);  // time and date
    put(out, crc, 4);
    put(out, wide ? 0xFFFFFFFF : body.size(), 4);
    put(out, wide ? 0xFFFFFFFF : declared, 4);
    put(out, e.name.size(), 2);
    put(out, wide ? 20 : 0, 2);
    out.append(e.name);
    if (wide) {
      put(out, 0x0001, 2);
      put(out, 16, 2);
      put(out, declared, 8);
      put(out, body.size(), 8);
    }
    out.append(body);
  }
  const quint64 directoryOffset = out.size();
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const RawZipEntry& e = entries[i];
    const Written& w = written[i];
    const bool wide = w.declared >= 0xFFFFFFFFull;
    put(out, 0x02014b50, 4);
    put(out, (3 << 8) | 45, 2);  // made on Unix
    put(out, wide ? 45 : 20, 2);
    put(out, 0x0800, 2);
    put(out, w.deflated ? 8 : 0, 2);
    put(out, 0, 4);
    put(out, w.crc, 4);
    put(out, w.stored, 4);
    put(out, wide ? 0xFFFFFFFF : w.declared, 4);
    put(out, e.name.size(), 2);
    put(out, wide ? 12 : 0, 2);
    put(out, 0, 2);  // comment
    put(out, 0, 2);  // disk
    put(out, 0, 2);  // internal attributes
    put(out, static_cast<quint64>(e.symlink ? 0120777 : 0100644) << 16, 4);
    put(out, w.offset, 4);
    out.append(e.name);
    if (wide) {
      put(out, 0x0001, 2);
      put(out, 8, 2);
      put(out, w.declared, 8);
    }
  }
  const quint64 directorySize = out.size() - directoryOffset;
  put(out, 0x06054b50, 4);
  put(out, 0, 4);
  put(out, entries.size(), 2);
  put(out, entries.size(), 2);
  put(out, directorySize, 4);
  put(out, directoryOffset, 4);
  put(out, 0, 2);
  return out;
}

}  // namespace lumora::test
