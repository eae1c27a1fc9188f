/*
 * Builds the always-on-top tips window. A bold heading comes first, then a title and note label
 * pair for each entry of kSteps, then a bottom row with the "do not show again" box on the left
 * and the tutorial link on the right. The window reports back in two ways: a link click emits
 * tutorialRequested, and noMoreTips reads the box so the caller can check it after the window
 * closes.
 */
#include "app/StartTip.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qm::ui {

namespace {

// Both texts are UTF-8 literals, turned into QString with fromUtf8 when the labels are built.
struct Step {
  const char* title;
  const char* note;
};

const Step kSteps[] = {
    {"第一步：设置好 基础资料",
     "（点击主页面的基础资料选项卡，设置好 商品资料、客户供应商资料、职员仓库等基础数据即可。）"},
    {"第二步：录出入库单据",
     "（建好以上的基础资料后就可以点击进货管理、销售管理、仓库管理等选项卡进行进货单、销售单或其它"
     "出入库单的录入了）"},
    {"第三步：自动生成统计表",
     "（软件会自动根据录好的出入库单据生成库存报表、进出明细报表、汇总表等相关的明细表与汇总统计表"
     "，"
     "不需要手工计算）"},
    {"第四步：其它项设置",
     "（点击 系统管理选项卡 可以对软件的全局设置，如操作中权限、打印参数设置、一些控制选项等）"},
};

}  // namespace

TfrmStartTip::TfrmStartTip(QWidget* parent) : TfrmBase(parent) {
  setObjectName(QStringLiteral("TfrmStartTip"));
  setWindowTitle(QStringLiteral("提示"));
  // Adds stay-on-top and removes the context-help button from the title bar.
  setWindowFlags((windowFlags() | Qt::WindowStaysOnTopHint) & ~Qt::WindowContextHelpButtonHint);
  setStyleSheet(QStringLiteral("TfrmStartTip { background: white; }"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 18, 24, 16);
  layout->setSpacing(6);

  auto* heading = new QLabel(QStringLiteral("操作流程："), this);
  heading->setObjectName(QStringLiteral("lblHeading"));
  QFont hf = heading->font();
  hf.setBold(true);
  hf.setPointSizeF(hf.pointSizeF() * 1.3);
  heading->setFont(hf);
  layout->addWidget(heading);
  layout->addSpacing(4);

  // n is incremented on each title, so the labels run from lblStep1/lblNote1 to lblStep4/lblNote4,
  // each note sharing its title's number.
  int n = 0;
  for (const Step& s : kSteps) {
    auto* title = new QLabel(QString::fromUtf8(s.title), this);
    title->setObjectName(QStringLiteral("lblStep%1").arg(++n));
    QFont tf = title->font();
    tf.setBold(true);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: #1f5fa8;"));
    auto* note = new QLabel(QString::fromUtf8(s.note), this);
    note->setObjectName(QStringLiteral("lblNote%1").arg(n));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #4a5361; margin-left: 14px;"));
    layout->addWidget(title);
    layout->addWidget(note);
    layout->addSpacing(6);
  }

  cbNoTip_ = new QCheckBox(QStringLiteral("以后不再提示这个窗口"), this);
  cbNoTip_->setObjectName(QStringLiteral("cbNoTip"));
  // The link target is never opened; a click only passes through linkActivated to
  // tutorialRequested.
  lblTutorial_ = new QLabel(QStringLiteral("<a href=\"#\">点击查看使用教程</a>"), this);
  lblTutorial_->setObjectName(QStringLiteral("lblTutorial"));
  lblTutorial_->setCursor(Qt::PointingHandCursor);
  lblTutorial_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  connect(lblTutorial_, &QLabel::linkActivated, this, [this] { emit tutorialRequested(); });

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(cbNoTip_);
  bottom->addStretch();
  bottom->addWidget(lblTutorial_);
  layout->addSpacing(4);
  layout->addLayout(bottom);
  // The width is fixed, so the notes wrap and the height follows the layout.
  setFixedWidth(560);
}

bool TfrmStartTip::noMoreTips() const { return cbNoTip_->isChecked(); }

}  // namespace qm::ui
