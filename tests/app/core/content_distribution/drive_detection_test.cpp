/*
 * Checks how plugged-in drives are found, recognised again and measured, without running any real
 * system command. ScriptedRunner stands in for the process runner: a test queues replies, awaits a
 * service call, then looks at both the parsed result and the recorded command line. The parsing
 * functions are also fed recorded PowerShell and lsblk text directly. Device recognition goes
 * through a registry kept as JSON in the settings box, with the volume serial supplied by the
 * fixture. Replies are used up in order, so a test has to queue them in the order the service
 * asks.
 */
#include "core/content_distribution/device_manager_service.h"
#include "core/content_distribution/storage_manager_service.h"
#include "core/content_distribution/usb_detector_service.h"
#include "core/logging/app_logger.h"
#include "core/platform/linux_drives.h"
#include "kit/clock.h"
#include "kit/json.h"

#include "support/app_fixture.h"
#include "support/log_capture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QDir>

#include <deque>

namespace {

using lumora::test::await;
using lumora::test::LogCapture;

// Answers each run with the next scripted reply and records what was asked.
class ScriptedRunner : public kit::ProcessRunner {
 public:
  // The limit is kept as a plain millisecond count so that a test can compare it with an integer.
  struct Call {
    QString program;
    QStringList arguments;
    qint64 limitMs;
  };
  // A default reply is a successful run that printed nothing. When timesOut is set, the other
  // fields are ignored because run throws before it reads them.
  struct Reply {
    int exitCode = 0;
    QString out;
    QString err;
    bool timesOut = false;
  };

  // The call is recorded before a reply is looked for, so runs that end in an exception are
  // counted too. An empty queue throws the same exception type as a time-out, which lets a test
  // provoke a failure by scripting nothing.
  QCoro::Task<kit::ProcessOutput> run(QString program, QStringList arguments, std::chrono::milliseconds limit) override {
    calls.push_back({program, arguments, limit.count()});
    if (replies.empty()) throw kit::ProcessError("no reply scripted");
    const Reply r = replies.front();
    replies.pop_front();
    if (r.timesOut) throw kit::ProcessError(program + " passed its time limit");
    co_return kit::ProcessOutput{r.exitCode, r.out, r.err};
  }

  std::deque<Reply> replies;
  // Grows over the whole life of the runner; a test that counts calls per case has to clear it
  // between cases.
  std::vector<Call> calls;
};

// Only E: and G: should survive pairing with kPhysical. C: is a fixed volume whose 256 GB fits no
// USB disk, F: has no size, H: fills 400 of 500 GB, which is 80 percent and too little, Z: is a
// network drive, one row has no DeviceID, and the 7 is not an object at all.
const QString kLogical = R"([
  {"DeviceID":"C:","DriveType":3,"VolumeName":"Windows","Size":256000000000,"FreeSpace":1},
  {"DeviceID":"E:","DriveType":2,"VolumeName":"CONTENT","Size":32000000000,"FreeSpace":2},
  {"DeviceID":"F:","DriveType":2,"VolumeName":"NOSIZE"},
  {"DeviceID":"G:","DriveType":3,"VolumeName":"","Size":1000000000000},
  {"DeviceID":"H:","DriveType":3,"VolumeName":"PART","Size":400000000000},
  {"DeviceID":"Z:","DriveType":4,"VolumeName":"NET","Size":5},
  {"DeviceID":"","DriveType":2,"Size":5},
  7
])";
// The third disk spells its interface "usb" and its model "ssd" in lower case, so both comparisons
// have to ignore case. Its size is slightly above that of G:, a fill of about 99.98 percent.
const QString kPhysical = R"([
  {"InterfaceType":"IDE","MediaType":"Fixed hard disk media","Model":"Internal SSD","Size":256000000000},
  {"InterfaceType":"USB","MediaType":"Removable Media","Model":"Pen","Size":32000000000},
  {"InterfaceType":"usb","MediaType":"External hard disk media","Model":"Portable ssd T7","Size":1000204886016},
  {"InterfaceType":"USB","MediaType":"External hard disk media","Model":"Disk","Size":500000000000}
])";

