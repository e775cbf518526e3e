/*
 * Speaks texts through a speech engine and keeps a JSON list of marks for each school and day in a
 * box. Each text goes through voice settings, stop and speak on the same engine. Recording reads
 * the day's whole list, appends one mark and writes it all back under the same key, which marksFor
 * reads too.
 */
#include "features/oral_exam/data/oral_exam_service.h"

#include "core/attendance/attendance_keys.h"
#include "core/platform/app_plugins.h"
#include "core/tts/tts_settings_service.h"
#include "engine/plugins/text_to_speech.h"
#include "kit/async.h"
#include "kit/box_store.h"

#include <exception>

namespace {

kit::Box& oralExamBox() {
  return kit::BoxStore::instance().box(QStringLiteral("settings"));
}

}  // namespace

OralExamService::OralExamService(const AppPlugins& plugins, TtsSettingsService& voice) : m_voice(voice) {
  // Without the speech plugin m_tts stays null: speak and stop then do nothing, and the marks
  // still work.
  if (auto* kind = plugins.find<engine::TextToSpeech>()) m_tts.reset(kind->createEngine(nullptr));
  // A spoken text counts as done once the engine has it: the next one cuts it off.
  if (m_tts) m_tts->awaitSpeakCompletion(false);
}

OralExamService::~OralExamService() {
  // Runs while m_tts still exists; afterwards m_tasks is destroyed before m_tts, because it is
  // declared later.
  stop();
}

QCoro::Task<> OralExamService::speak(QString text, bool hindi) {
  if (text.trimmed().isEmpty() || !m_tts) co_return;
  try {
    // Before every text, so that the language switch and the voice settings count at once.
    m_voice.apply(m_tts.get(), hindi ? QStringLiteral("hi-IN") : QStringLiteral("en-IN"));
    m_tts->stop();
    kit::Future<std::optional<QString>> taken;
    m_tts->speak(text, [taken](std::optional<QString> error) mutable { taken.complete(std::move(error)); });
    // Resumes when the engine calls back; an error it brings is not looked at, so it ends like a
    // success.
    co_await taken;
  } catch (const std::exception&) {
    // Silent: the texts stay on screen.
  }
}

void OralExamService::startSpeak(QString text, bool hindi) {
  m_tasks.spawn(speak(std::move(text), hindi), QStringLiteral("OralExamService"));
}

void OralExamService::stop() {
  if (m_tts) m_tts->stop();
}

QString OralExamService::keyFor(const QString& schoolId, const kit::LocalDateTime& at) {
  return QString::fromLatin1(kKeyPrefix) + schoolId + QLatin1Char('_') + AttendanceKeys::dayText(at);
}

std::optional<QList<OralMark>> OralExamService::_read(const QString& key) const {
  try {
    const QVariant stored = oralExamBox().get(key);
    // Nothing stored is a valid empty list, while a value of the wrong kind gives nullopt.
    // recordMark relies on the difference: it starts a new list in the first case and writes
    // nothing in the second.
    if (!stored.isValid() || stored.typeId() == QMetaType::Nullptr) return QList<OralMark>{};
    if (stored.typeId() != QMetaType::QString) return std::nullopt;
    const std::optional<QVariant> json = kit::decodeJson(stored.toString());
    if (!json || json->typeId() != QMetaType::QVariantList) return std::nullopt;
    const kit::LocalDateTime now = kit::LocalDateTime::now();
    QList<OralMark> marks;
    for (const QVariant& entry : json->toList()) marks.append(OralMark::fromJson(entry, now));
    return marks;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

QList<OralMark> OralExamService::marksFor(const QString& schoolId) const {
  return _read(keyFor(schoolId, kit::LocalDateTime::now())).value_or(QList<OralMark>{});
}

QCoro::Task<> OralExamService::recordMark(QString schoolId, OralMark mark) {
  const QString key = keyFor(schoolId, kit::LocalDateTime::now());
  // No co_await stands between this read and the write below, so other coroutines on this thread
  // cannot change the list in between.
  std::optional<QList<OralMark>> marks = _read(key);
  if (!marks) co_return;
  marks->append(mark);
  QVariantList list;
  for (const OralMark& m : *marks) list.append(QVariant::fromValue(m.toJson()));
  try {
    oralExamBox().put(key, kit::encodeJson(list));
  } catch (const std::exception&) {
    // Nothing stored; the screen goes on.
  }
  co_return;
}

const kit::Provider<OralExamService> oralExamServiceProvider{
    QStringLiteral("oralExamServiceProvider"), [](kit::Ref& ref) {
      return std::make_shared<OralExamService>(ref.read(appPluginsProvider),
                                               ref.read(ttsSettingsServiceProvider));
    }};
