#pragma once

// Stand-ins for the platform under the content distribution services (app tests only): the drives a
// block-device listing reports, a library drive of any free space, and a copier that can damage a copy.
#include "core/content_distribution/file_copier.h"
#include "core/content_distribution/storage_manager_service.h"
#include "kit/digest.h"
#include "kit/process_runner.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <utility>

namespace lumora::test {

// Answers the block-device listing with `drives` (mount folder, label) as partitions of one pen drive,
// and every other query (volume serials) with a failure, so drives are told apart by label and size.
class DriveListing : public kit::ProcessRunner {
 public:
  QCoro::Task<kit::ProcessOutput> run(QString program, QStringList, std::chrono::milliseconds) override {
    if (program != QStringLiteral("lsblk"))
      co_return kit::ProcessOutput{1, {}, QStringLiteral("no serial here")};
    ++listings;
    QStringList children;
    for (const auto& [mount, label] : drives) {
      children << QStringLiteral(
                      R"({"name":"p","type":"part","mountpoint":"%1","label":"%2","uuid":null,"size":%3})")
                      .arg(mount, label, QString::number(1000 + children.size()));
    }
    co_return kit::ProcessOutput{
        0,
        QStringLiteral(R"({"blockdevices":[{"name":"sdb","type":"disk","rm":true,"tran":"usb","model":"Pen",)"
                       R"("size":100000,"children":[%1]}]})")
            .arg(children.join(u',')),
        {}};
  }
  QList<std::pair<QString, QString>> drives;
  int listings = 0;
};

// The library's drive with the free space given (none: the query gave no answer).
class FixedStorage : public StorageManagerService {
 public:
  FixedStorage() : StorageManagerService(m_runner) {}
  QCoro::Task<StorageStatus> statusFor(QString) override { co_return StorageStatus{freeBytes}; }
  std::optional<qint64> freeBytes;

 private:
  kit::SystemProcessRunner m_runner;
};

// The real copier, which can change one byte of every install's copy as it arrives (the digest it gives is
// that of the changed bytes) and refuse to copy a backup back.
class DamagingCopier : public FileCopier {
 public:
  QCoro::Task<> copy(QString source, QString target) override {
    copiedTo << target;
    if (failRestores && source.contains(QStringLiteral("_backups"))) {
      throw std::runtime_error("the backup could not be read");
    }
    co_await FileCopier::copy(source, target);
  }
  QCoro::Task<QString> copyHashed(QString source, QString target) override {
    copiedTo << target;
    QString digest = co_await FileCopier::copyHashed(source, target);
    if (damageInstalls) {
      QFile f(target);
      if (f.open(QIODevice::ReadWrite)) {
        f.seek(f.size() / 2);
        char c = 0;
        f.getChar(&c);
        f.seek(f.size() / 2);
        f.putChar(static_cast<char>(c ^ 0x5A));
      }
      f.close();
      digest = kit::sha256HexOfFile(target);
    }
    co_return digest;
  }
  bool damageInstalls = false;
  bool failRestores = false;
  QStringList copiedTo;  // every target, in order
};

}  // namespace lumora::test
