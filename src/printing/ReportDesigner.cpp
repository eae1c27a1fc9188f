/*
 * Runs a modal editor for a report template. The template is drawn on a QGraphicsScene as bands
 * stacked top to bottom, with a caption strip above each band. Each template item becomes a
 * DesignItem, which reports drags and resizes back to the dialog. Every edit goes through
 * change(): it serializes the template before and after the edit, pushes both texts as one undo
 * step, rebuilds the scene from the model, refills the property panel and restarts a timer that
 * re-renders the first page of the preview. The selection is a (band, item) index pair. The
 * updating_ flag is raised while the scene or panel is refilled, so signals emitted then never
 * write back into the model.
 */
#include "printing/ReportDesigner.h"

#include <QRegularExpression>
#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoCommand>
#include <QVBoxLayout>

#include "engine/printing/Barcode.h"
#include "engine/printing/ReportLayout.h"
#include "engine/printing/ReportRender.h"
#include "forms/base/InputDialogs.h"
#include "ui/Messages.h"

namespace qm::printing {

namespace {

// rebuildScene and bandTop both add this gap above every band, so scene positions and band tops
// agree.
constexpr double kBandGap = 5;  // mm between bands, for the band's caption
// A press on an item of 40×10 mm at local (39, 9) starts a resize, because 39 > 38 and 9 > 8. A
// press at (20, 5) starts a move.
constexpr double kHandle = 2;   // mm: the resize corner of an item

// Items compare by what a template stores of them.
bool sameItem(const ReportItem& a, const ReportItem& b) {
  // Each item goes alone into the report title of a fresh template, so the two serialized texts
  // differ only where the items' stored fields differ. Fields that writeTemplate does not write
  // never count as a change.
  ReportTemplate x, y;
  x.ensureBand(BandType::ReportTitle).items.push_back(a);
  y.ensureBand(BandType::ReportTitle).items.push_back(b);
  return writeTemplate(x) == writeTemplate(y);
}

}  // namespace

// The match is exact and case-sensitive, so any identifier outside these four, in any spelling,
// gets the generic caption.
QString barcodeTypeCaption(const QString& type) {
  if (type == QLatin1String("code128")) return QStringLiteral("128码");
  if (type == QLatin1String("ean13")) return QStringLiteral("13位商品条码");
  if (type == QLatin1String("qr")) return QStringLiteral("二维码");
  if (type == QLatin1String("auto")) return QStringLiteral("自动（商品条码或128码）");
  return QStringLiteral("其它条码");
}

// The kind comes from the item's type and the number from the trailing digits of its name.
QString itemCaption(const ReportItem& item) {
  QString kind;
  switch (item.type) {
    case ItemType::Text: kind = QStringLiteral("文本"); break;
    case ItemType::Field: kind = QStringLiteral("字段"); break;
    case ItemType::Capital: kind = QStringLiteral("大写金额"); break;
    case ItemType::Line: kind = QStringLiteral("线条"); break;
    case ItemType::Rect: kind = QStringLiteral("矩形"); break;
    case ItemType::Barcode: kind = QStringLiteral("条码"); break;
    case ItemType::Image: kind = QStringLiteral("图片"); break;
  }
  // The item's number within the template ("Memo50" → 50) tells items of a
  // kind apart; the name itself stays inside the template.
  static const QRegularExpression number(QStringLiteral("(\\d+)$"));
  // The pattern is anchored at the end: "Memo50" gives "文本 50号", while a name with no trailing
  // digits, such as "Memo", gives just "文本".
  const QRegularExpressionMatch m = number.match(item.name);
  return m.hasMatch() ? QStringLiteral("%1 %2号").arg(kind, m.captured(1)) : kind;
}

// One undoable step: the template before and after, as its text.
class SnapshotCommand : public QUndoCommand {
 public:
  // Undo and redo replace the whole template with a stored snapshot instead of reversing one edit,
  // so any edit that goes through change() is undone the same way.
  SnapshotCommand(TfrmReportDesigner* d, QByteArray before, QByteArray after, const QString& what)
      : QUndoCommand(what), d_(d), before_(std::move(before)), after_(std::move(after)) {}
  void undo() override { d_->restore(before_); }
  // QUndoStack::push calls redo() at once. change() has already applied the edit by then, so that
  // first call is skipped; every later redo restores after_.
  void redo() override {
    if (first_) {  // the change is already in the model
      first_ = false;
      return;
    }
    d_->restore(after_);
  }

