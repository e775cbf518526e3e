#pragma once

#include "core/classroom_snapshot/services/session_pointer_map.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>

// Which session each class (ClassroomSnapshot::classKey) began last, under
// "classroom_snapshot_class_pointers".
class ClassSessionService {
 public:
  static constexpr const char* kPointersKey = "classroom_snapshot_class_pointers";

  QCoro::Task<> setCurrentSession(QString classKey, QString sessionId) {
    return m_pointers.setCurrentSession(std::move(classKey), std::move(sessionId));
  }

 private:
  SessionPointerMap m_pointers{QLatin1String(kPointersKey), QStringLiteral("ClassSessionService")};
};

inline const kit::Provider<ClassSessionService> classSessionServiceProvider{
    QStringLiteral("classSessionServiceProvider"), [](kit::Ref&) { return std::make_shared<ClassSessionService>(); }};