TEST(UsbDetector, DecodesWhatPowerShellPrints) {
  EXPECT_TRUE(UsbDetectorService::decodeJsonObjects("").isEmpty());
  EXPECT_TRUE(UsbDetectorService::decodeJsonObjects(" null \n").isEmpty());
  EXPECT_TRUE(UsbDetectorService::decodeJsonObjects("42").isEmpty());
  // ConvertTo-Json prints a single result as a bare object rather than an array of one, so a lone
  // object has to become a list of one.
  const auto lone = UsbDetectorService::decodeJsonObjects(R"({"DeviceID":"E:"})");
  ASSERT_EQ(lone.size(), 1);
  EXPECT_EQ(lone[0].value("DeviceID"), "E:");
  // Elements that are not objects are dropped one by one; they do not spoil the objects around
  // them.
  EXPECT_EQ(UsbDetectorService::decodeJsonObjects(R"([{"a":1},2,"x",{"b":2}])").size(), 2);
  LogCapture log(AppLogger::instance());
  EXPECT_TRUE(UsbDetectorService::decodeJsonObjects("garbage {").isEmpty());
  EXPECT_TRUE(log.has(kit::LogLevel::Warning, "[UsbDetectorService] Unparseable PowerShell JSON: "));
}

TEST(UsbDetector, ListsPenDrivesAndUsbDisksThatTheirVolumeFills) {
  const QList<DetectedDrive> drives = UsbDetectorService::parseWindowsDrives(kLogical, kPhysical);
  ASSERT_EQ(drives.size(), 2);
  // The device id "E:" comes back as the root path "E:\", with the separator added. The size is
  // that of the volume, not of the physical disk.
  EXPECT_EQ(drives[0], (DetectedDrive{"E:\\", "CONTENT", DriveKind::usb, 32000000000}));
  EXPECT_EQ(drives[1], (DetectedDrive{"G:\\", "", DriveKind::externalSsd, 1000000000000}));
  // A lone logical disk and no physical USB disk at all: pen drives stay, fixed volumes go.
  const auto lone = UsbDetectorService::parseWindowsDrives(
      R"({"DeviceID":"E:\\","DriveType":2,"VolumeName":"PEN","Size":8})", "");
  ASSERT_EQ(lone.size(), 1);
  // Here the id already ends in a backslash, and no second one may be added.
  EXPECT_EQ(lone[0].rootPath, "E:\\");
  EXPECT_TRUE(UsbDetectorService::parseWindowsDrives(R"({"DeviceID":"G:","DriveType":3,"Size":100})", "null").isEmpty());
}

TEST(UsbDetector, AVolumeMatchesAUsbDiskItFillsFrom85To102Percent) {
  // The first two disks have a size of zero and no size at all. Neither can give a percentage, so
  // they have to be passed over on the way to the third.
  const QList<QVariantMap> disks{{{"Size", 0}}, {{"Model", "a"}}, {{"Size", 1000}, {"Model", "HDD"}}};
  EXPECT_EQ(UsbDetectorService::_matchUsbDisk(800, disks), std::nullopt);
  EXPECT_EQ(UsbDetectorService::_matchUsbDisk(849, disks), std::nullopt);
  // Both ends of the range count as a match: 850 of 1000 is exactly 85 percent and 1020 of 1000 is
  // exactly 102 percent, while 849 and 1021 fall just outside.
  EXPECT_EQ(UsbDetectorService::_matchUsbDisk(850, disks)->value("Model"), "HDD");
  EXPECT_EQ(UsbDetectorService::_matchUsbDisk(1020, disks)->value("Model"), "HDD");
  EXPECT_EQ(UsbDetectorService::_matchUsbDisk(1021, disks), std::nullopt);
  // Builds a fixed volume that fills 999 of 1000 bytes of a USB disk, so it is accepted whatever
  // the model and the model text alone decides the kind. With no match, value(0) would give a
  // default drive instead of reading past the end of the list.
  const auto kindOf = [](const QString& model) {
    return UsbDetectorService::parseWindowsDrives(
               R"({"DeviceID":"G:","DriveType":3,"Size":999})",
               QStringLiteral(R"({"InterfaceType":"USB","MediaType":"x","Model":"%1","Size":1000})").arg(model))
        .value(0)
        .kind;
  };
  EXPECT_EQ(kindOf("Portable ssd"), DriveKind::externalSsd);
  EXPECT_EQ(kindOf("My Passport"), DriveKind::externalHdd);
}

