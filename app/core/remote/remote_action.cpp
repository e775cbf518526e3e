/*
 * Translates a key press into a remote action in two steps: w3cKeyValue turns the Qt key code into
 * a W3C key name, and remoteActionForKey looks that name up in a fixed table. Several names may
 * lead to the same action. A key that either step does not know ends as no action, which leaves it
 * to the caller.
 */
#include "core/remote/remote_action.h"

#include <QHash>

std::optional<RemoteAction> remoteActionForKey(const QString& keyValue) {
  static const QHash<QString, RemoteAction> map{
      {QStringLiteral("MediaPlayPause"), RemoteAction::playPause},
      {QStringLiteral("MediaPlay"), RemoteAction::playPause},
      {QStringLiteral("MediaPause"), RemoteAction::playPause},
      {QStringLiteral("MediaTrackNext"), RemoteAction::next},
      {QStringLiteral("MediaTrackPrevious"), RemoteAction::previous},
      {QStringLiteral("MediaFastForward"), RemoteAction::nextChapter},
      {QStringLiteral("MediaRewind"), RemoteAction::previousChapter},
      {QStringLiteral("MediaStop"), RemoteAction::exitFullscreen},
      {QStringLiteral("PageDown"), RemoteAction::next},
      {QStringLiteral("PageUp"), RemoteAction::previous},
      {QStringLiteral("Home"), RemoteAction::home},
      {QStringLiteral("BrowserHome"), RemoteAction::home},
      {QStringLiteral("GoBack"), RemoteAction::back},
      {QStringLiteral("BrowserBack"), RemoteAction::back},
  };
  // The lookup is exact and respects case: "PageDown" gives next, "pagedown" gives nothing.
  auto it = map.constFind(keyValue);
  if (it == map.constEnd()) return std::nullopt;
  return *it;
}

// The names returned here must match the table's keys letter for letter, or the key silently does
// nothing. Qt::Key_AudioForward, for example, becomes "MediaFastForward" and so nextChapter, while
// Qt::Key_MediaNext becomes "MediaTrackNext" and so next.
QString w3cKeyValue(int qtKey) {
  switch (qtKey) {
    case Qt::Key_MediaTogglePlayPause: return QStringLiteral("MediaPlayPause");
    case Qt::Key_MediaPlay: return QStringLiteral("MediaPlay");
    case Qt::Key_MediaPause: return QStringLiteral("MediaPause");
    case Qt::Key_MediaNext: return QStringLiteral("MediaTrackNext");
    case Qt::Key_MediaPrevious: return QStringLiteral("MediaTrackPrevious");
    case Qt::Key_AudioForward: return QStringLiteral("MediaFastForward");
    case Qt::Key_AudioRewind: return QStringLiteral("MediaRewind");
    case Qt::Key_MediaStop: return QStringLiteral("MediaStop");
    case Qt::Key_PageDown: return QStringLiteral("PageDown");
    case Qt::Key_PageUp: return QStringLiteral("PageUp");
    case Qt::Key_Home: return QStringLiteral("Home");
    case Qt::Key_HomePage: return QStringLiteral("BrowserHome");
    case Qt::Key_Back: return QStringLiteral("BrowserBack");
    default: return {};
  }
}