 private:
  TfrmReportDesigner* d_;
  QByteArray before_, after_;
  // Cleared by the first redo(), which is the one made inside push().
  bool first_ = true;
};

// An item of the template on the scene: moved by dragging, resized by its
// bottom-right corner.
class DesignItem : public QGraphicsRectItem {
 public:
  // The rectangle's local origin is its top-left corner at (0, 0). Its scene position is the left
  // margin plus the item's x, and the band's top plus the item's y. The band and index held here
  // point into the model only until the next rebuildScene.
  DesignItem(TfrmReportDesigner* d, int band, int index, const ReportItem& it, double bandTop,
             double left)
      : QGraphicsRectItem(0, 0, it.w, it.h), d_(d), band_(band), index_(index), bandTop_(bandTop),
        left_(left) {
    setPos(left + it.x, bandTop + it.y);
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    // Field and capital-amount items are outlined in blue, all others in grey. The outline is
    // dotted unless the item has a border or is a rectangle.
    QPen pen(it.type == ItemType::Field || it.type == ItemType::Capital ? QColor(0, 90, 200)
                                                                          : QColor(90, 90, 90));
    pen.setWidthF(0.2);
    pen.setStyle(it.border.any() || it.type == ItemType::Rect ? Qt::SolidLine : Qt::DotLine);
    setPen(pen);
    QString label = it.text;
    switch (it.type) {
      case ItemType::Field: label = u'[' + it.text + u']'; break;
      case ItemType::Capital: label = QStringLiteral("大写[%1]").arg(it.text); break;
      case ItemType::Barcode: label = QStringLiteral("条码[%1]").arg(it.text); break;
      case ItemType::Image: label = QStringLiteral("图片"); break;
      case ItemType::Line: label.clear(); break;
      default: break;
    }
    if (!label.isEmpty()) {
      auto* t = new QGraphicsSimpleTextItem(label, this);
      QFont f = elementFont(it.font);
      // For a 10 pt font: 10 × 25.4 / 72 ≈ 3.53 scene units.
      f.setPointSizeF(it.font.size * 25.4 / 72.0);  // scene units are mm
      t->setFont(f);
      // Centres the label vertically; a label taller than the item starts at the top instead of
      // above it.
      t->setPos(0.5, std::max(0.0, (it.h - t->boundingRect().height()) / 2));
      // Long labels are clipped to the item's rectangle instead of spilling over their neighbours.
      setFlag(ItemClipsChildrenToShape, true);
    }
  }
  int band() const { return band_; }
  int index() const { return index_; }

 protected:
  // Decides whether the press resizes or moves, records the scene rectangle to compare on release,
  // and makes the dialog select this item before the normal selection and move handling.
  void mousePressEvent(QGraphicsSceneMouseEvent* e) override {
    const QRectF r = rect();
    // e->pos() is in item coordinates, so it is compared with the local rectangle directly.
    resizing_ = e->pos().x() > r.right() - kHandle && e->pos().y() > r.bottom() - kHandle;
    pressRect_ = sceneBoundingRect();
    d_->selectItem(band_, index_);
    QGraphicsRectItem::mousePressEvent(e);
  }
  void mouseMoveEvent(QGraphicsSceneMouseEvent* e) override {
    if (resizing_) {
      // Keeps the top-left corner fixed and lets the pointer set width and height, never below 1
      // mm.
      setRect(0, 0, std::max(1.0, e->pos().x()), std::max(1.0, e->pos().y()));
      return;
    }
    QGraphicsRectItem::mouseMoveEvent(e);
  }
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override {
    QGraphicsRectItem::mouseReleaseEvent(e);
    // Both rectangles are turned into band coordinates by subtracting the left margin and the
    // band's top, the same form in which itemMoved stores them.
    const QRectF now(pos().x() - left_, pos().y() - bandTop_, rect().width(), rect().height());
    const QRectF before(pressRect_.x() - left_, pressRect_.y() - bandTop_, pressRect_.width(),
                        pressRect_.height());
    resizing_ = false;
    if (now.topLeft() != before.topLeft() || now.size() != before.size()) {
      TfrmReportDesigner* d = d_;
      // The values are copied into locals because the deferred call runs after rebuildScene may
      // already have deleted this item.
      const int b = band_, i = index_;
      // The scene is rebuilt by the change: leave this item's handler first.
      QTimer::singleShot(0, d, [d, b, i, now] { d->itemMoved(b, i, now); });
    }
  }