TEST(UsbDetector, AsksPowerShellExactlyAndGivesNothingOnFailure) {
  ScriptedRunner runner;
  UsbDetectorService detector(runner);
  // The logical disks are asked for first and the physical disks second. Swapping these replies
  // would hand each parser step the other table.
  runner.replies = {{0, kLogical, ""}, {0, kPhysical, ""}};
  EXPECT_EQ(await(detector._detectWindows()).size(), 2);
  ASSERT_EQ(runner.calls.size(), 2u);
  EXPECT_EQ(runner.calls[0].program, "powershell");
  EXPECT_EQ(runner.calls[0].arguments,
            (QStringList{"-NoProfile", "-NonInteractive", "-Command",
                         "Get-CimInstance Win32_LogicalDisk | Select-Object DeviceID,DriveType,VolumeName,Size,FreeSpace | "
                         "ConvertTo-Json"}));
  EXPECT_EQ(runner.calls[0].limitMs, 20000);
  EXPECT_EQ(runner.calls[1].arguments.last(),
            "Get-CimInstance Win32_DiskDrive | Select-Object InterfaceType,MediaType,Model,Size | ConvertTo-Json");
  EXPECT_EQ(runner.calls[1].limitMs, 20000);

  // One failing detection: what the runner replies, the log line expected, and how many commands
  // were run before detection ended.
  struct Case {
    std::deque<ScriptedRunner::Reply> replies;
    kit::LogLevel level;
    QString line;
    size_t calls;
  };
  // A non-zero exit or a time-out on the first query ends detection, so the second is not asked
  // and one call is recorded. Output that cannot be parsed came from a run that succeeded; it
  // counts as an empty list and the second query still runs, giving two calls.
  const Case cases[] = {
      {{{1, "", "Access denied"}}, kit::LogLevel::Warning, "[UsbDetectorService] PowerShell exit 1: Access denied", 1},
      {{{0, "", "", true}}, kit::LogLevel::Error, "[UsbDetectorService] PowerShell invocation failed", 1},
      {{{0, "<html>", ""}, {0, "", ""}}, kit::LogLevel::Warning, "[UsbDetectorService] Unparseable PowerShell JSON", 2},
  };
  for (const Case& c : cases) {
    runner.calls.clear();
    runner.replies = c.replies;
    LogCapture log(AppLogger::instance());
    EXPECT_TRUE(await(detector._detectWindows()).isEmpty()) << c.line.toStdString();
    EXPECT_TRUE(log.has(c.level, c.line)) << c.line.toStdString();
    EXPECT_EQ(runner.calls.size(), c.calls);
  }
}

TEST(LinuxDrives, RemovableAndFillingUsbPartitionsWithTheirMountPoints) {
  // The internal disk is on nvme and must not appear. The pen drive is accepted as removable, the
  // portable disk because sdc1 fills 999 of 1000 GB, and sdc2 is left out, having no mount point
  // and filling next to nothing. The rm flag comes both as a boolean and as the string "0", and
  // both forms have to be understood.
  const QString lsblk = R"({"blockdevices":[
    {"name":"nvme0n1","type":"disk","rm":false,"tran":"nvme","model":"Internal","size":512000000000,
     "children":[{"name":"p1","type":"part","mountpoint":"/","size":500000000000,"label":null,"uuid":"root"}]},
    {"name":"sdb","type":"disk","rm":true,"tran":"usb","model":"Pen","size":32000000000,
     "children":[{"name":"sdb1","type":"part","mountpoint":"/media/t/CONTENT","label":"CONTENT","uuid":"AB12-CD34","size":31900000000}]},
    {"name":"sdc","type":"disk","rm":"0","tran":"usb","model":"Portable SSD","size":1000000000000,
     "children":[{"name":"sdc1","type":"part","mountpoint":"/media/t/BIG","label":"BIG","uuid":"u2","size":999000000000},
                 {"name":"sdc2","type":"part","mountpoint":null,"label":"X","uuid":"u3","size":1000}]}
  ]})";
  const QList<LinuxVolume> volumes = parseLinuxUsbVolumes(lsblk);
  ASSERT_EQ(volumes.size(), 2);
  EXPECT_EQ(volumes[0].mountPoint, "/media/t/CONTENT");
  EXPECT_TRUE(volumes[0].removable);
  EXPECT_EQ(volumes[0].uuid, "AB12-CD34");
  // The string "0" has to read as false; taking any non-empty string as true would turn this disk
  // into a pen drive.
  EXPECT_FALSE(volumes[1].removable);
  EXPECT_EQ(volumes[1].diskModel, "Portable SSD");
  EXPECT_EQ(volumes[1].diskSizeBytes, 1000000000000);
  EXPECT_TRUE(parseLinuxUsbVolumes("not json").isEmpty());

  ScriptedRunner runner;
  runner.replies = {{0, lsblk, ""}};
  UsbDetectorService detector(runner);
  const QList<DetectedDrive> drives = await(detector._detectLinux());
  ASSERT_EQ(drives.size(), 2);
  // The mount point gains a closing slash, and the size is the partition's 31.9 GB rather than the
  // 32 GB of the whole disk.
  EXPECT_EQ(drives[0], (DetectedDrive{"/media/t/CONTENT/", "CONTENT", DriveKind::usb, 31900000000}));
  EXPECT_EQ(drives[1].kind, DriveKind::externalSsd);
  EXPECT_EQ(runner.calls[0].program, "lsblk");
}

