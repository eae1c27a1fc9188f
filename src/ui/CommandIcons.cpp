/*
 * Makes toolbar and menu icons from SVG files in the ":/icons/" resource, drawn as flat
 * single-colour shapes. A control's command name is found from its object name, then from its bare
 * caption, then from a keyword in that caption; the name picks both the SVG and its colour.
 * SymbolicIconEngine renders on demand at the requested pixel size and recolours the shape with a
 * SourceIn fill. Every engine shares one renderer per name from a cache that lasts for the whole
 * run. applyCommandIcons walks a window's buttons and menu actions and gives icons only to those
 * that have none.
 */
#include "ui/CommandIcons.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTabBar>
#include <QToolButton>
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>

namespace qm::ui {

namespace {

const QColor kBlue(0x2f, 0x6f, 0xd6);
const QColor kGreen(0x2e, 0x9b, 0x57);
const QColor kRed(0xd6, 0x45, 0x41);
const QColor kOrange(0xe0, 0x85, 0x1a);
const QColor kSlate(0x55, 0x62, 0x7a);
const QColor kDisabled(0xb4, 0xba, 0xc4);

// For example, "edit-delete" becomes ":/icons/edit-delete.svg".
QString resourcePath(const QString& name) { return QStringLiteral(":/icons/") + name + ".svg"; }

// The colour a command's icon is drawn in: adding and confirming green,
// removing red, undoing orange, leaving and secondary commands slate, the
// rest blue.
QColor colourOf(const QString& name) {
  static const QHash<QString, QColor> colours = {
      {"document-new", kGreen},       {"document-save", kGreen},
      {"object-select", kGreen},      {"x-office-spreadsheet", kGreen},
      {"list-add", kGreen},           {"media-playback-start", kGreen},
      {"emblem-ok", kGreen},          {"changes-allow", kGreen},
      {"edit-delete", kRed},          {"user-trash", kRed},
      {"list-remove", kRed},          {"edit-undo", kOrange},
      {"dialog-warning", kOrange},    {"document-revert", kOrange},
      {"window-close", kSlate},       {"application-exit", kSlate},
      {"process-stop", kSlate},       {"view-more", kSlate},
      {"edit-clear", kSlate},         {"view-conceal", kSlate},
      {"system-reboot", kSlate},      {"system-log-out", kSlate},
      {"system-lock-screen", kSlate}, {"view-refresh", kSlate},
  };
  // Any name not in the table falls back to blue, including names the resource does not have.
  return colours.value(name, kBlue);
}

// The SVG renderers, one per name for the whole run (null when the set
// has no such icon).
QSvgRenderer* renderer(const QString& name) {
  // A failed lookup is cached too, as a null pointer, so a missing or invalid file is checked only
  // once per name. The cache owns each renderer and never removes entries, and rehashing moves
  // only the shared_ptr, so the raw pointers handed out stay valid for the run.
  static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
  auto it = cache.find(name);
  if (it == cache.end()) {
    std::shared_ptr<QSvgRenderer> r;
    if (QFile::exists(resourcePath(name))) {
      r = std::make_shared<QSvgRenderer>(resourcePath(name));
      if (!r->isValid()) r.reset();
    }
    it = cache.insert(name, r);
  }
  return it->get();
}

QImage drawn(const QString& name, const QColor& colour, const QSize& pixels) {
  QSvgRenderer* r = renderer(name);
  // An unknown name or an empty size gives a null image, which commandPixmap checks for.
  if (!r || pixels.isEmpty()) return {};
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The symbolic pictures are square; keep them so in any box.
  const int side = std::min(pixels.width(), pixels.height());
  // For example, a 48×32 box draws a 32×32 picture at x 8, y 0.
  r->render(&p, QRectF((pixels.width() - side) / 2.0, (pixels.height() - side) / 2.0, side, side));
  // SourceIn keeps the drawn shape's alpha and replaces its colour, so the SVG's own colours are
  // ignored and only its coverage counts.
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  p.fillRect(image.rect(), colour);
  return image;
}

class SymbolicIconEngine : public QIconEngine {
 public:
  SymbolicIconEngine(QString name, QColor colour) : name_(std::move(name)), colour_(colour) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    // The picture is drawn at device pixels, for example 32×32 for a 16×16 rect at ratio 2, and
    // drawImage into the logical rect scales it back. Without a device the ratio is 1.
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QImage image = drawn(name_, colourFor(mode), rect.size() * dpr);
    painter->drawImage(QRectF(rect), image);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    // A plain pixmap request is treated as scale 1, so its size is used as device pixels.
    return scaledPixmap(size, mode, state, 1.0);
  }
  // `size` is in device pixels already (QIcon::pixmap multiplies it by the
  // ratio); the picture is drawn at exactly that size.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
    QPixmap pm = QPixmap::fromImage(drawn(name_, colourFor(mode), size));
    pm.setDevicePixelRatio(scale);
    return pm;
  }
  // The SVG is drawn at any size requested, so the requested size is always the actual size.
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
  // The copy keeps the name and colour and reaches the same cached renderer.
  QIconEngine* clone() const override { return new SymbolicIconEngine(name_, colour_); }
  QString key() const override { return QStringLiteral("quillmar-symbolic"); }
  QString iconName() override { return name_; }
  // An engine whose name has no valid SVG counts as a null icon.
  bool isNull() override { return renderer(name_) == nullptr; }

