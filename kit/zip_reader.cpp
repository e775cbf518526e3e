#include "kit/zip_reader.h"

#include <QHash>
#include <QStringList>

#include <zip.h>

#include <sys/stat.h>

#include <algorithm>

namespace kit {

struct ZipReader::State {
  QByteArray bytes;  // the archive itself when opened from memory; libzip reads from this copy
  ZipLimits limits;
  zip_t* zip = nullptr;
  QList<ZipEntry> entries;
  QHash<QString, qsizetype> byName;
  qint64 total = 0;

  ~State() {
    if (zip) zip_discard(zip);
  }
};

namespace {

QString libzipMessage(zip_error_t* error) {
  return QString::fromUtf8(zip_error_strerror(error));
}

bool isUnixSymlink(zip_t* zip, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0) return false;
  return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

}  // namespace

ZipReader::ZipReader(std::unique_ptr<State> state) : m_state(std::move(state)) {
  zip_t* zip = m_state->zip;
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  if (count > m_state->limits.maxEntries) {
    const char* first = zip_get_name(zip, static_cast<zip_uint64_t>(m_state->limits.maxEntries), 0);
    throw ZipError(ZipFailure::TooManyEntries,
                   QStringLiteral("the archive holds %1 entries, more than %2").arg(count).arg(m_state->limits.maxEntries),
                   first ? QString::fromUtf8(first) : QString());
  }
  m_state->entries.reserve(static_cast<qsizetype>(std::max<zip_int64_t>(count, 0)));
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
      throw ZipError(ZipFailure::NotAnArchive, QStringLiteral("entry %1 of the archive is unreadable").arg(i));
    }
    ZipEntry entry;
    entry.index = i;
    entry.name = QString::fromUtf8(stat.name);
    entry.declaredSize = (stat.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(stat.size) : 0;
    entry.isDirectory = entry.name.endsWith(u'/');
    entry.isSymlink = isUnixSymlink(zip, index);
    // The first of two entries of one name is the one a lookup finds, as in libzip itself.
    if (!m_state->byName.contains(entry.name)) m_state->byName.insert(entry.name, m_state->entries.size());
    m_state->entries.append(std::move(entry));
  }
}

ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

ZipReader ZipReader::openFile(const QString& path, const ZipLimits& limits) {
  auto state = std::make_unique<State>();
  state->limits = limits;
  int code = 0;
  state->zip = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &code);
  if (!state->zip) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString message = libzipMessage(&error);
    zip_error_fini(&error);
    const bool io = code == ZIP_ER_OPEN || code == ZIP_ER_READ || code == ZIP_ER_NOENT || code == ZIP_ER_SEEK;
    throw ZipError(io ? ZipFailure::Io : ZipFailure::NotAnArchive,
                   (io ? QStringLiteral("cannot read the archive: ") : QStringLiteral("not a ZIP archive: ")) +
                       message);
  }
  return ZipReader(std::move(state));
}

ZipReader ZipReader::openBytes(QByteArray bytes, const ZipLimits& limits) {
  auto state = std::make_unique<State>();
  state->limits = limits;
  state->bytes = std::move(bytes);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source =
      zip_source_buffer_create(state->bytes.constData(), static_cast<zip_uint64_t>(state->bytes.size()), 0, &error);
  if (source) {
    state->zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!state->zip) zip_source_free(source);
  }
  const QString message = libzipMessage(&error);
  zip_error_fini(&error);
  if (!state->zip) throw ZipError(ZipFailure::NotAnArchive, QStringLiteral("not a ZIP archive: ") + message);
  return ZipReader(std::move(state));
}

const QList<ZipEntry>& ZipReader::entries() const {
  return m_state->entries;
}

const ZipEntry* ZipReader::find(const QString& name) const {
  const auto it = m_state->byName.constFind(name);
  return it == m_state->byName.cend() ? nullptr : &m_state->entries[*it];
}

qint64 ZipReader::read(const ZipEntry& entry, const std::function<void(QByteArrayView)>& sink,
                       const ZipReadOptions& options) {
  zip_file_t* file = zip_fopen_index(m_state->zip, static_cast<zip_uint64_t>(entry.index), 0);
  if (!file) {
    throw ZipError(ZipFailure::Damaged,
                   QStringLiteral("cannot open entry %1: %2").arg(entry.name, libzipMessage(zip_get_error(m_state->zip))),
                   entry.name);
  }
  struct Closer {
    zip_file_t* file;
    ~Closer() { zip_fclose(file); }
  } closer{file};

  // Each piece is checked before the sink sees it, so no sink ever gets more than its caps allow.
  const qint64 totalRoom = m_state->limits.maxTotalBytes - m_state->total;
  qint64 cap = options.maxBytes >= 0 ? std::min(options.maxBytes, totalRoom) : totalRoom;
  if (options.failBeyondDeclared) cap = std::min(cap, entry.declaredSize);
  QByteArray buffer(256 * 1024, Qt::Uninitialized);
  qint64 count = 0;
  for (;;) {
    const zip_int64_t n = zip_fread(file, buffer.data(), static_cast<zip_uint64_t>(buffer.size()));
    if (n < 0) {
      zip_error_t* error = zip_file_get_error(file);
      const bool io = zip_error_code_zip(error) == ZIP_ER_READ || zip_error_code_zip(error) == ZIP_ER_SEEK;
      throw ZipError(io ? ZipFailure::Io : ZipFailure::Damaged,
                     QStringLiteral("entry %1 is damaged: %2").arg(entry.name, libzipMessage(error)), entry.name);
    }
    if (n == 0) break;
    if (count + n > cap) {
      m_state->total += cap - count;
      const bool declared = options.failBeyondDeclared && cap == entry.declaredSize;
      throw ZipError(ZipFailure::TooLarge,
                     (declared ? QStringLiteral("entry %1 inflates beyond its declared size")
                               : QStringLiteral("entry %1 unpacks to more than allowed"))
                         .arg(entry.name),
                     entry.name);
    }
    count += n;
    m_state->total += n;
    sink(QByteArrayView(buffer.constData(), static_cast<qsizetype>(n)));
  }
  return count;
}

QByteArray ZipReader::readAll(const ZipEntry& entry, const ZipReadOptions& options) {
  QByteArray out;
  read(entry, [&out](QByteArrayView piece) { out.append(piece); }, options);
  return out;
}

QString zipEntryNameProblem(const QString& name) {
  if (name.isEmpty()) return QStringLiteral("an entry has no name");
  if (name.contains(u'\\')) return QStringLiteral("entry %1 holds a backslash").arg(name);
  if (name.startsWith(u'/')) return QStringLiteral("entry %1 is an absolute path").arg(name);
  if (name.size() >= 2 && name[1] == u':' && name[0].isLetter())
    return QStringLiteral("entry %1 names a drive").arg(name);
  int depth = 0;
  for (const QString& segment : name.split(u'/')) {
    if (segment == u"..") {
      if (--depth < 0) return QStringLiteral("entry %1 leads outside its folder").arg(name);
    } else if (!segment.isEmpty() && segment != u".") {
      ++depth;
    }
  }
  return {};
}

}  // namespace kit