// The serial is taken by value, so the coroutine frame owns its copy and does not depend on the
// caller's string.
QCoro::Task<QString> readySerial(QString serial) {
  co_return serial;
}

class DeviceRegistry : public lumora::test::BoxesFixture {
 protected:
  // Reads the registry straight from the settings box, past the service. The decoded value is
  // dereferenced unchecked, so a test has to have stored valid JSON before calling this.
  QVariantMap registry() { return kit::decodeJson(settings().get("content_dist_known_devices").toString())->toMap(); }
  // Read through the captured this each time the service asks, so a test can change the serial
  // between calls without building a new service.
  QString serial = "";
  int serialQueries = 0;
  // Not a coroutine itself: a coroutine lambda reads its captures from a frame GCC 12 does not keep.
  DeviceManagerService devices{[this](QString) {
    ++serialQueries;
    return readySerial(serial);
  }};
};

TEST_F(DeviceRegistry, ADriveIsKnownByLabelAndSizeOrBySerialWhateverItsLetter) {
  kit::ScopedFakeClock clock;
  const DetectedDrive e{"E:\\", "CONTENT", DriveKind::usb, 32000000000};
  EXPECT_FALSE(await(devices.isKnownDevice(e)));
  EXPECT_EQ(serialQueries, 0);  // an empty registry knows nothing
  // Lower case with stray white space on purpose: the stored key has to be trimmed and in upper
  // case, or the same volume could be filed under several keys.
  serial = " 1a2b3c4d \n";
  await(devices.rememberDevice(e));
  QVariantMap known = registry();
  // One drive is filed under two keys, one from the serial and one from label and size, so that
  // either is enough to find it later. The list is in sorted order because the map keeps its keys
  // sorted.
  EXPECT_EQ(known.keys(), (QStringList{"vsn:1A2B3C4D", "weak:CONTENT|32000000000"}));
  const QVariantMap entry = known.value("weak:CONTENT|32000000000").toMap();
  EXPECT_EQ(entry.value("kind"), "usb");
  EXPECT_EQ(entry.value("lastRootPath"), "E:\\");
  EXPECT_EQ(entry.value("totalBytes").toLongLong(), 32000000000);
  // The time is stored as local time, without the UTC mark.
  EXPECT_FALSE(entry.value("lastSeenIso").toString().endsWith('Z'));

  const DetectedDrive f{"F:\\", "CONTENT", DriveKind::usb, 32000000000};
  EXPECT_TRUE(await(devices.isKnownDevice(f)));
  await(devices.rememberDevice(f));
  // Remembering a known drive again overwrites its entry, so the last root path follows the drive
  // to its new letter.
  EXPECT_EQ(registry().value("weak:CONTENT|32000000000").toMap().value("lastRootPath"), "F:\\");
  // Relabelled: the serial still knows it.
  EXPECT_TRUE(await(devices.isKnownDevice({"G:\\", "RENAMED", DriveKind::usb, 32000000000})));
  // Without a serial only label and size are left to go by, and here both differ from what is
  // stored.
  serial = "";
  EXPECT_FALSE(await(devices.isKnownDevice({"G:\\", "OTHER", DriveKind::usb, 1})));
  EXPECT_EQ(DeviceManagerService::weakFingerprint({"E:\\", "", DriveKind::usb, 77}), "weak:|77");
}

TEST_F(DeviceRegistry, AnUnreadableRegistryStartsEmpty) {
  // Valid JSON but an array, so it is the shape of the registry that is refused here and not its
  // syntax.
  settings().put("content_dist_known_devices", "[1]");
  LogCapture log(AppLogger::instance());
  EXPECT_FALSE(await(devices.isKnownDevice({"E:\\", "A", DriveKind::usb, 1})));
  EXPECT_TRUE(log.has(kit::LogLevel::Error, "[DeviceManagerService] Known-device registry unreadable — starting empty"));
  await(devices.rememberDevice({"E:\\", "A", DriveKind::usb, 1}));
  // Remembering a drive replaces the unreadable value with a usable registry. There is one key
  // because the fixture's serial is empty, and an empty serial must not be filed.
  EXPECT_EQ(registry().keys(), QStringList{"weak:A|1"});
}

