#pragma once

#include "core/school_context/domain/school.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <QList>
#include <QString>

#include <optional>

// What narrows the school list: a search text and the state, district and status pickers.
struct SchoolListFilter {
  QString query;
  std::optional<QString> state;
  std::optional<QString> district;
  std::optional<SchoolStatus> status;

  bool operator==(const SchoolListFilter&) const = default;

  // A given value replaces its field; the clear flags empty district and status.
  struct Edit {
    std::optional<QString> query;
    std::optional<QString> state;
    std::optional<QString> district;
    std::optional<SchoolStatus> status;
    bool clearDistrict = false;
    bool clearStatus = false;
  };
  SchoolListFilter copyWith(const Edit& edit) const;

  // The schools that pass, in the given order: not deleted, of the chosen state, district and status
  // (compared exactly), and holding the trimmed query, without regard to case, in the name, UDISE code,
  // school code, district, tehsil, state or principal's name.
  QList<School> apply(const QList<School>& schools) const;
  bool passes(const School& school) const;
};

// The school list's filter for the application's lifetime: leaving the page and coming back keeps it.
extern const kit::Provider<kit::Notifier<SchoolListFilter>> schoolListFilterProvider;