 private:
  // Disabled draws in the fixed grey whatever the command's colour; Selected divides the colour's
  // brightness by 1.15; every other mode uses the colour as given.
  QColor colourFor(QIcon::Mode mode) const {
    if (mode == QIcon::Disabled) return kDisabled;
    if (mode == QIcon::Selected) return colour_.darker(115);
    return colour_;
  }
  QString name_;
  QColor colour_;
};

// "保存(&S)" → "保存", "关于..." → "关于", "确 定" → "确定".
QString bareCaption(QString caption) {
  // The pattern removes a bracketed accelerator such as "(&S)" as a whole, or else a bare "&".
  // ASCII and full-width spaces go next, then trailing periods and ellipsis characters, so
  // "打开(&O)..." becomes "打开".
  static const QRegularExpression accel(QStringLiteral("\\(&.\\)|&"));
  caption.remove(accel);
  caption.remove(QLatin1Char(' '));
  caption.remove(QChar(0x3000));
  while (caption.endsWith(QLatin1Char('.')) || caption.endsWith(QChar(0x2026))) caption.chop(1);
  return caption;
}

// Commands by the object name of their control or menu item.
const QHash<QString, QString>& iconsByName() {
  // Keys are lower-cased here, and commandIconName lower-cases the name it looks up, so object
  // names match whatever their case. The table is built once, on first use.
  static const QHash<QString, QString> names = [] {
    QHash<QString, QString> n;
    const auto add = [&](const char* icon, std::initializer_list<const char*> objects) {
      for (const char* o : objects)
        n.insert(QString::fromLatin1(o).toLower(), QString::fromLatin1(icon));
    };
    // Buttons of pages and dialogs.
    add("document-new", {"btnAdd", "btnNew", "btnAddRow", "btnAddSibling"});
    add("tab-new", {"btnAddChild"});
    add("document-edit", {"btnMod", "btnEdit"});
    add("edit-delete", {"btnDel", "btnDelete", "btnDelRow"});
    add("view-reveal", {"btnView", "btnShow"});
    add("view-conceal", {"btnHide", "btnChartHide"});
    add("view-refresh", {"btnRefresh"});
    add("x-office-spreadsheet", {"btnExcel"});
    add("document-save-as", {"btnExport", "btnChartExport"});
    add("document-print", {"btnPrint"});
    add("document-print-preview", {"btnPreview"});
    add("x-office-drawing", {"btnDesign"});
    add("insert-text", {"btnRename", "btnModCode", "btnModName"});
    add("document-open", {"btnImport", "btnOpen", "btnFile", "btnLoad"});
    add("folder-open", {"btnAutoDir"});
    add("view-sort-ascending", {"btnOrder"});
    add("object-select", {"btnSh", "btnAudit", "btnOK", "btnConfirm"});
    add("edit-undo", {"btnNoSh"});
    add("view-more", {"btnSet", "btnMore"});
    add("window-close", {"btnClose", "btnExit", "btnQuit"});
    add("process-stop", {"btnCancel"});
    add("document-save", {"btnSave", "btnSaveQX"});
    add("edit-select-all", {"btnAll"});
    add("edit-clear", {"btnNone", "btnClear"});
    add("system-search", {"btnSearch", "btnQuery"});
    add("edit-find", {"btnSelect", "btnSelectSP"});
    add("accessories-calculator", {"btnSelectPrice", "btnCount"});
    add("folder", {"btnClass"});
    add("dialog-warning", {"btnWarn"});
    add("changes-allow", {"btnUnlock"});
    add("document-page-setup", {"btnTemplate"});
    add("media-playback-start", {"btnStart", "btnRun", "btnGenerate"});
    add("avatar-default", {"btnLogin"});
    add("network-server", {"btnLan"});
    add("printer", {"btnLabel"});
    add("help-browser", {"btnHelp"});
    add("x-office-presentation", {"btnChart"});
    add("drive-harddisk", {"btnBackup"});
    add("list-add", {"btnAddBand"});
    add("dialog-password", {"btnPassword"});
    // The main menu.
    add("preferences-system", {"mmSysSet"});
    add("system-users", {"mmOperMan", "mmEmp", "mmEmpSum"});
    add("dialog-question", {"mmModWenTi"});
    add("dialog-password", {"mmModPas"});
    add("drive-harddisk", {"mmBackup"});
    add("document-revert", {"mmRest"});
    add("applications-utilities", {"mmSQL"});
    add("user-trash", {"mmClean"});
    add("window-close", {"mmClose"});
    add("system-reboot", {"N9"});
    add("system-lock-screen", {"mmLock"});
    add("application-exit", {"mmOut"});
    add("package-x-generic", {"mmSpInfo"});
    add("x-office-address-book", {"mmCustom", "mmInOutDetailByUnit", "mmkhsum"});
    add("go-home", {"mmCkInfo"});
    add("accessories-calculator", {"mmZlBank", "mmBankDetail"});
    add("view-list-bullet", {"mmColor", "mmPinPai", "mmSpKG", "mmDW", "mmMoneyType", "mmShType",
                             "mmCarNO", "mmOutType", "mmInType"});
    add("folder-download", {"mmCKJH"});
    add("mail-reply-sender", {"mmCKTH"});
    add("send-to", {"mmSXCH"});
    add("edit-undo", {"mmSXTH"});
    add("emblem-default", {"mmCKPD"});
    add("object-flip-horizontal", {"mmCKDB"});
    add("document-save", {"mmSPRK"});
    add("mail-send", {"mmSPCK"});
    add("system-search", {"mmViewStock"});
    add("x-office-spreadsheet", {"mmJXCSUM", "mmYs", "mmYf"});
    add("x-office-document",
        {"mmJXCDetail", "mmSXCHDetail", "mmSXTHDetail", "mmCKJHDetail", "mmCKTHDetail",
         "mmSPRKDetail", "mmSPCKDetail", "mmKCPDDetail", "mmCKDBDetail", "mmDaySaleBill",
         "mmMonthSaleBill", "mmYearSaleBill"});
    add("x-office-calendar", {"mmInitGetMoney", "mmInitPayMoney", "mmDaySaleReport",
                              "mmMonthSaleReport", "mmYearSaleReport"});
    add("folder-download", {"mmYsMoney"});
    add("send-to", {"mmYfMoney"});
    add("value-increase", {"mmSXSK"});
    add("mail-send", {"mmJHFK"});
    add("view-list", {"mmSZMoney"});
    add("x-office-presentation", {"mmCKCount", "mmXSCount", "mmOtherCount", "mmSpLR", "mmBillLR"});
    add("package-x-generic", {"mmDaySale", "mmMonthSale", "mmYearSale"});
    add("help-browser", {"mmHelp"});
    add("help-about", {"mmAbout"});
    // The template designer's tool bar.
    add("insert-text", {"actAddText"});
    add("insert-object", {"actAddField"});
    add("accessories-calculator", {"actAddCapital"});
    add("list-remove", {"actAddLine"});
    add("view-app-grid", {"actAddRect"});
    add("view-list", {"actAddBarcode"});
    add("insert-image", {"actAddImage"});
    add("edit-delete", {"actDelete"});
    add("edit-undo", {"actUndo"});
    add("edit-redo", {"actRedo"});
    add("document-page-setup", {"actPageSetup"});
    add("document-save", {"actSave"});
    add("window-close", {"actClose"});
    // The pages' "更多" menu.
    add("view-grid", {"mmSetCol"});
    add("view-restore", {"mmDefaultWidth"});
    return n;
  }();
  return names;
}

