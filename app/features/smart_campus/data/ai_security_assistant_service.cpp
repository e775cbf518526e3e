/*
 * Turns a detected threat type into a stored security event. analyzeAndLog runs the steps in
 * sequence: description, clip record, event fields, save. The description step may wait on the
 * online model but has a fixed sentence ready for a missing key, a missing answer or an empty one,
 * so an event is not left without text.
 */
#include "features/smart_campus/data/ai_security_assistant_service.h"

#include "core/ai/online_model_request.h"
#include "features/campus_management/data/services/cctv_local_storage_service.h"
#include "features/smart_campus/data/smart_campus_firestore_service.h"
#include "kit/clock.h"

const kit::Provider<AiSecurityAssistantService> aiSecurityAssistantProvider{
    "aiSecurityAssistantProvider", [](kit::Ref& ref) {
      return std::make_shared<AiSecurityAssistantService>(ref.read(smartCampusFirestoreServiceProvider),
                                                          ref.read(onlineModelRequestsProvider),
                                                          ref.read(cctvLocalStorageServiceProvider));
    }};

// A type that matches no case falls through to medium at the end, so a new threat type needs its
// own case to be rated otherwise.
AiThreatSeverity AiSecurityAssistantService::_severityFor(AiThreatType threatType) {
  using T = AiThreatType;
  switch (threatType) {
    case T::fire:
    case T::smoke:
    case T::violence: return AiThreatSeverity::critical;
    case T::fight:
    case T::intrusion:
    case T::unauthorizedEntry: return AiThreatSeverity::high;
    case T::crowd:
    case T::restrictedArea: return AiThreatSeverity::medium;
    case T::suspiciousActivity: return AiThreatSeverity::low;
  }
  return AiThreatSeverity::medium;
}

QCoro::Task<QString> AiSecurityAssistantService::_generateDescription(AiThreatType threatType) {
  const QString camera = QString::fromUtf8(kCameraName);
  const QString english = aiThreatEnglishLabel(threatType);
  // Without a key the model is not asked and the English sentence below is the description.
  const std::optional<QString> key = co_await m_model.usableKey();
  if (!key) {
    co_return QStringLiteral("AI detected ") + english + QStringLiteral(" on camera \"") + camera +
        QStringLiteral("\". Review local NVR clip.");
  }
  OnlineModelRequests::Ask ask;
  ask.text = QStringLiteral("School CCTV security alert. Camera: ") + camera + QStringLiteral(". Threat: ") + english +
             QStringLiteral(". Context: ") + QString::fromUtf8(kPromptContext) +
             QStringLiteral(". Write one sentence alert in English with brief Hindi phrase.");
  const std::optional<QString> answer = co_await m_model.ask(*key, std::move(ask));
  // No answer gives the Hindi label, a dash and the camera; an answer with empty text gives an
  // English sentence instead.
  if (!answer) co_return aiThreatHindiLabel(threatType) + QStringLiteral(" — ") + camera;
  if (answer->isEmpty()) co_return english + QStringLiteral(" detected on ") + camera;
  co_return *answer;
}

// The clip is registered before the event is built because the event stores the clip's path.
// Whenever this completes without an exception the result holds an event.
QCoro::Task<std::optional<AiSecurityEvent>> AiSecurityAssistantService::analyzeAndLog(QString schoolId,
                                                                                     AiThreatType threatType) {
  const QString description = co_await _generateDescription(threatType);
  const QString camera = QString::fromUtf8(kCameraName);
  // Microseconds become milliseconds by whole division: 1700000000123456 gives "Main Gate
  // Camera_1700000000123". The clock is read after the description is ready, so the number
  // includes any wait for the model.
  const QString alertId = camera + u'_' + QString::number(kit::Clock::instance().nowMicros() / 1000);
  // The clip lies under its camera's folder on the recorder.
  const QString clipPath = co_await m_clips.registerLocalClipPath(alertId, camera);
  AiSecurityEvent event;
  event.schoolId = schoolId;
  event.cameraId = camera;
  event.threatType = threatType;
  event.severity = _severityFor(threatType);
  event.description = description;
  event.localClipPath = clipPath;
  event.detectedAt = kit::LocalDateTime::now();
  co_await m_store.saveAiSecurityEvent(event);
  co_return event;
}