TEST(VolumeQueries, SerialAndFreeSpaceFromRecordedOutputs) {
  // The letter is trimmed and put in upper case. POSIX paths and network shares have no drive
  // letter and give nothing.
  EXPECT_EQ(StorageManagerService::_driveLetterOf(" e:\\packages"), "E:");
  EXPECT_EQ(StorageManagerService::_driveLetterOf("/media/t"), std::nullopt);
  EXPECT_EQ(StorageManagerService::_driveLetterOf("\\\\server\\share"), std::nullopt);
  EXPECT_EQ(DeviceManagerService::serialQueryCommand("E:"),
            "Get-CimInstance Win32_LogicalDisk -Filter \"DeviceID='E:'\" | Select-Object -ExpandProperty VolumeSerialNumber");
  EXPECT_EQ(StorageManagerService::sizeQueryCommand("E:"),
            "Get-CimInstance Win32_LogicalDisk -Filter \"DeviceID='E:'\" | Select-Object Size,FreeSpace | ConvertTo-Json");

  ScriptedRunner runner;
  StorageManagerService storage(runner);
  struct Case {
    QString path;
    ScriptedRunner::Reply reply;
    std::optional<qint64> free;
  };
  // The first reply has line breaks and a space before the colon, as pretty-printed JSON may. A
  // failed run, blank output, a null, a number too large for qint64 and a time-out all have to end
  // as unknown, not as zero, since zero would mean a full drive.
  const Case cases[] = {
      {"E:\\lib", {0, "{\n  \"Size\": 100,\n  \"FreeSpace\" :  4096\n}", ""}, 4096},
      {"E:\\lib", {1, "", "failed"}, std::nullopt},
      {"E:\\lib", {0, "  \n", ""}, std::nullopt},
      {"E:\\lib", {0, "{\"FreeSpace\":null}", ""}, std::nullopt},
      {"E:\\lib", {0, "{\"FreeSpace\":99999999999999999999999}", ""}, std::nullopt},
      {"E:\\lib", {0, "", "", true}, std::nullopt},
  };
  for (const Case& c : cases) {
    runner.replies = {c.reply};
    runner.calls.clear();
    EXPECT_EQ(await(storage._statusWindows(c.path)).freeBytes, c.free) << c.reply.out.toStdString();
    ASSERT_EQ(runner.calls.size(), 1u);
    // The query names the drive alone; the folder below it does not reach the command.
    EXPECT_EQ(runner.calls[0].arguments.last(), StorageManagerService::sizeQueryCommand("E:"));
    EXPECT_EQ(runner.calls[0].limitMs, 15000);
  }
  runner.calls.clear();
  // Without a drive letter there is nothing to ask, so no process is started and the free space
  // stays unknown.
  EXPECT_EQ(await(storage._statusWindows("/media/t")).freeBytes, std::nullopt);
  EXPECT_TRUE(runner.calls.empty());
}

}  // namespace

namespace {

TEST(VolumeQueries, TheSerialQueryAndItsFailures) {
  ScriptedRunner runner;
  // The first reply carries the spaces and line ending of console output. The second fails but
  // still prints something, and that text must not be taken for a serial.
  runner.replies = {{0, "  1A2B3C4D\r\n", ""}, {1, "x", "no"}};
  EXPECT_EQ(await(DeviceManagerService::_queryVolumeSerialWindows(runner, " e:\\")), "1A2B3C4D");
  ASSERT_EQ(runner.calls.size(), 1u);
  EXPECT_EQ(runner.calls[0].arguments,
            (QStringList{"-NoProfile", "-NonInteractive", "-Command", DeviceManagerService::serialQueryCommand("E:")}));
  EXPECT_EQ(runner.calls[0].limitMs, 15000);
  EXPECT_EQ(await(DeviceManagerService::_queryVolumeSerialWindows(runner, "E:\\")), "");
  LogCapture log(AppLogger::instance());
  EXPECT_EQ(await(DeviceManagerService::_queryVolumeSerialWindows(runner, "E:\\")), "");  // nothing scripted: it throws
  EXPECT_TRUE(log.has(kit::LogLevel::Error, "[DeviceManagerService] Volume serial query failed for E:"));
  runner.calls.clear();
  EXPECT_EQ(await(DeviceManagerService::_queryVolumeSerialWindows(runner, "/media/t")), "");
  EXPECT_TRUE(runner.calls.empty());

  runner.replies = {{0, "AB12-CD34\n", ""}};
  // The closing slash that detection adds to mount points is removed before the lookup, because
  // the command is expected to name the mount point without it.
  EXPECT_EQ(await(DeviceManagerService::_queryVolumeSerialLinux(runner, "/media/t/CONTENT/")), "AB12-CD34");
  EXPECT_EQ(runner.calls.back().arguments, (QStringList{"-n", "-o", "UUID", "--mountpoint", "/media/t/CONTENT"}));
}

}  // namespace
