#pragma once

#include "core/people/student_profile.h"
#include "core/school_context/domain/school.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace engine {
class PdfPageView;
}
namespace kit {
class ProviderContainer;
struct RouterState;
}  // namespace kit

class PageMessage;
class QStackedLayout;
class QTemporaryFile;
class SegmentedChoice;

// One student's ID card: a preview of the card PDF, and the card downloaded to the documents folder,
// printed or shared. The school is read once for the preview and again for each button.
class StudentIdCardPage : public QWidget {
  Q_OBJECT
 public:
  static QWidget* fromRoute(kit::ProviderContainer& container, const kit::RouterState& state);
  StudentIdCardPage(kit::ProviderContainer& container, QString schoolId, StudentProfile student,
                    QWidget* parent = nullptr);
  ~StudentIdCardPage() override;

  const StudentProfile& student() const { return m_student; }
  bool isLoading() const;
  // The centred text in place of the preview ("School not found", an error), or empty.
  QString messageText() const;
  // The bytes the preview shows (empty until built) and the page format chosen in it.
  QByteArray previewBytes() const { return m_previewBytes; }
  QString pageFormat() const;
  // As choosing a page format in the preview: the card is made again, on A4 whatever the choice.
  void choosePageFormat(const QString& format);
  engine::PdfPageView* previewView() const { return m_view; }
  // Resolves once the preview's PDF is built (or the school was not found).
  bool isPreviewReady() const { return m_ready; }

  static QCoro::Task<> download(QPointer<StudentIdCardPage> page);
  static QCoro::Task<> print(QPointer<StudentIdCardPage> page);
  static QCoro::Task<> share(QPointer<StudentIdCardPage> page);

 private:
  void _build();
  void _showPreview(const QByteArray& bytes);
  // The school, or none (not found or the read failed).
  static QCoro::Task<std::optional<School>> _school(QPointer<StudentIdCardPage> page);
  static QCoro::Task<> _loadPreview(QPointer<StudentIdCardPage> page);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  StudentProfile m_student;
  QByteArray m_previewBytes;
  bool m_ready = false;

  QStackedLayout* m_views = nullptr;
  QWidget* m_loading = nullptr;
  QWidget* m_messageBox = nullptr;
  PageMessage* m_message = nullptr;
  QWidget* m_preview = nullptr;
  SegmentedChoice* m_formats = nullptr;
  engine::PdfPageView* m_view = nullptr;
  std::unique_ptr<QTemporaryFile> m_previewFile;
};
