/*
 * Builds the field search widget: a FieldComboBox holding TFieldObj entries, a text box, an
 * exact-match check box and a button, laid out as one row or as a stacked grid. The field box
 * empties itself each time it opens and emits aboutToPopup, which the bar passes on as
 * fieldsRequested so the page can refill it before the list shows. Enter in the text box and the
 * button both emit searchRequested, after which the page reads keyText() and exact().
 */
#include "forms/base/SearchBar.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/FormBase.h"

namespace qm::ui {

// The minimum contents length with this size policy keeps the box at least eight characters wide
// even while it holds no entries.
FieldComboBox::FieldComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  setMinimumContentsLength(8);
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

// The whole TFieldObj is stored as item data, so currentField() gives back the searched column or
// expression along with the caption.
void FieldComboBox::addField(const TFieldObj& field) {
  addItem(field.FChName, QVariant::fromValue(field));
}

// Index -1 occurs right after clear() or when findText found nothing; an item added without
// TFieldObj data also yields nullopt.
std::optional<TFieldObj> FieldComboBox::currentField() const {
  if (currentIndex() < 0) return std::nullopt;
  const QVariant v = itemData(currentIndex());
  if (!v.canConvert<TFieldObj>()) return std::nullopt;
  return v.value<TFieldObj>();
}

// clear() drops the selection, so the caption is saved first and looked up again after the refill;
// if the refilled list lacks it, findText gives -1 and nothing is selected.
void FieldComboBox::showPopup() {
  // The entries are filled anew each time the box opens.
  const QString chosen = currentText();
  clear();
  emit aboutToPopup();
  setCurrentIndex(findText(chosen));
  QComboBox::showPopup();
}

SearchBar::SearchBar(Layout layout, const QString& exactCaption, const QString& buttonCaption,
                     QWidget* parent)
    : QWidget(parent),
      cbbField(new FieldComboBox(this)),
      edtKey(new QLineEdit(this)),
      cbxLike(new QCheckBox(exactCaption, this)),
      btnSearch(new QPushButton(buttonCaption, this)) {
  cbbField->setObjectName(QStringLiteral("cbbField"));
  edtKey->setObjectName(QStringLiteral("edtKey"));
  cbxLike->setObjectName(QStringLiteral("cbxLike"));
  btnSearch->setObjectName(QStringLiteral("btnSearch"));
  auto* fieldLabel = new QLabel(QStringLiteral("查询字段"), this);
  auto* keyLabel = new QLabel(QStringLiteral("查询内容"), this);
  // Bar is a single row with a stretch at the end; Panel stacks labels and boxes in two columns
  // for a narrow side panel.
  if (layout == Layout::Bar) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(fieldLabel);
    row->addWidget(cbbField);
    row->addSpacing(8);
    row->addWidget(keyLabel);
    edtKey->setMinimumWidth(160);
    row->addWidget(edtKey);
    row->addWidget(cbxLike);
    row->addWidget(btnSearch);
    row->addStretch(1);
  } else {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->addWidget(fieldLabel, 0, 0);
    grid->addWidget(cbbField, 0, 1);
    grid->addWidget(keyLabel, 1, 0);
    grid->addWidget(edtKey, 1, 1);
    // The check box and the button span both grid columns.
    grid->addWidget(cbxLike, 2, 0, 1, 2);
    grid->addWidget(btnSearch, 3, 0, 1, 2);
  }
  fieldLabel->setBuddy(cbbField);
  keyLabel->setBuddy(edtKey);
  // Enter in the text box searches; in the field box it moves on (the
  // page's Enter-as-Tab).
  FormBehaviour::keepEnter(edtKey);
  // Both triggers emit the same signal; the bar never reads the text itself.
  connect(edtKey, &QLineEdit::returnPressed, this, &SearchBar::searchRequested);
  connect(btnSearch, &QPushButton::clicked, this, &SearchBar::searchRequested);
  connect(cbbField, &FieldComboBox::aboutToPopup, this, &SearchBar::fieldsRequested);
}

// For example, "  可乐 " searches as "可乐"; a key of only spaces becomes empty.
QString SearchBar::keyText() const { return edtKey->text().trimmed(); }

// Checked means an exact match is wanted.
bool SearchBar::exact() const { return cbxLike->isChecked(); }

}  // namespace qm::ui
