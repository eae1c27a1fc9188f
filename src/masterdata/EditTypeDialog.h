#pragma once
// TfrmEditType: one entry of a dictionary list (ZLTYPE), new or changed.
// One field "输入名称"; the code box is hidden; Enter in the name saves.
// The dictionary dialog (TfrmGroup) opens it and lists the entry at once
// (entrySaved()).
//
//   TfrmEditType dlg(dm, this);
//   dlg.FType = 1;                    // the list of new entries
//   dlg.AddRecord();
//   dlg.setEntry(id, text); dlg.EditRecord(QString::number(id));

#include <QString>
#include <cstdint>

#include "forms/base/InputDialogs.h"

class QLineEdit;

namespace qm::ui {

class TfrmEditType : public TfrmBaseBaseInfoInput {
  Q_OBJECT
 public:
  TfrmEditType(data::Tdm& dm, QWidget* parent = nullptr);

  // The list number of new entries.
  int FType = 0;
  // The entry EditRecord changes (the dictionary dialog's current entry).
  void setEntry(std::int64_t id, const QString& text);

  QLineEdit* edtName = nullptr;

 signals:
  // An entry was added or changed.
  void entrySaved();

 protected:
  bool LoadRecord(const QString& code) override;
  void CheckInput() override;
  bool SaveNewRecord() override;
  bool SaveChangedRecord() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::int64_t entryId_ = 0;
  QString entryText_;
};

}  // namespace qm::ui
