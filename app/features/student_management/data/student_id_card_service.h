#pragma once

#include "core/people/student_profile.h"
#include "core/school_context/data/school_logo_service.h"
#include "core/school_context/domain/school.h"
#include "kit/provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QString>

#include <optional>

// The pictures a card shows; a missing one is drawn as an initial letter.
struct StudentIdCardImages {
  std::optional<QImage> logo;
  std::optional<QImage> photo;
};

// One student's ID card, front and back side by side on one A4 page, as PDF bytes.
class StudentIdCardService {
 public:
  // Card sides of 54 by 86 mm.
  static constexpr double kCardWidth = 153.07;
  static constexpr double kCardHeight = 243.78;

  StudentIdCardService(const SchoolLogoService& fetcher, ImageFetchOptions fetchOptions)
      : m_fetcher(fetcher), m_fetchOptions(std::move(fetchOptions)) {}

  // Loads the PDF fonts, fetches the logo and photo (a failure leaves the initial letter) and draws the
  // card on a worker. Throws when the fonts cannot be loaded or the PDF cannot be written.
  QCoro::Task<QByteArray> buildIdCardPdf(School school, StudentProfile student) const;

  // The drawing itself; the PDF fonts must be loaded. Runs on any one thread.
  static QByteArray drawIdCard(const School& school, const StudentProfile& student,
                               const StudentIdCardImages& images);

  // "ID_<code>.pdf", the preview's and the share sheet's name.
  static QString fileName(const StudentProfile& student);
  // "ID_<code>", the print job's name.
  static QString jobName(const StudentProfile& student);

 private:
  const SchoolLogoService& m_fetcher;
  ImageFetchOptions m_fetchOptions;
};

extern const kit::Provider<StudentIdCardService> studentIdCardServiceProvider;