// Commands by caption, for controls whose name says nothing.
const QHash<QString, QString>& iconsByCaption() {
  // Looked up with the whole bare caption, so "保存(&S)" finds "保存" but "保存单据" does not; captions
  // like that fall through to iconByKeyword.
  static const QHash<QString, QString> captions = [] {
    QHash<QString, QString> c;
    const auto add = [&](const char* icon, std::initializer_list<const char*> texts) {
      for (const char* t : texts) c.insert(QString::fromUtf8(t), QString::fromLatin1(icon));
    };
    add("document-new", {"新建", "新增", "增加", "添加", "新建单据"});
    add("document-edit", {"修改", "编辑"});
    add("edit-delete", {"删除", "删除行"});
    add("list-add", {"增加行", "插入行"});
    add("view-reveal", {"查看", "显示"});
    add("view-refresh", {"刷新"});
    add("x-office-spreadsheet", {"导出", "导出Excel", "导出EXCEL"});
    add("document-print", {"打印", "直接打印"});
    add("document-print-preview", {"打印预览", "预览"});
    add("object-select", {"审核", "确定", "确认"});
    add("edit-undo", {"去审", "反审核", "撤销"});
    add("edit-redo", {"重做"});
    add("view-more", {"更多"});
    add("window-close", {"退出", "关闭", "返回"});
    add("process-stop", {"取消", "停止"});
    add("document-save", {"保存", "保存并新增", "保存格式"});
    add("system-search", {"查询", "搜索", "查找", "开始查询"});
    add("edit-find", {"选择"});
    add("help-browser", {"帮助"});
    add("edit-select-all", {"全选"});
    add("edit-clear", {"全清", "清空", "清除"});
    add("drive-harddisk", {"备份", "开始备份"});
    add("document-revert", {"恢复", "开始恢复"});
    add("folder-open", {"浏览"});
    add("document-open", {"打开", "导入"});
    add("avatar-default", {"登录", "登陆"});
    add("media-playback-start", {"执行", "开始", "生成"});
    add("network-server", {"测试连接"});
    add("go-previous", {"上一步", "上一页"});
    add("go-next", {"下一步", "下一页"});
    add("go-first", {"首页", "第一页"});
    add("go-last", {"末页", "最后一页"});
    add("zoom-in", {"放大"});
    add("zoom-out", {"缩小"});
    add("edit-copy", {"复制"});
    add("edit-paste", {"粘贴"});
    add("go-up", {"上移"});
    add("go-down", {"下移"});
    add("list-add", {"增加表格行"});
    add("zoom-fit-best", {"100%"});
    return c;
  }();
  return captions;
}

