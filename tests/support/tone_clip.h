#pragma once

// Voice clips for tests of the players: a sine tone written by ffmpeg in the format of the file's
// extension (".mp3" with LAME, ".opus" with Opus).
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace lumora::test {

// A tone of `seconds` at `hertz` as the file `path`; false when ffmpeg is missing or fails.
inline bool writeToneClip(const QString& path, double seconds, int hertz) {
  const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
  if (ffmpeg.isEmpty()) return false;
  const QString codec =
      path.endsWith(QStringLiteral(".opus")) ? QStringLiteral("libopus") : QStringLiteral("libmp3lame");
  QProcess p;
  p.start(ffmpeg,
          {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
           QStringLiteral("sine=frequency=%1:duration=%2").arg(hertz).arg(seconds), "-c:a", codec, path});
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace lumora::test
