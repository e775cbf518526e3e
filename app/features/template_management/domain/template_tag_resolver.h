#pragma once

#include "core/people/salary_slip.h"
#include "core/people/student_profile.h"
#include "core/school_context/domain/school.h"
#include "features/template_management/domain/document_template_type.h"
#include "features/template_management/domain/merge_map.h"
#include "features/template_management/domain/school_branding_assets.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// Turns records into the merge maps templates are filled with, one builder per document family. Keeps no
// state; "today" is the process clock's day. Dates print as dd/mm/yyyy, money as "₹" with two decimals.
class TemplateTagResolver {
 public:
  // The 22 student tags.
  static MergeMap forStudent(const School& school, const StudentProfile& student,
                             const std::optional<SchoolBrandingAssets>& branding = std::nullopt);
  // The student tags, then the certificate's; "{{qr_code}}" keeps its student place and carries
  // "TC|<certificate no>|<ID code>". Without a reason the stored reason is "Parent request" in the language
  // on; an empty reason stays empty.
  static MergeMap forTransferCertificate(const School& school, const StudentProfile& student,
                                         const std::optional<SchoolBrandingAssets>& branding = std::nullopt,
                                         const std::optional<QString>& reason = std::nullopt);
  static MergeMap forSalarySlip(const SchoolBrandingAssets& branding,
                                const std::optional<QString>& designation,
                                const std::optional<QString>& employeeId, const School& school,
                                const SalarySlip& slip);

  // Builders over plain keys (without braces): each tag takes the text of the key of its name, "" when the
  // key is missing or null.
  static MergeMap forCertificate(const QVariantMap& data);
  static MergeMap forFee(const QVariantMap& data);
  static MergeMap forDonation(const QVariantMap& data);
  static MergeMap forSalarySlipMap(const QVariantMap& data);

  // Fixed sample values for the staff kinds; no staff record feeds them.
  static MergeMap forTeacher(const std::optional<SchoolBrandingAssets>& branding = std::nullopt);
  static MergeMap forAppointment(const std::optional<SchoolBrandingAssets>& branding = std::nullopt);
  static MergeMap forExperienceCertificate(
      const std::optional<SchoolBrandingAssets>& branding = std::nullopt);

  // What a field prints (or loads): "" for an empty text; a text not starting with "{{" as it stands; a
  // whole tag its value, or the tag itself when the map lacks it ("{{x}} more" is no tag and stays).
  static QString resolve(const std::optional<QString>& text, const MergeMap& map);

  // The tags the designer offers for a kind, in order.
  static QStringList tagsForType(DocumentTemplateType type);
  // Demonstration values for showing a template of the kind before real data exists.
  static MergeMap sampleMergeData(DocumentTemplateType type,
                                  const std::optional<SchoolBrandingAssets>& branding = std::nullopt);

  // The demonstration records behind tagsForType and sampleMergeData.
  static School demoSchool();
  static StudentProfile demoStudent();
  static SalarySlip demoSalarySlip();
};