// Commands whose caption only contains a telling word ("打印单据",
// "库存汇总提醒"), in the order they are tried.
QString iconByKeyword(const QString& caption) {
  // The first match wins, so order decides. "打印预览" hits "预览" before "打印". "去审核" is undo because
  // "去审" comes before "审核". "库存汇总提醒" gets the warning icon through "提醒" before "汇总".
  // "设置当前库存成本为预设进价" gets the calculator through "价", while "自定义设置当前库存成本" reaches "设置".
  static const std::pair<const char*, const char*> words[] = {
      {"预览", "document-print-preview"}, {"打印", "document-print"},
      {"导出", "document-save-as"},       {"导入", "document-open"},
      {"删除", "edit-delete"},            {"清除", "edit-clear"},
      {"清空", "edit-clear"},             {"复制", "edit-copy"},
      {"刷新", "view-refresh"},           {"增加", "list-add"},
      {"添加", "list-add"},               {"新增", "document-new"},
      {"新建", "document-new"},           {"查询", "system-search"},
      {"查找", "edit-find"},              {"选择", "edit-find"},
      {"提醒", "dialog-warning"},         {"预警", "dialog-warning"},
      {"去审", "edit-undo"},              {"审核", "object-select"},
      {"查看", "view-reveal"},            {"停用", "changes-prevent"},
      {"启用", "changes-allow"},          {"计算", "accessories-calculator"},
      {"修改", "document-edit"},
      {"更改", "document-edit"},          {"保存", "document-save"},
      {"退出", "window-close"},           {"关闭", "window-close"},
      {"帮助", "help-browser"},           {"备份", "drive-harddisk"},
      {"恢复", "document-revert"},        {"简码", "insert-text"},
      {"显示", "view-reveal"},            {"隐藏", "view-conceal"},
      {"价", "accessories-calculator"},   {"设置", "emblem-system"},
      {"统计", "x-office-spreadsheet"},   {"报表", "x-office-document"},
      {"明细", "x-office-document"},      {"汇总", "x-office-spreadsheet"},
  };
  for (const auto& [word, icon] : words)
    if (caption.contains(QString::fromUtf8(word))) return QString::fromLatin1(icon);
  return {};
}

