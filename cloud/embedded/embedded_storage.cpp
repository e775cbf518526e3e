/*
 * Keeps each object as one file plus one row in storage_objects, and hands its bytes out by
 * coroutine calls and over a loopback HTTP server. put, downloadUrl, get and remove open alike:
 * they wait on the fault injector, then ask the rules, and only then touch table or disk. Reads
 * start from the row and take the file name from it. HTTP requests skip the rules and are judged
 * by the token in the URL.
 */
#include "cloud/embedded/embedded_storage.h"

#include "cloud/cloud_exception.h"
#include "cloud/crypto_util.h"
#include "kit/clock.h"
#include "kit/private_files.h"
#include "kit/sqlite.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QtConcurrent/QtConcurrent>
#include <qcoro/qcorofuture.h>

#include <cstdio>

namespace cloud {

namespace {
const QString kPrefix = QStringLiteral("/v0/b/local/o/");

CloudException notFound(const QString& path) {
  return CloudException(QStringLiteral("not-found"), QStringLiteral("No object exists at '%1'").arg(path));
}
}  // namespace

EmbeddedStorage::EmbeddedStorage(kit::sql::Database& db, QString folder, FaultInjector& faults, quint16 port)
    : m_db(db), m_folder(std::move(folder)), m_faults(faults), m_wantedPort(port) {
  (void)kit::privatefiles::ensurePrivateDir(m_folder);  // a failure shows on the first upload
  m_db.execScript(
      QStringLiteral("CREATE TABLE IF NOT EXISTS storage_objects(path TEXT PRIMARY KEY, file TEXT NOT NULL, "
                     "content_type TEXT NOT NULL, "
                     "size INTEGER NOT NULL, token TEXT NOT NULL, updated INTEGER NOT NULL)"));
  // Started last, because _serve queries the table and uses the members set above.
  _startServer();
}

EmbeddedStorage::~EmbeddedStorage() = default;

void EmbeddedStorage::_startServer() {
  m_server = std::make_unique<LoopbackHttpServer>([this](const HttpRequest& r) { return _serve(r); });
  if (!m_server->listen(m_wantedPort)) {
    // Another program holds the port: serve on a free one (URLs handed out earlier then fail).
    std::fprintf(stderr, "[cloud] storage port %u is busy; using a free port\n", unsigned(m_wantedPort));
    // Port 0 lets the system pick a free port; port() then reports that one, and downloadUrl
    // writes it into new URLs.
    m_server->listen(0);
  }
}

quint16 EmbeddedStorage::port() const {
  return m_server->port();
}

void EmbeddedStorage::setRules(StorageRules rules, std::function<WriteCaller()> caller) {
  m_rules = std::move(rules);
  m_caller = std::move(caller);
}

// Does nothing until both a rule function and a caller source are set. The caller is asked for
// afresh on each check.
void EmbeddedStorage::_check(StorageAccess access, const QString& path) const {
  if (!m_rules || !m_caller) return;
  if (const std::optional<QString> refusal = m_rules(m_caller(), access, path)) {
    throw CloudException(QStringLiteral("permission-denied"), *refusal, 403);
  }
}

// The hash in hex is 64 characters from 0-9 and a-f, whatever slashes or dots the path holds. The
// same path gives the same name, so a new upload lands on the old file.
QString EmbeddedStorage::_fileFor(const QString& path) const {
  return m_folder + QLatin1Char('/') + QString::fromLatin1(crypto::sha256(path.toUtf8()).toHex());
}

QCoro::Task<StorageMetadata> EmbeddedStorage::put(QString path, QByteArray bytes, QString contentType) {
  co_await m_faults.beforeCall(FaultInjector::Service::Storage);
  _check(StorageAccess::write, path);
  const QString file = _fileFor(path);
  // The write runs on a pool thread with its own copies of name and bytes; the database is used
  // only outside this lambda. An empty text means success.
  auto errorFuture = QtConcurrent::run([file, bytes] {
    // Uploads are the school's files: owner-only, like everything under the data root.
    return kit::privatefiles::writePrivateFile(file, bytes).value_or(QString());
  });
  const QString error = co_await errorFuture;
  if (!error.isEmpty())
    throw CloudException(QStringLiteral("internal"),
                         QStringLiteral("Cannot store '%1': %2").arg(path, error));
  StorageMetadata meta{path, contentType, bytes.size(), Timestamp::now()};
  // A new upload keeps the object's download token so that URLs given out stay valid.
  const auto token = m_db.scalar(QStringLiteral("SELECT token FROM storage_objects WHERE path = ?"), {path});
  // For a known path the update leaves out file and token: the file name depends on the path
  // alone, and the token must outlive the upload. A first upload gets 18 random bytes, which
  // base64 turns into 24 characters.
  m_db.exec(QStringLiteral(
                "INSERT INTO storage_objects(path, file, content_type, size, token, updated) VALUES(?, ?, ?, "
                "?, ?, ?) "
                "ON CONFLICT(path) DO UPDATE SET content_type = excluded.content_type, size = excluded.size, "
                "updated = excluded.updated"),
            {path, QFileInfo(file).fileName(), contentType, meta.size,
             token ? token->toString() : QString::fromLatin1(crypto::base64Url(crypto::randomBytes(18))),
             meta.updated.micros});
  co_return meta;
}

QCoro::Task<QString> EmbeddedStorage::downloadUrl(QString path) {
  co_await m_faults.beforeCall(FaultInjector::Service::Storage);
  _check(StorageAccess::read, path);
  const auto token = m_db.scalar(QStringLiteral("SELECT token FROM storage_objects WHERE path = ?"), {path});
  if (!token) throw notFound(path);
  // The encoded path and the token go in with one arg call. Encoding turns a/b into a%2Fb, and a
  // further chained arg would take that %2 for a place marker.
  co_return QStringLiteral("http://127.0.0.1:%1%2%3?alt=media&token=%4")
      .arg(port())
      .arg(kPrefix, QString::fromLatin1(QUrl::toPercentEncoding(path)), token->toString());
}

QCoro::Task<QByteArray> EmbeddedStorage::get(QString path, qint64 maxBytes) {
  co_await m_faults.beforeCall(FaultInjector::Service::Storage);
  _check(StorageAccess::read, path);
  const auto rows =
      m_db.rows(QStringLiteral("SELECT file, size FROM storage_objects WHERE path = ?"), {path});
  if (rows.empty()) throw notFound(path);
  // Compared before the file is opened, so an oversized object is not read into memory. Exactly
  // maxBytes still passes.
  if (rows.front()[1].toLongLong() > maxBytes) {
    throw CloudException(
        QStringLiteral("invalid-argument"),
        QStringLiteral("The object '%1' is larger than the %2 bytes allowed").arg(path).arg(maxBytes));
  }
  const QString file = m_folder + QLatin1Char('/') + rows.front()[0].toString();
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) throw notFound(path);
  co_return f.readAll();
}