 private:
  TfrmReportDesigner* d_;
  int band_, index_;
  double bandTop_, left_;
  bool resizing_ = false;
  QRectF pressRect_;
};

// buildUi must run first: rebuildScene, showProperties and refreshPreview all use the scene and
// the widgets it creates.
TfrmReportDesigner::TfrmReportDesigner(ReportTemplate t, ReportData data, QWidget* parent)
    : QDialog(parent), model_(std::move(t)), data_(std::move(data)) {
  setObjectName(QStringLiteral("TfrmReportDesigner"));
  setWindowTitle(QStringLiteral("报表设计 - %1").arg(model_.title));
  buildUi();
  rebuildScene();
  showProperties();
  refreshPreview();
}

TfrmReportDesigner::~TfrmReportDesigner() {
  // The items go before the members their signals reach.
  disconnect(scene_, nullptr, this, nullptr);
  scene_->clear();
  undo_.clear();
}

// Finds the toolbar, undo and redo actions by the object names set in buildUi; returns null for an
// unknown name.
QAction* TfrmReportDesigner::action(const QString& objectName) const {
  return findChild<QAction*>(objectName);
}

void TfrmReportDesigner::buildUi() {
  auto* root = new QVBoxLayout(this);
  auto* bar = new QToolBar(this);
  root->addWidget(bar);
  // Adds a toolbar action and gives it an object name, so action() and other lookups can find it.
  auto act = [&](const char* name, const char* caption, std::function<void()> f) {
    QAction* a = bar->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [f] { f(); });
    return a;
  };
  act("actAddText", "文本", [this] { addItem(ItemType::Text); });
  act("actAddField", "字段", [this] { addItem(ItemType::Field); });
  // Capital amounts go to the report summary by default; the other kinds use addItem's default
  // band.
  act("actAddCapital", "大写金额", [this] { addItem(ItemType::Capital, BandType::ReportSummary); });
  act("actAddLine", "线条", [this] { addItem(ItemType::Line); });
  act("actAddRect", "矩形", [this] { addItem(ItemType::Rect); });
  act("actAddBarcode", "条码", [this] { addItem(ItemType::Barcode); });
  act("actAddImage", "图片", [this] { addImage(); });
  act("actDelete", "删除", [this] { deleteSelected(); });
  bar->addSeparator();
  // The undo stack creates these actions, and they follow its state: they are disabled when there
  // is nothing to undo or redo, and their text carries the step's name.
  QAction* undo = undo_.createUndoAction(this, QStringLiteral("撤销"));
  undo->setObjectName(QStringLiteral("actUndo"));
  undo->setShortcut(QKeySequence::Undo);
  QAction* redo = undo_.createRedoAction(this, QStringLiteral("重做"));
  redo->setObjectName(QStringLiteral("actRedo"));
  redo->setShortcut(QKeySequence::Redo);
  bar->addAction(undo);
  bar->addAction(redo);
  bar->addSeparator();
  auto* bandMenu = new QMenu(this);
  // One entry per band type. addBand ignores a type the template already has.
  for (BandType b : allBandTypes())
    bandMenu->addAction(bandTypeCaption(b), this, [this, b] { addBand(b); });
  auto* bandButton = new QToolButton(this);
  bandButton->setText(QStringLiteral("添加区域"));
  bandButton->setObjectName(QStringLiteral("btnAddBand"));
  bandButton->setMenu(bandMenu);
  bandButton->setPopupMode(QToolButton::InstantPopup);
  bar->addWidget(bandButton);
  act("actPageSetup", "页面设置", [this] { pageSetup(); });
  bar->addSeparator();
  act("actSave", "保存", [this] { accept(); });
  act("actClose", "关闭", [this] { reject(); });

  auto* split = new QSplitter(this);
  root->addWidget(split, 1);
  scene_ = new QGraphicsScene(this);
  view_ = new QGraphicsView(scene_, split);
  view_->setObjectName(QStringLiteral("designView"));
  // 3.5 pixels per scene millimetre.
  view_->scale(3.5, 3.5);  // about 1:1 on a usual screen
  view_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  view_->setRenderHint(QPainter::Antialiasing);
  // Only DesignItems carry a selection index. Changes made while updating_ is set come from
  // selectItem or rebuildScene, which manage selected_ themselves.
  connect(scene_, &QGraphicsScene::selectionChanged, this, [this] {
    if (updating_) return;
    const auto sel = scene_->selectedItems();
    auto* it = sel.isEmpty() ? nullptr : dynamic_cast<DesignItem*>(sel.first());
    selected_ = it ? std::make_pair(it->band(), it->index()) : std::make_pair(-1, -1);
    showProperties();
  });

