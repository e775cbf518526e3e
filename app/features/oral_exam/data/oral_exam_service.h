#pragma once

#include "features/oral_exam/domain/oral_mark.h"
#include "kit/provider.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class AppPlugins;
class TtsSettingsService;
namespace engine {
class TextToSpeechEngine;
}

// The oral examiner's voice and memory: speaks in Hindi ("hi-IN") or Indian English ("en-IN") with the
// saved teaching voice, and keeps each day's marks of a school in the "settings" box. Every failure of
// the engine or the box is swallowed: nothing is spoken, read or stored then.
class OralExamService {
 public:
  static constexpr const char* kKeyPrefix = "oral_marks_";

  OralExamService(const AppPlugins& plugins, TtsSettingsService& voice);
  ~OralExamService();
  OralExamService(const OralExamService&) = delete;
  OralExamService& operator=(const OralExamService&) = delete;

  // Cuts off what is being said and says `text` (nothing for a blank text, which does not even stop
  // the speech); completes once the engine has taken it.
  QCoro::Task<> speak(QString text, bool hindi);
  // speak, started here and not awaited (the screen goes on while the engine takes the text).
  void startSpeak(QString text, bool hindi);
  void stop();

  // Today's marks of the school in the order recorded; empty when none or unreadable.
  QList<OralMark> marksFor(const QString& schoolId) const;
  // Appends `mark` to today's list and stores the whole list. A stored list that cannot be read is left
  // as it is (rewriting it would drop the marks it holds).
  QCoro::Task<> recordMark(QString schoolId, OralMark mark);

  // "oral_marks_" + school + "_" + the day of `at` (2025-03-05).
  static QString keyFor(const QString& schoolId, const kit::LocalDateTime& at);

 private:
  std::optional<QList<OralMark>> _read(const QString& key) const;

  TtsSettingsService& m_voice;
  std::unique_ptr<engine::TextToSpeechEngine> m_tts;
  // The texts started by startSpeak; declared last.
  kit::TaskScope m_tasks;
};

extern const kit::Provider<OralExamService> oralExamServiceProvider;