// Skips check boxes, radio buttons and buttons whose parent is a tab bar. It also skips buttons
// that already have an icon, so a second pass never replaces the first icon.
bool wantsIcon(const QAbstractButton* b) {
  if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b)) return false;
  if (qobject_cast<const QTabBar*>(b->parentWidget())) return false;
  if (!b->icon().isNull()) return false;
  // The small "..." buttons of the choosers keep their dots.
  const QString text = b->text().trimmed();
  if (text.isEmpty() || text == QLatin1String("...") || text == QString(QChar(0x2026)))
    return false;
  // Buttons that draw themselves (the home page's tiles) set their own picture.
  if (b->property("ownPicture").toBool()) return false;
  return true;
}

}  // namespace

// The colour comes from the name's entry in the table, blue when there is none.
QIcon commandIcon(const QString& name) { return commandIcon(name, colourOf(name)); }

QIcon commandIcon(const QString& name, const QColor& colour) {
  // An empty or unknown name gives a null QIcon, so callers can test it with isNull.
  if (!hasCommandIcon(name)) return {};
  return QIcon(new SymbolicIconEngine(name, colour));
}

// Empty names are rejected before the cache is consulted, so they never get a cache entry.
bool hasCommandIcon(const QString& name) { return !name.isEmpty() && renderer(name) != nullptr; }

// Draws at size×dpr device pixels and marks the pixmap with dpr, so it paints at size logical
// pixels; size 16 at dpr 1.5 gives a 24×24 image.
QPixmap commandPixmap(const QString& name, const QColor& colour, int size, qreal dpr) {
  const QImage image = drawn(name, colour, QSize(size, size) * dpr);
  if (image.isNull()) return {};
  QPixmap pm = QPixmap::fromImage(image);
  pm.setDevicePixelRatio(dpr);
  return pm;
}

// The object name wins over the caption: a button named "btnOK" with the caption "保存" gets
// object-select. Returns an empty name when name, exact caption and keyword all fail.
QString commandIconName(const QString& objectName, const QString& caption) {
  const QString byName = iconsByName().value(objectName.toLower());
  if (!byName.isEmpty()) return byName;
  const QString bare = bareCaption(caption);
  const QString byCaption = iconsByCaption().value(bare);
  return byCaption.isEmpty() ? iconByKeyword(bare) : byCaption;
}

void applyCommandIcon(QAction* action) {
  // Separators and actions that already have an icon are left alone.
  if (!action || action->isSeparator() || !action->icon().isNull()) return;
  // A submenu's action with no object name gets no icon, so submenu headings are only given one
  // through an object name.
  if (action->menu() && action->objectName().isEmpty()) return;
  const QString name = commandIconName(action->objectName(), action->text());
  if (!name.isEmpty()) action->setIcon(commandIcon(name));
}

void applyCommandIcons(QWidget* window) {
  if (!window) return;
  // findChildren searches the whole tree, so buttons in nested panels are covered, but only those
  // existing at the call; controls made later need another call.
  const auto buttons = window->findChildren<QAbstractButton*>();
  for (QAbstractButton* b : buttons) {
    // A tool bar's button shows its action's icon.
    if (auto* tool = qobject_cast<QToolButton*>(b); tool && tool->defaultAction()) {
      // A tool button's icon comes from its default action, and the action's own check keeps an
      // icon it already has.
      applyCommandIcon(tool->defaultAction());
      continue;
    }
    if (!wantsIcon(b)) continue;
    const QString name = commandIconName(b->objectName(), b->text());
    if (!name.isEmpty()) b->setIcon(commandIcon(name));
  }
  const auto menus = window->findChildren<QMenu*>();
  // Menus are found as children of the window too, so each submenu's actions are reached through
  // its own QMenu.
  for (QMenu* m : menus)
    for (QAction* a : m->actions()) applyCommandIcon(a);
}

}  // namespace qm::ui