  auto* side = new QWidget(split);
  auto* sideLay = new QVBoxLayout(side);
  auto* form = new QFormLayout;
  sideLay->addLayout(form);
  lbName_ = new QLabel(side);
  lbName_->setObjectName(QStringLiteral("lbName"));
  form->addRow(QStringLiteral("名称"), lbName_);
  edtText_ = new QLineEdit(side);
  edtText_->setObjectName(QStringLiteral("edtText"));
  edtText_->setToolTip(QStringLiteral("文本：文字与 [表达式]；字段、大写金额、条码：表达式"));
  form->addRow(QStringLiteral("内容"), edtText_);
  cbbField_ = new QComboBox(side);
  cbbField_->setObjectName(QStringLiteral("cbbField"));
  // The blank first entry means no choice; the activated handler ignores index 0, and
  // showProperties resets the combo to it.
  cbbField_->addItem(QString());
  // Columns are offered with their dataset prefix, in master-then-detail order.
  for (const QString& c : data_.master.columns) cbbField_->addItem(kMasterName + u'.' + c);
  for (const QString& c : data_.detail.columns) cbbField_->addItem(kDetailName + u'.' + c);
  for (const char* v : {"SumRow", "RecordCount", "Line", "Page", "TotalPages", "dBeginDate",
                        "dEndDate", "CompanyName", "CompanyPhone", "CompanyAddress"})
    cbbField_->addItem(QString::fromLatin1(v));
  form->addRow(QStringLiteral("字段"), cbbField_);
  // Every panel spin box shares a range of 0 to max, one decimal and a step of 0.5.
  auto spin = [&](const char* caption, double max) {
    auto* s = new QDoubleSpinBox(side);
    s->setRange(0, max);
    s->setDecimals(1);
    s->setSingleStep(0.5);
    form->addRow(QString::fromUtf8(caption), s);
    return s;
  };
  spinX_ = spin("左(mm)", 2000);
  spinX_->setObjectName(QStringLiteral("spinX"));
  spinY_ = spin("上(mm)", 2000);
  spinW_ = spin("宽(mm)", 2000);
  spinH_ = spin("高(mm)", 2000);
  cbbFont_ = new QFontComboBox(side);
  form->addRow(QStringLiteral("字体"), cbbFont_);
  spinFont_ = spin("字号", 200);
  chkBold_ = new QCheckBox(QStringLiteral("粗体"), side);
  form->addRow(QString(), chkBold_);
  cbbAlign_ = new QComboBox(side);
  cbbAlign_->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
  form->addRow(QStringLiteral("对齐"), cbbAlign_);
  chkBorder_ = new QCheckBox(QStringLiteral("边框"), side);
  form->addRow(QString(), chkBorder_);
  chkWrap_ = new QCheckBox(QStringLiteral("自动换行"), side);
  form->addRow(QString(), chkWrap_);
  edtFormat_ = new QLineEdit(side);
  edtFormat_->setToolTip(QStringLiteral("数字：0.00、#,##0.00、money、price、count；日期：yyyy-MM-dd"));
  form->addRow(QStringLiteral("格式"), edtFormat_);
  cbbBarcode_ = new QComboBox(side);
  cbbBarcode_->setObjectName(QStringLiteral("cbbBarcode"));
  // The operator reads the kinds' Chinese names; the template keeps the
  // identifiers.
  for (const QString& type : barcodeTypes()) cbbBarcode_->addItem(barcodeTypeCaption(type), type);
  form->addRow(QStringLiteral("条码类型"), cbbBarcode_);
  // Edits the height of the selected item's band, not of the item.
  spinBand_ = spin("区域高度(mm)", 2000);
  spinBand_->setObjectName(QStringLiteral("spinBand"));
  chkPad_ = new QCheckBox(QStringLiteral("空行补足到每页行数"), side);
  form->addRow(QString(), chkPad_);
  preview_ = new QLabel(side);
  preview_->setObjectName(QStringLiteral("lbPreview"));
  preview_->setAlignment(Qt::AlignCenter);
  preview_->setMinimumSize(260, 200);
  preview_->setWordWrap(true);
  auto* previewScroll = new QScrollArea(side);
  previewScroll->setWidget(preview_);
  previewScroll->setWidgetResizable(true);
  sideLay->addWidget(new QLabel(QStringLiteral("预览（第一页）"), side));
  sideLay->addWidget(previewScroll, 1);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 1);

  // A 250 ms single-shot timer. change() restarts it, so a burst of edits triggers one layout and
  // render instead of one per edit.
  previewTimer_ = new QTimer(this);
  previewTimer_->setSingleShot(true);
  previewTimer_->setInterval(250);
  connect(previewTimer_, &QTimer::timeout, this, &TfrmReportDesigner::refreshPreview);

  // showProperties sets widget values, which emit toggled and currentFontChanged. The guard stops
  // those emissions from being written back as edits.
  auto apply = [this] {
    if (!updating_) applyProperties();
  };
  // editingFinished rather than every keystroke, so one text edit becomes one undo step.
  connect(edtText_, &QLineEdit::editingFinished, this, apply);
  connect(edtFormat_, &QLineEdit::editingFinished, this, apply);
  // A text item takes literal text with bracketed expressions, so a chosen field F becomes "[F]";
  // the other kinds take the bare expression.
  connect(cbbField_, QOverload<int>::of(&QComboBox::activated), this, [this](int i) {
    if (i <= 0 || updating_) return;
    ReportItem* it = selectedItem();
    if (!it) return;
    const QString f = cbbField_->itemText(i);
    edtText_->setText(it->type == ItemType::Text ? u'[' + f + u']' : f);
    applyProperties();
  });
  for (QDoubleSpinBox* s : {spinX_, spinY_, spinW_, spinH_, spinFont_, spinBand_})
    connect(s, &QDoubleSpinBox::editingFinished, this, apply);
  for (QCheckBox* c : {chkBold_, chkBorder_, chkWrap_, chkPad_})
    connect(c, &QCheckBox::toggled, this, apply);
  connect(cbbAlign_, QOverload<int>::of(&QComboBox::activated), this, apply);
  connect(cbbBarcode_, QOverload<int>::of(&QComboBox::activated), this, apply);
  connect(cbbFont_, &QFontComboBox::currentFontChanged, this, apply);
  resize(1200, 800);
}

