#pragma once
// The field search of the list pages: a field box (entries TFieldObj,
// caption shown, expression kept with it), a text box, an exact-match check
// box and a search button. The master-data pages show it as a bar over the
// grid ("查询字段", "查询内容", "精确查询", "查找(&S)"); the bill lists put it
// in their left panel ("确精查询", "查询(&S)").
//
// - Opening the field box empties it and emits fieldsRequested(): the page
//   fills it again (FillSearchFields / FillComboBoxField). Typing into the
//   box is ignored; Enter in it moves to the text box.
// - Enter in the text box and the button emit searchRequested().

#include <QComboBox>
#include <QWidget>
#include <optional>

#include "forms/base/SearchTypes.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm::ui {

class FieldComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit FieldComboBox(QWidget* parent = nullptr);
  void addField(const TFieldObj& field);
  // The chosen entry; nullopt when none is chosen.
  std::optional<TFieldObj> currentField() const;
  void showPopup() override;  // empties the box and emits aboutToPopup() first

 signals:
  void aboutToPopup();
};

class SearchBar : public QWidget {
  Q_OBJECT
 public:
  enum class Layout { Bar, Panel };  // one row over a grid / stacked in a panel
  SearchBar(Layout layout, const QString& exactCaption, const QString& buttonCaption,
            QWidget* parent = nullptr);

  FieldComboBox* cbbField;
  QLineEdit* edtKey;
  QCheckBox* cbxLike;
  QPushButton* btnSearch;

  QString keyText() const;  // trimmed
  bool exact() const;

 signals:
  void fieldsRequested();
  void searchRequested();
};

}  // namespace qm::ui