QCoro::Task<> EmbeddedStorage::remove(QString path) {
  co_await m_faults.beforeCall(FaultInjector::Service::Storage);
  _check(StorageAccess::remove, path);
  const auto file = m_db.scalar(QStringLiteral("SELECT file FROM storage_objects WHERE path = ?"), {path});
  if (!file) throw notFound(path);
  // The row goes first: get, downloadUrl and _serve start from it, so the object is gone for them
  // even if deleting the file fails.
  m_db.exec(QStringLiteral("DELETE FROM storage_objects WHERE path = ?"), {path});
  QFile::remove(m_folder + QLatin1Char('/') + file->toString());
}

HttpResponse EmbeddedStorage::_serve(const HttpRequest& request) {
  HttpResponse notFoundAnswer{
      404, "application/json", R"({"error":{"code":404,"message":"Not Found."}})", {}, false};
  if (request.method != "GET" && request.method != "HEAD")
    return HttpResponse{405, "text/plain", "method not allowed", {}, false};
  // HTTP requests do not pass through beforeCall, so offline is tested here and looks like an
  // unknown object.
  if (!request.path.startsWith(kPrefix) || m_faults.offline()) return notFoundAnswer;
  const QString path = request.path.mid(kPrefix.size());
  const auto rows = m_db.rows(
      QStringLiteral("SELECT file, content_type, token FROM storage_objects WHERE path = ?"), {path});
  if (rows.empty()) return notFoundAnswer;
  const QByteArray token =
      request.query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded).toLatin1();
  if (!crypto::equalSecrets(token, rows.front()[2].toString().toLatin1())) {
    return HttpResponse{
        403, "application/json", R"({"error":{"code":403,"message":"Permission denied."}})", {}, false};
  }
  QFile f(m_folder + QLatin1Char('/') + rows.front()[0].toString());
  if (!f.open(QIODevice::ReadOnly)) return notFoundAnswer;
  HttpResponse r;
  r.contentType = rows.front()[1].toString().toUtf8();
  // HEAD has opened the file too, so a missing file gives 404 for both methods.
  r.body = request.method == "HEAD" ? QByteArray() : f.readAll();
  return r;
}

}  // namespace cloud
