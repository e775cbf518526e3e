/*
 * Keeps the school list's search text and pickers in one shared notifier and applies them to a
 * list. An edit makes a changed copy through copyWith; apply runs passes on each school and keeps
 * the order.
 */
#include "features/schools/domain/school_list_filter.h"

#include <memory>

const kit::Provider<kit::Notifier<SchoolListFilter>> schoolListFilterProvider{
    "schoolListFilterProvider",
    [](kit::Ref&) { return std::make_shared<kit::Notifier<SchoolListFilter>>(); }};

SchoolListFilter SchoolListFilter::copyWith(const Edit& edit) const {
  SchoolListFilter next = *this;
  if (edit.query) next.query = *edit.query;
  if (edit.state) next.state = edit.state;
  if (edit.district) next.district = edit.district;
  if (edit.status) next.status = edit.status;
  // The clear flags come last and win over a value in the same edit. State has no such flag, so an
  // edit can replace it but not empty it.
  if (edit.clearDistrict) next.district.reset();
  if (edit.clearStatus) next.status.reset();
  return next;
}

bool SchoolListFilter::passes(const School& school) const {
  if (school.status == SchoolStatus::deleted) return false;
  if (state && *state != school.state) return false;
  if (district && *district != school.district) return false;
  if (status && *status != school.status) return false;
  // A query of spaces trims to nothing and lets through every school that met the tests above.
  const QString q = query.trimmed().toLower();
  if (q.isEmpty()) return true;
  // The UDISE code is searched as stored: it is digits.
  const QString haystacks[] = {school.name.toLower(),         school.udiseCode,
                               school.schoolCode.toLower(),   school.district.toLower(),
                               school.tehsil.toLower(),       school.state.toLower(),
                               school.principalName.toLower()};
  for (const QString& h : haystacks) {
    if (h.contains(q)) return true;
  }
  return false;
}

QList<School> SchoolListFilter::apply(const QList<School>& schools) const {
  QList<School> out;
  for (const School& s : schools) {
    if (passes(s)) out << s;
  }
  return out;
}
