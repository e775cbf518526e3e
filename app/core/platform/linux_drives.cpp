/*
 * Builds the lsblk arguments and turns the JSON answer into a flat list of mounted volumes on USB
 * disks. The parser picks the USB disks at the top level and walks each one's tree of children,
 * adding a record for every node with a mount point. Label, UUID and size come from that node,
 * while the removable flag, model and disk size come from the disk above it.
 */
#include "core/platform/linux_drives.h"

#include "kit/json.h"

#include <QVariantList>
#include <QVariantMap>

namespace {

// Accepts a size as a JSON number or as text; text that is not a number gives 0.
qint64 lsblkNumber(const QVariant& v) {
  if (v.typeId() == QMetaType::QString) return v.toString().toLongLong();
  return v.canConvert<qint64>() ? v.toLongLong() : 0;
}

// lsblk writes flags as JSON booleans, older versions as "0"/"1".
bool lsblkFlag(const QVariant& v) {
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  if (v.typeId() == QMetaType::QString) return v.toString() == u"1";
  return v.toLongLong() != 0;
}

QString lsblkText(const QVariantMap& m, const char* key) {
  const QVariant v = m.value(QString::fromLatin1(key));
  return v.typeId() == QMetaType::QString ? v.toString().trimmed() : QString();
}

void collectMounted(const QVariantMap& device, const QVariantMap& disk, QList<LinuxVolume>& out) {
  const QString mountPoint = lsblkText(device, "mountpoint");
  if (!mountPoint.isEmpty()) {
    out.append(LinuxVolume{mountPoint, lsblkText(device, "label"), lsblkText(device, "uuid"), lsblkNumber(device.value("size")),
                lsblkFlag(disk.value("rm")), lsblkText(disk, "model"), lsblkNumber(disk.value("size"))});
  }
  for (const QVariant& child : device.value("children").toList()) collectMounted(child.toMap(), disk, out);
}

}  // namespace

QStringList linuxVolumeListingArguments() {
  return {QStringLiteral("-J"), QStringLiteral("-b"), QStringLiteral("-o"),
          QStringLiteral("NAME,TYPE,RM,TRAN,MODEL,SIZE,MOUNTPOINT,LABEL,UUID")};
}

QList<LinuxVolume> parseLinuxUsbVolumes(const QString& lsblkJson) {
  QList<LinuxVolume> out;
  const std::optional<QVariant> json = kit::decodeJson(lsblkJson);
  if (!json || json->typeId() != QMetaType::QVariantMap) return out;
  for (const QVariant& item : json->toMap().value("blockdevices").toList()) {
    const QVariantMap disk = item.toMap();
    if (lsblkText(disk, "type") != u"disk" || lsblkText(disk, "tran").toLower() != u"usb") continue;
    // The disk is also passed as its own first device, so a stick mounted without any partitions
    // is found too.
    collectMounted(disk, disk, out);
  }
  return out;
}
