#pragma once
// The template designer ("修改格式"): the page with its bands on a
// QGraphicsScene; items are added from the tool bar, moved and resized with
// the mouse (the arrow keys move the selection by a millimetre), edited in
// the property panel (text or expression, a field from the datasets'
// columns, font, alignment, border, format, barcode type) and deleted.
// Bands are added from the tool bar and sized in the panel; page setup sets
// paper, orientation and margins. Every change can be undone and redone,
// and the live preview shows the first page as it will print.

#include <QDialog>
#include <QUndoStack>

#include "engine/printing/ReportData.h"
#include "engine/printing/ReportTemplate.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QLineEdit;
class QTimer;

namespace qm::printing {

class DesignItem;

// What the operator reads for a barcode kind of the templates ("code128" →
// "128码", "auto" → "自动（商品条码或128码）").
QString barcodeTypeCaption(const QString& type);
// The panel's name of an item: its kind in Chinese and its number ("文本
// 50号" for the template's "Memo50").
QString itemCaption(const ReportItem& item);

class TfrmReportDesigner : public QDialog {
  Q_OBJECT
 public:
  TfrmReportDesigner(ReportTemplate t, ReportData data, QWidget* parent = nullptr);
  ~TfrmReportDesigner() override;

  const ReportTemplate& reportTemplate() const { return model_; }

  // The selected item as (band index, item index); (-1, -1) when none.
  std::pair<int, int> selection() const { return selected_; }
  void selectItem(int band, int item);
  // Adds an item of the type to the band (the detail band when there is
  // one, else the first), selects it and returns its name.
  QString addItem(ItemType type, BandType band = BandType::DetailData);
  // Adds a picture chosen in the file dialog to the report title.
  void addImage();
  void deleteSelected();
  // Moves the selection by (dx, dy) mm.
  void moveSelected(double dx, double dy);
  void addBand(BandType type);
  // Applies a change of the model as one undoable step.
  void change(const std::function<void(ReportTemplate&)>& edit, const QString& what);

  QUndoStack* undoStack() { return &undo_; }
  QGraphicsView* view() const { return view_; }
  QGraphicsScene* scene() const { return scene_; }
  QLabel* preview() const { return preview_; }
  QLineEdit* edtText() const { return edtText_; }
  QComboBox* cbbField() const { return cbbField_; }
  QDoubleSpinBox* spinX() const { return spinX_; }
  QAction* action(const QString& objectName) const;
  // The preview as last drawn; empty text when it drew.
  QString previewError() const { return previewError_; }
  void refreshPreview();

  // Where an item of the scene stands in the model (for DesignItem).
  void itemMoved(int band, int item, const QRectF& rectInBand);

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  friend class SnapshotCommand;
  void buildUi();
  void rebuildScene();
  void restore(const QByteArray& snapshot);
  void showProperties();
  void applyProperties();
  void pageSetup();
  ReportItem* selectedItem();
  double bandTop(int band) const;

  ReportTemplate model_;
  ReportData data_;
  QUndoStack undo_;
  std::pair<int, int> selected_{-1, -1};
  bool updating_ = false;
  QString previewError_;

  QGraphicsScene* scene_;
  QGraphicsView* view_;
  QLabel* preview_;
  QTimer* previewTimer_;
  QLabel* lbName_;
  QLineEdit* edtText_;
  QComboBox* cbbField_;
  QDoubleSpinBox *spinX_, *spinY_, *spinW_, *spinH_, *spinFont_, *spinBand_;
  QFontComboBox* cbbFont_;
  QCheckBox *chkBold_, *chkBorder_, *chkWrap_, *chkPad_;
  QComboBox *cbbAlign_, *cbbBarcode_;
  QLineEdit* edtFormat_;
};

// Opens the designer modally; on "保存" the edited template replaces `t`
// and the function returns true.
bool editTemplate(QWidget* parent, ReportTemplate& t, const ReportData& data);

}  // namespace qm::printing
