/*
 * Writes a small JSON record for a security event's clip, without touching any footage. The alert
 * id is checked first, then the camera's clips folder is asked for, and the record is written
 * there under the alert's id.
 */
#include "features/campus_management/data/services/cctv_local_storage_service.h"

#include "core/storage/local_storage_service.h"
#include "kit/date_time.h"
#include "kit/json.h"

#include <QSaveFile>

#include <stdexcept>

const kit::Provider<CctvLocalStorageService> cctvLocalStorageServiceProvider{
    "cctvLocalStorageServiceProvider",
    [](kit::Ref& ref) { return std::make_shared<CctvLocalStorageService>(ref.read(localStorageServiceProvider)); }};

namespace {

// The alert id becomes a file name inside the clips folder: it must not name another folder.
bool isClipFileStem(const QString& id) {
  if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String("..")) return false;
  return !id.contains(u'/') && !id.contains(u'\\') && !id.contains(u':');
}

}  // namespace

QCoro::Task<QString> CctvLocalStorageService::registerLocalClipPath(QString alertId, QString cameraId) {
  // Checked before the folder is requested, so a refused id leaves the storage untouched.
  if (!isClipFileStem(alertId)) throw std::invalid_argument("the alert id is not a file name: " + alertId.toStdString());
  const QString folder = co_await m_storage.cctvClipsDir(cameraId);
  // The id alone decides the name: alert "a17" gives "a17.clip.json", and registering it again for
  // the same camera replaces the record.
  const QString path = folder + u'/' + alertId + QStringLiteral(".clip.json");
  kit::OrderedJson record = kit::OrderedJson::object();
  record["alertId"] = alertId.toStdString();
  record["note"] = kNote;
  record["expectedDurationSec"] = kExpectedDurationSec;
  record["registeredAt"] = kit::LocalDateTime::now().toIso8601().toStdString();
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and puts it in place on commit, so a failure at any of
  // the three steps leaves an earlier record as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(kit::compactJson(record)) < 0 || !file.commit()) {
    throw std::runtime_error("the clip record could not be written: " + path.toStdString());
  }
  co_return path;
}