// Gives the same band tops as rebuildScene. With band heights 20 and 30, bandTop(2) = 5 + 20 + 5 +
// 30 + 5 = 65.
double TfrmReportDesigner::bandTop(int band) const {
  double y = 0;
  for (int i = 0; i < band; ++i) y += kBandGap + model_.bands[size_t(i)].height;
  return y + kBandGap;
}

// Clearing the scene deletes every DesignItem, so indices from before stay valid only through
// selected_. updating_ keeps the setSelected calls below from triggering the selection handler.
void TfrmReportDesigner::rebuildScene() {
  updating_ = true;
  scene_->clear();
  const double width = model_.page.paperWidth();
  const double left = model_.page.marginLeft;
  double y = 0;
  for (int b = 0; b < int(model_.bands.size()); ++b) {
    const ReportBand& band = model_.bands[size_t(b)];
    auto* caption = scene_->addSimpleText(bandTypeCaption(band.type) +
                                          (band.padToSumRow ? QStringLiteral("（补足空行）") : QString()));
    QFont f = caption->font();
    f.setPointSizeF(3);
    caption->setFont(f);
    caption->setPos(1, y + 1);
    y += kBandGap;
    // The band area spans the full paper width, and a light vertical line marks the left margin
    // where item x = 0 lies.
    auto* area = scene_->addRect(0, y, width, band.height, QPen(QColor(170, 170, 170), 0.2),
                                 QBrush(QColor(250, 250, 245)));
    // The area sits below the margin line (−0.5), and both sit below the items (default 0), so
    // items stay clickable.
    area->setZValue(-1);
    auto* marginLine = scene_->addLine(left, y, left, y + band.height, QPen(QColor(210, 210, 255), 0.2));
    marginLine->setZValue(-0.5);
    for (int i = 0; i < int(band.items.size()); ++i) {
      auto* item = new DesignItem(this, b, i, band.items[size_t(i)], y, left);
      scene_->addItem(item);
      // Selection is restored by index, since the items are new objects after each rebuild.
      if (b == selected_.first && i == selected_.second) item->setSelected(true);
    }
    y += band.height;
  }
  // Leaves 2 mm around the page and 10 mm below the last band.
  scene_->setSceneRect(-2, -2, width + 4, y + 10);
  updating_ = false;
}

// Returns null when either index is out of range. The pointer points into model_, so it is stale
// after any change or restore.
ReportItem* TfrmReportDesigner::selectedItem() {
  const auto [b, i] = selected_;
  if (b < 0 || b >= int(model_.bands.size())) return nullptr;
  auto& items = model_.bands[size_t(b)].items;
  if (i < 0 || i >= int(items.size())) return nullptr;
  return &items[size_t(i)];
}

// Marks only the matching DesignItem while updating_ is set, so the selection handler does not
// overwrite selected_, then refills the panel.
void TfrmReportDesigner::selectItem(int band, int item) {
  selected_ = {band, item};
  updating_ = true;
  for (QGraphicsItem* g : scene_->items())
    if (auto* d = dynamic_cast<DesignItem*>(g)) d->setSelected(d->band() == band && d->index() == item);
  updating_ = false;
  showProperties();
}

