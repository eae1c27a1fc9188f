// The widgets of TfrmBaseBillForm: toolbar, title band with the stamps,
// header panel, scan band, line grid with its pop-up menu, totals band.

#include <QAction>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "bills/BaseBillForm.h"
#include "ui/CommandIcons.h"
#include "bills/BillLineGrid.h"
#include "forms/base/LookupField.h"

namespace qm::ui {

namespace {

// A stamp: a rounded frame with the text, slightly turned, in red for an
// audited bill and in grey for a draft.
QPixmap stampPixmap(const QString& text, const QColor& colour) {
  // The pixmap is drawn at twice its logical size and tagged with ratio 2, so the 112×52 stamp
  // stays sharp on high-density screens while the painter still works in logical units.
  const qreal ratio = 2.0;
  QPixmap pm(QSize(112, 52) * ratio);
  pm.setDevicePixelRatio(ratio);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // Moves the origin to the middle (56, 26) of the 112×52 area so the turn happens about the
  // stamp's centre; the box (-48, -18, 96, 36) then spans 8..104 by 8..44 before turning, which
  // leaves room for the tilted corners.
  p.translate(56, 26);
  p.rotate(-12);
  QPen pen(colour, 3);
  p.setPen(pen);
  const QRectF box(-48, -18, 96, 36);
  p.drawRoundedRect(box, 7, 7);
  // A second, thinner frame inset by 4 on each side (88×28) gives the stamp its double ring.
  p.setPen(QPen(colour, 1));
  p.drawRoundedRect(box.adjusted(4, 4, -4, -4), 4, 4);
  QFont f = p.font();
  f.setPixelSize(17);
  f.setBold(true);
  p.setFont(f);
  // The text is centred in the outer box under the same rotation, so it tilts with the frame.
  p.drawText(box, Qt::AlignCenter, text);
  return pm;
}

// The icon is looked up from both the object name and the caption; NoFocus keeps keyboard focus in
// the header or grid when a toolbar button is clicked.
QToolButton* toolButton(const QString& name, const QString& caption, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  b->setIconSize(QSize(20, 20));
  b->setIcon(commandIcon(commandIconName(name, caption)));
  b->setMinimumHeight(30);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

// Required fields get a red caption; the others keep the default colour.
QLabel* captionLabel(const QString& text, bool required, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  if (required) l->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0);"));
  return l;
}

}  // namespace

// Order matters: this must run before a kind's constructor calls the add… methods, since they
// place widgets through header_, scan_ and totals_ set here. The toolbar sits outside the padded
// body, and the grid gets stretch 1 so it takes all spare height.
void TfrmBaseBillForm::buildLayout() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(buildToolbar());

  auto* body = new QWidget(this);
  body->setObjectName(QStringLiteral("pnlBody"));
  auto* v = new QVBoxLayout(body);
  v->setContentsMargins(10, 4, 10, 6);
  v->setSpacing(4);
  v->addWidget(buildTitleBand());

  auto* headerPanel = new QFrame(body);
  headerPanel->setObjectName(QStringLiteral("pnlHeader"));
  header_ = new QGridLayout(headerPanel);
  header_->setContentsMargins(0, 2, 0, 2);
  header_->setHorizontalSpacing(6);
  header_->setVerticalSpacing(5);
  v->addWidget(headerPanel);

  auto* scanPanel = new QFrame(body);
  scanPanel->setObjectName(QStringLiteral("pnlScan"));
  scan_ = new QHBoxLayout(scanPanel);
  scan_->setContentsMargins(0, 2, 0, 2);
  edtSN = new QLineEdit(scanPanel);
  edtSN->setObjectName(QStringLiteral("edtSN"));
  edtSN->setMinimumWidth(200);
  edtSN->setMaximumWidth(260);
  edtSN->setPlaceholderText(QStringLiteral("扫描或输入条码后按回车"));
  FormBehaviour::keepEnter(edtSN);
  auto* snCaption = new QLabel(QStringLiteral("扫描条码"), scanPanel);
  snCaption->setStyleSheet(QStringLiteral("font-weight: bold;"));
  scan_->addWidget(snCaption);
  scan_->addWidget(edtSN);
  scan_->addSpacing(16);
  // addScanWidget inserts at count() - 1, just before this stretch, so a kind's scan widgets
  // follow edtSN and its spacing in call order.
  scan_->addStretch(1);  // the bill kind's widgets go before it
  v->addWidget(scanPanel);

  strGrid = new BillLineGrid(body);
  v->addWidget(strGrid, 1);

  auto* totalsPanel = new QFrame(body);
  totalsPanel->setObjectName(QStringLiteral("pnlBottom"));
  totals_ = new QHBoxLayout(totalsPanel);
  totals_->setContentsMargins(0, 4, 0, 0);
  // The leading stretch pushes every total field added later by addTotalField to the right edge.
  totals_->addStretch(1);
  v->addWidget(totalsPanel);
  outer->addWidget(body, 1);

