#pragma once

#include "core/people/salary_slip.h"
#include "core/school_context/domain/school.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// Documents made from a school's own templates. No template store exists yet, so no school has a
// salary-slip template and callers use their built-in layout.
class DynamicDocumentService {
 public:
  virtual ~DynamicDocumentService() = default;

  // The path of the salary slip made from the school's default salary-slip template, saved as
  // "salary_<staff id>_<month key>.pdf" (sanitised) in the documents folder; none without a template.
  virtual QCoro::Task<std::optional<QString>> generateSalarySlipFile(School school, QString schoolId,
                                                                     SalarySlip slip);
};

extern const kit::Provider<DynamicDocumentService> dynamicDocumentServiceProvider;