// The item widgets are enabled only when an item is selected. The band height is enabled whenever
// the band index is valid, and padding only for a detail band.
void TfrmReportDesigner::showProperties() {
  updating_ = true;
  const ReportItem* it = selectedItem();
  for (QWidget* w : std::initializer_list<QWidget*>{edtText_, cbbField_, spinX_, spinY_, spinW_, spinH_,
                                                    cbbFont_, spinFont_, chkBold_, cbbAlign_,
                                                    chkBorder_, chkWrap_, edtFormat_, cbbBarcode_})
    w->setEnabled(it != nullptr);
  const ReportBand* band =
      selected_.first >= 0 && selected_.first < int(model_.bands.size()) ? &model_.bands[size_t(selected_.first)] : nullptr;
  spinBand_->setEnabled(band != nullptr);
  chkPad_->setEnabled(band && band->type == BandType::DetailData);
  if (band) {
    spinBand_->setValue(band->height);
    chkPad_->setChecked(band->padToSumRow);
  }
  if (it) {
    lbName_->setText(itemCaption(*it));
    edtText_->setText(it->text);
    // Resets to the blank entry so choosing the same field again still emits activated.
    cbbField_->setCurrentIndex(0);
    spinX_->setValue(it->x);
    spinY_->setValue(it->y);
    spinW_->setValue(it->w);
    spinH_->setValue(it->h);
    cbbFont_->setCurrentFont(QFont(it->font.family));
    spinFont_->setValue(it->font.size);
    chkBold_->setChecked(it->font.bold);
    cbbAlign_->setCurrentIndex(int(it->align));
    chkBorder_->setChecked(it->border.any());
    chkWrap_->setChecked(it->wrap);
    edtFormat_->setText(it->format);
    // An unknown barcode identifier gives findData −1, which falls back to the first kind.
    cbbBarcode_->setCurrentIndex(std::max(0, cbbBarcode_->findData(it->barcodeType)));
  } else {
    lbName_->clear();
  }
  updating_ = false;
}

// Needs a valid band index. Without a selected item, only the band's height and padding are
// compared and applied.
void TfrmReportDesigner::applyProperties() {
  const ReportItem* cur = selectedItem();
  const int b = selected_.first;
  if (b < 0) return;
  ReportItem next;
  if (cur) {
    next = *cur;
    next.text = edtText_->text();
    next.x = spinX_->value();
    next.y = spinY_->value();
    // Width is kept at 0.5 mm or more; height is taken as entered.
    next.w = std::max(0.5, spinW_->value());
    next.h = spinH_->value();
    next.font.family = cbbFont_->currentFont().family();
    next.font.size = spinFont_->value();
    next.font.bold = chkBold_->isChecked();
    next.align = HAlign(cbbAlign_->currentIndex());
    next.border.setAll(chkBorder_->isChecked());
    next.wrap = chkWrap_->isChecked();
    next.format = edtFormat_->text().trimmed();
    next.barcodeType = cbbBarcode_->currentData().toString();
  }
  const double height = spinBand_->value();
  const bool pad = chkPad_->isChecked();
  const ReportBand& band = model_.bands[size_t(b)];
  // The stored forms are compared, so a widget change that writes nothing new adds no undo step.
  const bool itemChanged = cur && !sameItem(*cur, next);
  const bool bandChanged = band.height != height || band.padToSumRow != pad;
  if (!itemChanged && !bandChanged) return;
  const int i = selected_.second;
  change(
      [&](ReportTemplate& t) {
        ReportBand& tb = t.bands[size_t(b)];
        tb.height = height;
        // Padding is stored only on a detail band, whatever the checkbox says.
        tb.padToSumRow = pad && tb.type == BandType::DetailData;
        if (itemChanged) tb.items[size_t(i)] = next;
      },
      itemChanged ? QStringLiteral("修改属性") : QStringLiteral("修改区域"));
}

// Edits that leave the serialized text unchanged return early: no undo step, no rebuild, no
// preview.
void TfrmReportDesigner::change(const std::function<void(ReportTemplate&)>& edit,
                                const QString& what) {
  const QByteArray before = writeTemplate(model_);
  edit(model_);
  const QByteArray after = writeTemplate(model_);
  if (before == after) return;
  // The command's first redo is skipped, since the edit is already in model_.
  undo_.push(new SnapshotCommand(this, before, after, what));
  rebuildScene();
  showProperties();
  previewTimer_->start();
}

// The selection is kept only if its indices still name an item in the restored template; otherwise
// it is cleared.
void TfrmReportDesigner::restore(const QByteArray& snapshot) {
  model_ = readTemplate(snapshot);
  const ReportItem* it = selectedItem();
  if (!it) selected_ = {-1, -1};
  rebuildScene();
  showProperties();
  previewTimer_->start();
}

