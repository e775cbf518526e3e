/*
 * Binds the inherited pointer map to the box key and log tag used for teachers and makes the
 * service through a provider; reading, changing and logging all stay in SessionPointerMap.
 */
#pragma once

#include "core/classroom_snapshot/services/session_pointer_map.h"
#include "kit/provider.h"

// Which session each teacher (by user id) began last, under "classroom_snapshot_teacher_pointers".
class TeacherSessionService : public SessionPointerMap {
 public:
  static constexpr const char* kPointersKey = "classroom_snapshot_teacher_pointers";
  TeacherSessionService()
      : SessionPointerMap(QLatin1String(kPointersKey), QStringLiteral("TeacherSessionService")) {}
};

inline const kit::Provider<TeacherSessionService> teacherSessionServiceProvider{
    QStringLiteral("teacherSessionServiceProvider"),
    [](kit::Ref&) { return std::make_shared<TeacherSessionService>(); }};
