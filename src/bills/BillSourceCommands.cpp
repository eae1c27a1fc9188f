// TfrmBaseBillForm: lines copied from a source bill and the recent prices
// of a line.

#include <QAction>
#include <QMenu>

#include "bills/BaseBillForm.h"
#include "bills/BillLineCells.h"
#include "bills/BillLineGrid.h"
#include "bills/SourceBillWindows.h"
#include "engine/bills/SourceBills.h"
#include "forms/base/LookupField.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

// Kinds with no source kinds get no separator and no actions; otherwise there is one action per
// source, named "actFrom" plus the kind code.
void TfrmBaseBillForm::addSourceCommands() {
  const std::vector<bills::BillKind> sources = bills::sourceKindsOf(billKind());
  if (sources.empty()) return;
  pmMore->addSeparator();
  for (bills::BillKind source : sources) {
    QAction* a = pmMore->addAction(bills::copyFromSourceText(source));
    a->setObjectName(QStringLiteral("actFrom") + bills::billKindCode(source));
    connect(a, &QAction::triggered, this, [this, source] { CopyFromSource(source); });
  }
}

// Returns the number of lines written; in view mode or when the chooser is cancelled it returns 0
// and the grid is untouched.
int TfrmBaseBillForm::CopyFromSource(bills::BillKind source) {
  if (FOpt == optView) return 0;
  TfrmSelectDBill chooser(dm_, source, this);
  chooser.ShowMe();
  if (!chooser.FIsSelect) return 0;
  const std::vector<bills::BillLine> marked = chooser.markedLines();
  // The open editor is committed before the clear, so a pending edit is not written back over the
  // copied lines.
  strGrid->commitOpenEditor();
  // Copying replaces the bill's lines instead of appending to them.
  strGrid->clearLines();
  const bills::LineLayout layout = kindInfo().layout;
  int copied = 0;
  for (const bills::BillLine& l : marked) {
    if (copied >= strGrid->lineCount()) {
      ShowWarning(kMsgGridFull);
      break;
    }
    ++copied;
    writeLine(*strGrid, copied, bills::copyLineFromSource(billKind(), source, l), layout,
              formats_);
  }
  afterLinesChanged();
  return copied;
}

void TfrmBaseBillForm::ChooseRecentPrice() {
  if (FOpt == optView || !bills::hasRecentPrices(billKind())) return;
  const int line = strGrid->currentLine();
  if (!partner_ || partner_->code().trimmed().isEmpty()) {
    const bills::BillKind k = billKind();
    ShowInfo(k == bills::BillKind::XT   ? kMsgChooseReturnCustomer
             : k == bills::BillKind::XS ? kMsgChooseCustomer
                                        : kMsgChooseSupplier);
    return;
  }
  // With no current line (0) the code is blank and the goods message is shown.
  const QString spCode = line > 0 ? strGrid->cell(line, 1).trimmed() : QString();
  if (spCode.isEmpty()) {
    ShowInfo(kMsgChooseLineGoods);
    return;
  }
  try {
    TfrmQueryPrice prices(dm_, billKind(), spCode, partner_->code().trimmed(), this);
    prices.ShowMe();
    // A cancelled price dialog leaves FstrPrice empty; an unparsable price is also ignored and the
    // grid is left unchanged.
    if (prices.FstrPrice.isEmpty()) return;
    const std::optional<Money> price = Money::parse(prices.FstrPrice);
    if (!price) return;
    strGrid->setCell(line, lineColumns(kindInfo().layout).price, price->format(formats_.price));
    recalculate();
  } catch (const std::exception& e) {
    ShowInfo(errorText(e, QStringLiteral("查询近期价格失败：")));
  }
}

}  // namespace qm::ui
