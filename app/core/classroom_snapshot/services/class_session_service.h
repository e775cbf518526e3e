/*
 * Binds the inherited pointer map to the box key and log tag used for classes and makes the
 * service through a provider; reading, changing and logging all stay in SessionPointerMap.
 */
#pragma once

#include "core/classroom_snapshot/services/session_pointer_map.h"
#include "kit/provider.h"

// Which session each class (ClassroomSnapshot::classKey) began last, under
// "classroom_snapshot_class_pointers".
class ClassSessionService : public SessionPointerMap {
 public:
  static constexpr const char* kPointersKey = "classroom_snapshot_class_pointers";
  ClassSessionService() : SessionPointerMap(QLatin1String(kPointersKey), QStringLiteral("ClassSessionService")) {}
};

inline const kit::Provider<ClassSessionService> classSessionServiceProvider{
    QStringLiteral("classSessionServiceProvider"), [](kit::Ref&) { return std::make_shared<ClassSessionService>(); }};
