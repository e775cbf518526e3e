/*
 * Declares a form page that keeps the choices being edited apart from the widgets that show them.
 * State, district and tehsil are optional texts beside their select boxes, and the two pictures
 * are optional byte arrays beside their buttons. Flags record whether the page is loaded, saving
 * or refused, and the public accessors read this state without changing it. Reading a picked image
 * and saving are static coroutines that hold the page only through a QPointer, so neither keeps it
 * alive.
 */
#pragma once

#include "core/school_context/domain/school.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace kit {
// Forward declarations are enough here because the header uses these types only through pointers
// and references. School is different: it is held by value in an optional, so its full header is
// included.
class ProviderContainer;
struct RouterState;
}
class AppText;
class PageMessage;
class CommonPrimaryButton;
class CommonSecondaryButton;
class FormField;
class QStackedLayout;
class SelectBox;
class TextArea;

// Where a super administrator changes a school's record: place, name, UDISE code, address, contact,
// principal, and the logo and banner (the add-school wizard stores neither). The form is filled once from
// the first record that arrives; any other role sees only a refusal, also past the route guard.
class EditSchoolPage : public QWidget {
  Q_OBJECT
 public:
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

  EditSchoolPage(kit::ProviderContainer& container, QString schoolId, QWidget* parent = nullptr);
  static EditSchoolPage* fromRoute(kit::ProviderContainer& container, const kit::RouterState& state);

  const QString& schoolId() const { return m_schoolId; }
  bool showsForm() const;
  bool showsRefusal() const;
  // The centred text in place of the form (error, not found, refusal), or empty.
  QString messageText() const;
  bool isLoaded() const { return m_loaded; }
  bool isSaving() const { return m_saving; }
  // An empty optional means nothing is chosen, so test it before reading the value. The same goes
  // for the district and the tehsil.
  std::optional<QString> chosenState() const { return m_state; }
  std::optional<QString> chosenDistrict() const { return m_district; }
  std::optional<QString> chosenTehsil() const { return m_tehsil; }
  // Hands out a reference, not a copy. Copy the bytes if they must outlast the page or a later
  // change of the picture.
  const std::optional<QByteArray>& image(ImageSlot slot) const;

  SelectBox* stateBox() const { return m_stateBox; }
  SelectBox* districtBox() const { return m_districtBox; }
  SelectBox* tehsilBox() const { return m_tehsilBox; }
  FormField* field(Field which) const;
  QString text(Field which) const;
  void setText(Field which, const QString& text);
  CommonSecondaryButton* imageButton(ImageSlot slot) const;
  CommonPrimaryButton* saveButton() const { return m_save; }

  void _pickImage(ImageSlot slot);
  void _save();

 private:
  QWidget* _buildForm();
  void _refreshRole();
  void _render();
  void _loadSchool(const School& school);
  void _refreshLocations();
  void _chooseState(const QString& state);
  void _chooseDistrict(const QString& district);
  void _chooseTehsil(const QString& tehsil);
  bool _validate();
  void _setSaving(bool saving);
  // The record and both pictures are passed by value, so they live in the coroutine's own frame
  // while it is suspended. The QPointer turns null when the page is destroyed, so it has to be
  // tested again after each suspension before the page is used.
  static QCoro::Task<> _saveTask(QPointer<EditSchoolPage> page, School updated,
                                 std::optional<QByteArray> logo, std::optional<QByteArray> banner);
  static QCoro::Task<> _readImage(QPointer<EditSchoolPage> page, ImageSlot slot, QString path);

  // Held by reference, so the container must outlive the page.
  kit::ProviderContainer& m_container;
  QString m_schoolId;
  bool m_saving = false;
  bool m_loaded = false;
  bool m_refused = false;
  std::optional<School> m_school;
  std::optional<QString> m_state;
  std::optional<QString> m_district;
  std::optional<QString> m_tehsil;
  std::optional<QByteArray> m_logo;
  std::optional<QByteArray> m_banner;

  QStackedLayout* m_views = nullptr;
  QWidget* m_loading = nullptr;
  QWidget* m_messageBox = nullptr;
  PageMessage* m_message = nullptr;
  QWidget* m_form = nullptr;
  AppText* m_code = nullptr;
  SelectBox* m_stateBox = nullptr;
  SelectBox* m_districtBox = nullptr;
  SelectBox* m_tehsilBox = nullptr;
  QList<FormField*> m_fields;
  TextArea* m_address = nullptr;
  CommonSecondaryButton* m_logoButton = nullptr;
  CommonSecondaryButton* m_bannerButton = nullptr;
  CommonPrimaryButton* m_save = nullptr;
};