// When the template lacks the requested band, the item goes to the first band, or to a new report
// title when there are no bands; ensureBand inside the edit creates it.
QString TfrmReportDesigner::addItem(ItemType type, BandType bandType) {
  if (!model_.band(bandType)) bandType = model_.bands.empty() ? BandType::ReportTitle : model_.bands.front().type;
  ReportItem it;
  it.type = type;
  it.name = model_.freeItemName(type == ItemType::Text ? QStringLiteral("Memo") : itemTypeName(type));
  it.x = 2;
  it.y = 0;
  switch (type) {
    case ItemType::Text: it.text = QStringLiteral("文本"); break;
    case ItemType::Field:
    case ItemType::Capital: it.text = QStringLiteral("主表.BILLCODE"); break;
    case ItemType::Barcode:
      it.text = QStringLiteral("主表.BILLCODE");
      it.w = 40;
      it.h = 12;
      break;
    case ItemType::Line: it.h = 0; it.w = 40; break;
    case ItemType::Rect: it.w = 40; it.h = 10; break;
    default: break;
  }
  change(
      [&](ReportTemplate& t) {
        ReportBand* b = t.band(bandType);
        if (!b) b = &t.ensureBand(bandType);
        // Height is capped at the band's height, at least 1 mm: a 10 mm rectangle in a 6 mm band
        // gets 6 mm. Lines always get 0.
        it.h = type == ItemType::Line ? 0 : std::min(it.h, std::max(1.0, b->height));
        b->items.push_back(it);
      },
      QStringLiteral("添加项目"));
  // Runs after change() has rebuilt the scene and selects the last item of the first band of that
  // type, which is the one just added.
  for (int b = 0; b < int(model_.bands.size()); ++b)
    if (model_.bands[size_t(b)].type == bandType) selectItem(b, int(model_.bands[size_t(b)].items.size()) - 1);
  return it.name;
}

// An empty path means the dialog was cancelled. The image is re-encoded as PNG bytes kept in the
// item, so the template does not depend on the file afterwards.
void TfrmReportDesigner::addImage() {
  const QString file = ui::messenger().openFileName(
      QStringLiteral("选择图片"), QString(), QStringLiteral("图片文件 (*.png *.jpg *.jpeg *.bmp)"));
  if (file.isEmpty()) return;
  QImage img(file);
  if (img.isNull()) {
    ui::ShowWarning(QStringLiteral("无法读取图片：") + file);
    return;
  }
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  const BandType bandType = model_.band(BandType::ReportTitle) ? BandType::ReportTitle
                            : model_.bands.empty()             ? BandType::ReportTitle
                                                               : model_.bands.front().type;
  ReportItem it;
  it.type = ItemType::Image;
  it.name = model_.freeItemName(QStringLiteral("Picture"));
  it.image = png;
  it.w = 20;
  // Keeps the aspect ratio at 20 mm wide: a 800×400 image gets 20 × 400 / 800 = 10 mm.
  it.h = img.width() > 0 ? 20.0 * img.height() / img.width() : 20;
  change([&](ReportTemplate& t) { t.ensureBand(bandType, it.h).items.push_back(it); },
         QStringLiteral("添加图片"));
}

// The selection is cleared before the edit, so the rebuilt scene and panel do not point at the
// removed index or at the item that shifts into it.
void TfrmReportDesigner::deleteSelected() {
  if (!selectedItem()) return;
  const auto [b, i] = selected_;
  selected_ = {-1, -1};
  change([&](ReportTemplate& t) { t.bands[size_t(b)].items.erase(t.bands[size_t(b)].items.begin() + i); },
         QStringLiteral("删除项目"));
}

// Clamps at 0 on both axes and sets no upper bound. Each call is its own undo step.
void TfrmReportDesigner::moveSelected(double dx, double dy) {
  if (!selectedItem()) return;
  const auto [b, i] = selected_;
  change(
      [&](ReportTemplate& t) {
        ReportItem& it = t.bands[size_t(b)].items[size_t(i)];
        it.x = std::max(0.0, it.x + dx);
        it.y = std::max(0.0, it.y + dy);
      },
      QStringLiteral("移动项目"));
}

// Runs from a zero-delay timer, so the model may have changed since the drag. The indices are
// checked again before use.
void TfrmReportDesigner::itemMoved(int band, int item, const QRectF& r) {
  if (band < 0 || band >= int(model_.bands.size()) ||
      item >= int(model_.bands[size_t(band)].items.size()))
    return;
  selected_ = {band, item};
  change(
      [&](ReportTemplate& t) {
        ReportItem& it = t.bands[size_t(band)].items[size_t(item)];
        // Positions and sizes are rounded to 0.1 mm: 12.34 becomes 12.3. Width stays at 0.5 mm or
        // more, and a line keeps its height.
        it.x = std::max(0.0, std::round(r.x() * 10) / 10);
        it.y = std::max(0.0, std::round(r.y() * 10) / 10);
        it.w = std::max(0.5, std::round(r.width() * 10) / 10);
        if (it.type != ItemType::Line) it.h = std::max(0.5, std::round(r.height() * 10) / 10);
      },
      QStringLiteral("移动项目"));
}