  // the grid's pop-up menu
  pmGrid = new QMenu(this);
  pmGrid->setObjectName(QStringLiteral("pmGrid"));
  actPrintBill = pmGrid->addAction(QStringLiteral("打印单据"));
  actDeleteLine = pmGrid->addAction(QStringLiteral("删除选中行"));
  actCopyGrid = pmGrid->addAction(QStringLiteral("复制表格信息"));
  pmGrid->addSeparator();
  actAddLine = pmGrid->addAction(QStringLiteral("增加表格行"));
  // Hidden from creation, so "增加表格行" is absent from the pop-up menu unless made visible later.
  actAddLine->setVisible(false);
  actClearGrid = pmGrid->addAction(QStringLiteral("清除表格数据"));
  actPrintBill->setObjectName(QStringLiteral("N1"));
  actDeleteLine->setObjectName(QStringLiteral("N2"));
  actCopyGrid->setObjectName(QStringLiteral("N3"));
  actAddLine->setObjectName(QStringLiteral("N5"));
  actClearGrid->setObjectName(QStringLiteral("N6"));
  strGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area the request position is in viewport coordinates, so it is mapped from the
  // viewport, not the grid, to place the menu under the cursor.
  connect(strGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { pmGrid->popup(strGrid->viewport()->mapToGlobal(at)); });
  connect(actPrintBill, &QAction::triggered, this, &TfrmBaseBillForm::PrintCommand);
  connect(actDeleteLine, &QAction::triggered, this, &TfrmBaseBillForm::DeleteLineCommand);
  connect(actCopyGrid, &QAction::triggered, this, &TfrmBaseBillForm::CopyGridCommand);
  connect(actAddLine, &QAction::triggered, this, &TfrmBaseBillForm::AddLineCommand);
  connect(actClearGrid, &QAction::triggered, this, &TfrmBaseBillForm::ClearGridCommand);
  // Finishing the last line of the grid runs the same save sequence as the Save button.
  connect(strGrid, &BillLineGrid::lastLineDone, this, &TfrmBaseBillForm::SaveCommand);

  // The pnlToolbar gradient only paints because the toolbar widget sets WA_StyledBackground;
  // read-only total boxes and the code field get a grey background to mark them as not typed into.
  setStyleSheet(QStringLiteral(
      "QWidget#pnlToolbar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
      "stop:0 #fdfdfd, stop:1 #e8eef5); border-bottom: 1px solid #c9d3de; }"
      "QWidget#pnlToolbar QToolButton { padding: 4px 12px; border: 1px solid transparent; "
      "border-radius: 3px; font-size: 13px; }"
      "QWidget#pnlToolbar QToolButton:hover { background: #dbe9f7; border-color: #a9c4e0; }"
      "QWidget#pnlToolbar QToolButton:disabled { color: #a0a0a0; }"
      "QFrame#pnlBottom QLineEdit:read-only, QLineEdit#edtCode { background: #f0f0f0; }"));
}

QWidget* TfrmBaseBillForm::buildToolbar() {
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("pnlToolbar"));
  bar->setAttribute(Qt::WA_StyledBackground);
  auto* h = new QHBoxLayout(bar);
  h->setContentsMargins(8, 4, 8, 4);
  h->setSpacing(2);
  // The padding spaces widen the New button relative to the others.
  btnAdd = toolButton(QStringLiteral("btnAdd"), QStringLiteral("      新建      "), bar);
  btnSave = toolButton(QStringLiteral("btnSave"), QStringLiteral("保存"), bar);
  btnSH = toolButton(QStringLiteral("btnSH"), QStringLiteral("审核"), bar);
  btnPrint = toolButton(QStringLiteral("btnPrint"), QStringLiteral("打印"), bar);
  btnMore = toolButton(QStringLiteral("btnMore"), QStringLiteral("更多"), bar);
  btnClose = toolButton(QStringLiteral("btnClose"), QStringLiteral("关闭"), bar);
  // The list order here is the left-to-right order of the buttons.
  for (QToolButton* b : {btnAdd, btnSave, btnSH, btnPrint, btnMore, btnClose}) h->addWidget(b);
  h->addStretch(1);

  pmMore = new QMenu(this);
  pmMore->setObjectName(QStringLiteral("pmMore"));
  actColumnSettings = pmMore->addAction(QStringLiteral("表格列设置"));
  // With InstantPopup a click opens the menu at once; the More button has no clicked handler of
  // its own.
  btnMore->setMenu(pmMore);
  btnMore->setPopupMode(QToolButton::InstantPopup);

  connect(btnAdd, &QToolButton::clicked, this, &TfrmBaseBillForm::NewCommand);
  connect(btnSave, &QToolButton::clicked, this, &TfrmBaseBillForm::SaveCommand);
  connect(btnSH, &QToolButton::clicked, this, &TfrmBaseBillForm::AuditCommand);
  connect(btnPrint, &QToolButton::clicked, this, &TfrmBaseBillForm::PrintCommand);
  // Closing goes through close(), so closeEvent still runs its checks rather than the window
  // simply hiding.
  connect(btnClose, &QToolButton::clicked, this, [this] { close(); });
  connect(actColumnSettings, &QAction::triggered, this, &TfrmBaseBillForm::ColumnSettingsCommand);
  return bar;
}

