#pragma once

#include "core/l10n/bi_text.h"
#include "core/school_context/domain/school.h"
#include "core/school_context/domain/school_onboarding_result.h"
#include "core/school_context/domain/udise_directory_entry.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
}

class AppText;
class ActionButton;
class CommonPrimaryButton;
class CommonSecondaryButton;
class AppTextButton;
class FormField;
class QStackedLayout;
class QVBoxLayout;
class SelectBox;
class StepDropdown;
class StepMarker;
class TextArea;
class TextField;
class UdiseSearchField;

// Where a super administrator registers a new school and, with the same save, its principal's login:
// four steps (state, district, tehsil, the school's details) in one form. The school code and the
// principal's temporary password come from the onboarding service and are shown once, in the dialog that
// ends the wizard. Any other role sees only a refusal, also past the route guard.
class AddSchoolPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kStepCount = 4;
  static constexpr qint64 kMaxImageBytes = 2 * 1024 * 1024;
  static constexpr int kNavigateDelayMs = 150;

  enum class Field {
    schoolName,
    udiseCode,
    village,
    address,
    pincode,
    schoolPhone,
    website,
    principalName,
    principalMobile,
    principalEmail,
  };
  enum class ImageSlot { logo, banner };

  // A picked image: kept only while the page is open (the wizard stores no image).
  struct PickedImage {
    QByteArray bytes;
    QString fileName;
  };

  explicit AddSchoolPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // Whether the wizard is shown (a super administrator is signed in) rather than the refusal.
  bool showsWizard() const;
  int currentStep() const { return m_step; }
  bool isSaving() const { return m_saving; }
  BiText savingMessage() const { return m_savingMessage; }
  std::optional<QString> chosenState() const { return m_state; }
  std::optional<QString> chosenDistrict() const { return m_district; }
  std::optional<QString> chosenTehsil() const { return m_tehsil; }
  const std::optional<PickedImage>& image(ImageSlot slot) const;

  StepDropdown* stateDropdown() const { return m_stateBox; }
  StepDropdown* districtDropdown() const { return m_districtBox; }
  StepDropdown* tehsilDropdown() const { return m_tehsilBox; }
  SelectBox* schoolTypeBox() const { return m_typeBox; }
  SelectBox* schoolCategoryBox() const { return m_categoryBox; }
  UdiseSearchField* directorySearch() const { return m_search; }
  // The field's box (a TextField, or the TextArea of the full address).
  FormField* field(Field which) const;
  QString text(Field which) const;
  void setText(Field which, const QString& text);
  CommonPrimaryButton* continueButton() const { return m_next; }
  AppTextButton* backButton() const { return m_back; }
  CommonSecondaryButton* imageButton(ImageSlot slot) const;

  // The step check of the current step, then the next step (or the save on the last).
  void _continue();
  void _back();
  // Typed into the UDISE field: a code that names another known state chooses it.
  void _maybeSetStateFromCode(const QString& code);
  void _applyDirectoryEntry(const UdiseDirectoryEntry& entry);
  void _pickImage(ImageSlot slot);
  // The checks of the details step; shows each failing field's message.
  bool _validateForm();
  // The checks before a save, the first failure shown; false when something is missing.
  bool _validateAllBeforeSave();
  void _submit();
  School _buildSchool() const;
  UdiseDirectoryEntry _buildDirectoryEntry() const;

  static bool _isValidEmail(const QString& text);
  static bool _isValidMobile(const QString& text);
  static bool _isValidUdise(const QString& text);

 private:
  struct Step {
    StepMarker* marker = nullptr;
    AppText* title = nullptr;
    QWidget* content = nullptr;
    QVBoxLayout* contentLayout = nullptr;
  };

  QWidget* _buildDetails(QWidget* parent);
  void _addField(QVBoxLayout* column, Field which, FormField* box);
  void _chooseState(const QString& state);
  void _chooseDistrict(const QString& district);
  void _chooseTehsil(const QString& tehsil);
  void _refreshRole();
  void _refreshLocations();
  void _refreshSteps();
  void _refreshControls();
  void _refreshImages();
  std::optional<BiText> _fieldError(Field which) const;
  void _setSavingMessage(BiText message);
  void _endSaving();
  void _showCreatedDialog(const SchoolOnboardingResult& result);
  void _navigateAfterCreate(const QString& schoolCode);
  void _showErrorDialog(BiText title, const QString& message);
  void _imageLoaded(ImageSlot slot, const QString& fileName, std::optional<QByteArray> bytes, qint64 size);
  static QCoro::Task<> _save(QPointer<AddSchoolPage> page);
  static QCoro::Task<> _readImage(QPointer<AddSchoolPage> page, ImageSlot slot, QString path);

  int m_step = 0;
  kit::ProviderContainer& m_container;
  bool m_saving = false;
  BiText m_savingMessage;
  std::optional<QString> m_state;
  std::optional<QString> m_district;
  std::optional<QString> m_tehsil;
  std::optional<PickedImage> m_logo;
  std::optional<PickedImage> m_banner;

  QStackedLayout* m_views = nullptr;
  QWidget* m_wizard = nullptr;
  QWidget* m_refusal = nullptr;
  Step m_steps[kStepCount];
  StepDropdown* m_stateBox = nullptr;
  StepDropdown* m_districtBox = nullptr;
  StepDropdown* m_tehsilBox = nullptr;
  SelectBox* m_typeBox = nullptr;
  SelectBox* m_categoryBox = nullptr;
  UdiseSearchField* m_search = nullptr;
  QList<FormField*> m_fields;
  TextArea* m_address = nullptr;
  CommonSecondaryButton* m_logoButton = nullptr;
  CommonSecondaryButton* m_bannerButton = nullptr;
  QWidget* m_controls = nullptr;
  CommonPrimaryButton* m_next = nullptr;
  AppTextButton* m_back = nullptr;
  AppText* m_savingText = nullptr;
};
