/*
 * Shares through the desktop: text goes to the clipboard, and files are shown in the file manager
 * over the session D-Bus. When that request cannot be sent, the folders holding the files are
 * opened instead.
 */
#include "plugins/share/share_plugin.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

namespace plugins {

namespace {

const QString kFileManagerService = QStringLiteral("org.freedesktop.FileManager1");

bool showInFileManager(const QList<QUrl>& files) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // Only a service that has an owner on the bus at this moment counts; otherwise the caller falls
  // back to folders.
  if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kFileManagerService)) {
    return false;
  }
  QStringList uris;
  for (const QUrl& url : files) uris.append(url.toString(QUrl::FullyEncoded));
  auto message =
      QDBusMessage::createMethodCall(kFileManagerService, QStringLiteral("/org/freedesktop/FileManager1"),
                                     kFileManagerService, QStringLiteral("ShowItems"));
  message << uris << QString();
  // True means the message was queued; no reply is awaited.
  return bus.send(message);
}

}  // namespace

bool SharePlugin::shareFiles(const QStringList& paths, const QString& text) {
  if (paths.isEmpty()) return false;
  QList<QUrl> files;
  QList<QUrl> folders;
  for (const QString& path : paths) {
    const QFileInfo info(path);
    // The whole list is checked before anything is shared, so one bad path leaves the clipboard
    // unchanged.
    if (!info.isFile()) return false;
    files.append(QUrl::fromLocalFile(info.absoluteFilePath()));
    const QUrl folder = QUrl::fromLocalFile(info.absolutePath());
    if (!folders.contains(folder)) folders.append(folder);
  }
  if (!text.isEmpty()) shareText(text);
  if (showInFileManager(files)) return true;
  bool opened = false;
  // openUrl stands first in the expression so that a folder opened earlier does not short-circuit
  // the later ones.
  for (const QUrl& folder : folders) opened = QDesktopServices::openUrl(folder) || opened;
  return opened || !text.isEmpty();
}

bool SharePlugin::shareText(const QString& text) {
  if (text.isEmpty() || !QGuiApplication::clipboard()) return false;
  QGuiApplication::clipboard()->setText(text);
  return true;
}

}  // namespace plugins

void RegisterSharePlugin(engine::PluginRegistrar& registrar) {
  registrar.addPlugin(std::make_unique<plugins::SharePlugin>());
}