QWidget* TfrmBaseBillForm::buildTitleBand() {
  auto* band = new QWidget(this);
  band->setObjectName(QStringLiteral("pnlTitle"));
  auto* grid = new QGridLayout(band);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(6);

  lbTitle = new QLabel(band);
  lbTitle->setObjectName(QStringLiteral("lbTitle"));
  QFont f = lbTitle->font();
  f.setPixelSize(20);
  f.setBold(true);
  lbTitle->setFont(f);
  lbTitle->setAlignment(Qt::AlignCenter);
  lbTitle->setMinimumHeight(34);

  imgYes = new QLabel(band);
  imgYes->setObjectName(QStringLiteral("imgYes"));
  imgYes->setPixmap(stampPixmap(QStringLiteral("已审核"), QColor(214, 32, 32)));
  imgNo = new QLabel(band);
  imgNo->setObjectName(QStringLiteral("imgNo"));
  imgNo->setPixmap(stampPixmap(QStringLiteral("未审核"), QColor(140, 140, 140)));
  // Only the not-audited stamp shows until showAudited is called.
  imgYes->hide();

  edtCode = new QLineEdit(band);
  edtCode->setObjectName(QStringLiteral("edtCode"));
  edtCode->setReadOnly(true);
  dDate = new QDateEdit(band);
  dDate->setObjectName(QStringLiteral("dDate"));
  dDate->setCalendarPopup(true);
  dDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  edtMyCode = new QLineEdit(band);
  edtMyCode->setObjectName(QStringLiteral("edtMyCode"));

  // the title across, the stamps at its right, the three fields under it
  grid->addWidget(lbTitle, 0, 0, 1, 6);
  // the two stamps lie on the same spot; one of them shows
  auto* stamps = new QWidget(band);
  stamps->setFixedSize(112, 52);
  // Both stamps are reparented into one fixed-size holder at the same geometry, so they overlap
  // exactly and showAudited decides which is visible.
  imgYes->setParent(stamps);
  imgNo->setParent(stamps);
  imgYes->setGeometry(0, 0, 112, 52);
  imgNo->setGeometry(0, 0, 112, 52);
  // Spanning two rows lets the stamp sit beside both the title and the code/date/reference row.
  grid->addWidget(stamps, 0, 6, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
  // Registering the captions lets captionOf find them for the title-band fields as for header and
  // total fields.
  captions_.insert(edtCode, captionLabel(QStringLiteral("单据编号"), false, band));
  captions_.insert(dDate, captionLabel(QStringLiteral("业务日期"), false, band));
  captions_.insert(edtMyCode, captionLabel(QStringLiteral("自定义单号"), false, band));
  grid->addWidget(captions_.value(edtCode), 1, 0);
  grid->addWidget(edtCode, 1, 1);
  grid->addWidget(captions_.value(dDate), 1, 2);
  grid->addWidget(dDate, 1, 3);
  grid->addWidget(captions_.value(edtMyCode), 1, 4);
  grid->addWidget(edtMyCode, 1, 5);
  // Code and own reference widen twice as fast as the date; the stamp column takes the rest.
  grid->setColumnStretch(1, 2);
  grid->setColumnStretch(3, 1);
  grid->setColumnStretch(5, 2);
  grid->setColumnStretch(6, 1);

  // handler and note: every bill has them; the bill kind places them
  edtEmp = new LookupField(this);
  edtEmp->setObjectName(QStringLiteral("edtEmp"));
  connect(edtEmp, &LookupField::chooseRequested, this, &TfrmBaseBillForm::ChooseHandler);
  edtNote = new QLineEdit(this);
  edtNote->setObjectName(QStringLiteral("edtNote"));
  return band;
}

// Each logical column takes two grid columns: the label at 2·column and the field from 2·column+1
// over 2·span−1 columns; for column 1 with span 2 the label is at 2 and the field covers 3..5,
// taking the next column's label slot too.
void TfrmBaseBillForm::addHeaderField(int row, int column, const QString& caption, QWidget* field,
                                      bool required, int span) {
  QLabel* label = captionLabel(caption, required, header_->parentWidget());
  captions_.insert(field, label);
  header_->addWidget(label, row, column * 2);
  header_->addWidget(field, row, column * 2 + 1, 1, span * 2 - 1);
  // Only field columns stretch, so labels keep their natural width.
  header_->setColumnStretch(column * 2 + 1, 1);
}

void TfrmBaseBillForm::addScanWidget(QWidget* w) { scan_->insertWidget(scan_->count() - 1, w); }

void TfrmBaseBillForm::addTotalField(const QString& caption, QWidget* field) {
  QLabel* label = captionLabel(caption, false, totals_->parentWidget());
  captions_.insert(field, label);
  totals_->addWidget(label);
  totals_->addWidget(field);
  // The gap keeps each caption-and-box pair apart from the next.
  totals_->addSpacing(10);
}

// Exactly one of the two overlapping stamps is visible after this call.
void TfrmBaseBillForm::showAudited(bool audited) {
  imgYes->setVisible(audited);
  imgNo->setVisible(!audited);
}

}  // namespace qm::ui
