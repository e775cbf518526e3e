#pragma once

#include <QList>
#include <QString>

// External drives on Linux, read from `lsblk` (there is no PowerShell or CIM here): the partitions of USB
// disks that are mounted, with what the drive detection of the content distribution needs.
struct LinuxVolume {
  QString mountPoint;
  QString label;
  QString uuid;
  qint64 sizeBytes = 0;
  bool removable = false;  // the disk reports removable media (a pen drive)
  QString diskModel;
  qint64 diskSizeBytes = 0;
};

// The arguments of the listing: bytes, JSON, the columns read below.
QStringList linuxVolumeListingArguments();
// Parses the listing; anything that is not its JSON gives no volumes.
QList<LinuxVolume> parseLinuxUsbVolumes(const QString& lsblkJson);