// A band type appears at most once: an existing type is a no-op, and a new band starts 10 mm tall.
void TfrmReportDesigner::addBand(BandType type) {
  if (model_.band(type)) return;
  change([&](ReportTemplate& t) { t.ensureBand(type, 10); }, QStringLiteral("添加区域"));
}

// The arrow keys move the selection 1 mm, or 5 mm with Shift; Delete removes it. Other keys go to
// QDialog, so Escape still closes the dialog.
void TfrmReportDesigner::keyPressEvent(QKeyEvent* e) {
  const double step = e->modifiers() & Qt::ShiftModifier ? 5 : 1;
  switch (e->key()) {
    case Qt::Key_Left: moveSelected(-step, 0); return;
    case Qt::Key_Right: moveSelected(step, 0); return;
    case Qt::Key_Up: moveSelected(0, -step); return;
    case Qt::Key_Down: moveSelected(0, step); return;
    case Qt::Key_Delete: deleteSelected(); return;
    default: QDialog::keyPressEvent(e);
  }
}

// Uses a local modal dialog. The template changes only on OK, as one undo step.
void TfrmReportDesigner::pageSetup() {
  QDialog dlg(this);
  dlg.setWindowTitle(QStringLiteral("页面设置"));
  auto* form = new QFormLayout(&dlg);
  auto spin = [&](const char* caption, double v) {
    auto* s = new QDoubleSpinBox(&dlg);
    s->setRange(0, 2000);
    s->setDecimals(1);
    s->setValue(v);
    form->addRow(QString::fromUtf8(caption), s);
    return s;
  };
  auto* paper = new QComboBox(&dlg);
  paper->addItems({QStringLiteral("自定义"), QStringLiteral("A4 (210×297)"), QStringLiteral("A5 (148×210)"),
                   QStringLiteral("三等分 (241×93)"), QStringLiteral("二等分 (241×140)")});
  form->addRow(QStringLiteral("纸张"), paper);
  auto* w = spin("宽度(mm)", model_.page.width);
  auto* h = spin("高度(mm)", model_.page.height);
  connect(paper, QOverload<int>::of(&QComboBox::activated), &dlg, [=](int i) {
    // Rows follow the combo's order. Row 0, custom, leaves the spin boxes as they are.
    static const double sizes[][2] = {{0, 0}, {210, 297}, {148, 210}, {241, 93}, {241, 140}};
    if (i > 0) {
      w->setValue(sizes[i][0]);
      h->setValue(sizes[i][1]);
    }
  });
  auto* landscape = new QCheckBox(QStringLiteral("横向"), &dlg);
  landscape->setChecked(model_.page.landscape);
  form->addRow(QString(), landscape);
  auto* ml = spin("左边距(mm)", model_.page.marginLeft);
  auto* mt = spin("上边距(mm)", model_.page.marginTop);
  auto* mr = spin("右边距(mm)", model_.page.marginRight);
  auto* mb = spin("下边距(mm)", model_.page.marginBottom);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  form->addRow(box);
  connect(box, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  if (dlg.exec() != QDialog::Accepted) return;
  change(
      [&](ReportTemplate& t) {
        // Width and height are kept at 10 mm or more; margins are stored as entered.
        t.page.width = std::max(10.0, w->value());
        t.page.height = std::max(10.0, h->value());
        t.page.landscape = landscape->isChecked();
        t.page.marginLeft = ml->value();
        t.page.marginTop = mt->value();
        t.page.marginRight = mr->value();
        t.page.marginBottom = mb->value();
      },
      QStringLiteral("页面设置"));
}

// Lays out the whole report with the sample data and shows only its first page. With no pages, the
// previous picture and message stay.
void TfrmReportDesigner::refreshPreview() {
  try {
    const ReportDocument doc = layoutReport(model_, data_);
    if (doc.pages.empty()) return;
    const QImage img = renderPageImage(doc.pages.front(), 40);
    preview_->setPixmap(QPixmap::fromImage(img));
    previewError_.clear();
  } catch (const std::exception& e) {
    // A ReportError shows its own message, and any other exception shows what(). The picture is
    // cleared so the text shows.
    const auto* r = dynamic_cast<const ReportError*>(&e);
    previewError_ = r ? r->message() : QString::fromUtf8(e.what());
    preview_->setPixmap(QPixmap());
    preview_->setText(previewError_);
  }
}

// The dialog works on a copy. `t` is replaced only when the dialog is accepted through "保存";
// closing or rejecting leaves it untouched.
bool editTemplate(QWidget* parent, ReportTemplate& t, const ReportData& data) {
  TfrmReportDesigner d(t, data, parent);
  if (ui::runModal(d) != QDialog::Accepted) return false;
  t = d.reportTemplate();
  return true;
}

}  // namespace qm::printing
