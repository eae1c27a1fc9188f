/*
 * Imports the rows of one spreadsheet sheet into the goods, trading-unit or employee table.
 * importTargetInfo hands out a fixed description per target, built once, holding the mapped fields
 * in INSERT order, the choices, captions and messages. importSheet resolves each field to a sheet
 * column through the mapping. Then, in one transaction, it checks the class, reads column lengths
 * from the database catalogue, and checks every row before the first insert. The transaction is
 * committed only after every row is inserted. Each problem comes back as an ImportOutcome rather
 * than an exception, and progress runs over twice the row count: first checking, then writing.
 */
#include "engine/masterdata/MasterImport.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>

#include "engine/common/Pinyin.h"
#include "engine/db/Database.h"

namespace qm::masterdata {

namespace {

// The help texts are joined with a carriage return before each line feed.
const QString kCrLf = QStringLiteral("\r\n");

// Column and box names are ASCII, while the label is UTF-8 Chinese text; only the code and name
// fields pass required as true.
ImportField text(const char* column, const char* label, const char* box, bool required = false) {
  return ImportField{QLatin1String(column), QString::fromUtf8(label), QLatin1String(box),
                     ImportValue::Text, required};
}
// A Price, Count or Date field, never required.
ImportField valued(const char* column, const char* label, const char* box, ImportValue v) {
  return ImportField{QLatin1String(column), QString::fromUtf8(label), QLatin1String(box), v,
                     false};
}

const QString kFilter = QStringLiteral("EXCEL文件 (*.xls *.xlsx *.XLS *.XLSX);;XLS (*.xls);;XLSX (*.xlsx)");

// The order of fields is the order of the INSERT's first columns, and importSheet takes the first
// two as code and name, so code and name must stay first.
ImportTargetInfo goodsInfo() {
  ImportTargetInfo i;
  i.target = ImportTarget::Goods;
  i.dialogClass = QStringLiteral("TfrmExcelToSp");
  i.caption = QStringLiteral("商品资料导入");
  i.table = QStringLiteral("ZLSPINFO");
  i.classTable = QStringLiteral("ZlSpClass");
  i.codeColumn = QStringLiteral("SPCODE");
  i.nameColumn = QStringLiteral("SPNAME");
  using V = ImportValue;
  i.fields = {text("SPCODE", "商品编码", "cbbSpCode", true),
              text("SPNAME", "商品名称", "cbbSpName", true),
              text("SPPINPAI", "品牌", "cbbPinPai"),
              text("SPCOLOR", "颜色", "cbbColor"),
              text("SPKG", "规格型号", "cbbSpKg"),
              text("SPSN", "商品条码", "cbbSpSn"),
              text("SPDW", "计量单位", "cbbSpDw"),
              valued("SPINPRICE", "成本单价", "cbbSpInPrice", V::Price),
              valued("SPOUTPRICE", "送货单价", "cbbSpOutPrice", V::Price),
              text("SPNOTE", "备注", "cbbSpNote"),
              valued("SPLOW", "库存下限", "cbbLOW", V::Count),
              valued("SPHI", "库存上限", "cbbHI", V::Count)};
  i.classLabel = QStringLiteral("所属类别");
  i.classBox = QStringLiteral("cbbSpClass");
  i.stateLabel = QStringLiteral("使用状态");
  i.stateBox = QStringLiteral("cbbSpState");
  i.stateChoices = {QStringLiteral("启用"), QStringLiteral("停用")};
  i.needCode = QStringLiteral("请选择商品编码对应的EXCEL列。");
  i.needName = QStringLiteral("请选择商品名称对应的EXCEL列。");
  i.needClass = kImportNeedClass;
  i.needState = QStringLiteral("请选择商品的使用状态。");
  i.choiceOrder = {QStringLiteral("class"), QStringLiteral("state")};
  i.emptyName = QStringLiteral("EXCEL文件中的商品名称字段为空，不能导入。请填好EXCEL列。");
  i.failurePrefix = QStringLiteral("导入商品资料失败：");
  i.helpText = QStringList{QStringLiteral("点打开要导入的EXCEL文件按钮选择要导入的商品文件，"),
                           QStringLiteral("格式必须按照模版中的格式设置，请选择“打开导入模板”按钮"),
                           QStringLiteral("查看模版，其中商品编码，商品名称，所属类别，使用状态为必填项。"),
                           QStringLiteral("请检查待导入的商品资料文件是否规范，商品编码具有唯一性，不能重复。")}
                   .join(kCrLf);
  i.templateFile = QStringLiteral("Excel/商品资料模板.xls");
  i.fileFilter = kFilter;
  return i;
}

// All fields of trading units are text; fixedColumns adds YSMONEY and YFMONEY as default Money
// values.
ImportTargetInfo unitsInfo() {
  ImportTargetInfo i;
  i.target = ImportTarget::TradingUnits;
  i.dialogClass = QStringLiteral("TfrmExcelToCustom");
  i.caption = QStringLiteral("往来单位EXCEL文件导入");
  i.table = QStringLiteral("ZLCUSTOM");
  i.classTable = QStringLiteral("ZlCustomClass");
  i.codeColumn = QStringLiteral("CUSCODE");
  i.nameColumn = QStringLiteral("CUSNAME");
  i.fields = {text("CUSCODE", "客户编码", "cbbCode", true),
              text("CUSNAME", "客户名称", "cbbName", true),
              text("CUSADDR", "联系地址", "cbbAddr"),
              text("CUSPHONE", "联系电话", "cbbPhone"),
              text("CUSEMAIL", "电子邮箱", "cbbEmail"),
              text("CUSURL", "网址", "cbbURL"),
              text("CUSFAX", "传真", "cbbFax"),
              text("CUSNOTE", "备注", "cbbNote"),
              text("CUSBANK", "开户行", "cbbBank"),
              text("CUSACCNO", "帐号", "cbbBankNo"),
              text("CUSTAXNO", "税号", "cbbTax"),
              text("CUSMAN", "联系人", "cbbMan")};
  i.classLabel = QStringLiteral("所属分类");
  i.classBox = QStringLiteral("cbbClass");
  i.stateLabel = QStringLiteral("使用状态");
  i.stateBox = QStringLiteral("cbbState");
  i.stateChoices = {QStringLiteral("启用"), QStringLiteral("停用")};
  i.needCode = QStringLiteral("请选择客户编码对应的EXCEL列。");
  i.needName = QStringLiteral("请选择客户名称对应的EXCEL列。");
  i.needClass = kImportNeedClass;
  i.needState = QStringLiteral("请选择使用状态。");
  i.choiceOrder = {QStringLiteral("state"), QStringLiteral("class")};
  i.emptyName =
      QStringLiteral("EXCEL文件中的客户名称列为空，不能导入。请填好EXCEL的客户名称列。");
  i.failurePrefix = QStringLiteral("导客户资料失败：");
  i.helpText =
      QStringList{QStringLiteral("点打开要导入的EXCEL文件按钮选择要导入的往来单位信息文件，"),
                  QStringLiteral("格式必须按照模版中的格式设置，请选择“打开导入模板”按钮"),
                  QStringLiteral("查看模版，其中单位编码，单位名称，所属类别，使用状态为必选项。"),
                  QStringLiteral("请检查待导入的资料文件是否规范，单位编码具有唯一性，不能重复。")}
          .join(kCrLf);
  i.templateFile = QStringLiteral("Excel/往来单位模板.xls");
  i.fileFilter = kFilter;
  return i;
}

// Employees add a date field, EMPINDATE, whose empty cells become the import day, and the sex
// choice that is written to EMPSEX.
ImportTargetInfo employeesInfo() {
  ImportTargetInfo i;
  i.target = ImportTarget::Employees;
  i.dialogClass = QStringLiteral("TfrmExceltoEmp");
  i.caption = QStringLiteral("职员信息EXCEL文件导入");
  i.table = QStringLiteral("ZLEMPLOYEE");
  i.classTable = QStringLiteral("ZlEmployeeClass");
  i.codeColumn = QStringLiteral("EMPCODE");
  i.nameColumn = QStringLiteral("EMPNAME");
  i.fields = {text("EMPCODE", "工号", "cbbCode", true),
              text("EMPNAME", "姓名", "cbbName", true),
              text("EMPPHONE", "联系电话", "cbbPhone"),
              text("EMPADDR", "联系地址", "cbbAddr"),
              valued("EMPINDATE", "入职日期", "cbbDate", ImportValue::Date),
              text("EMPNOTE", "备注", "cbbNote")};
  i.classLabel = QStringLiteral("所属分类");
  i.classBox = QStringLiteral("cbbClass");
  i.stateLabel = QStringLiteral("在职状态");
  i.stateBox = QStringLiteral("cbbState");
  i.stateChoices = {QStringLiteral("在职"), QStringLiteral("离职")};
  i.sexLabel = QStringLiteral("姓别");
  i.sexChoices = {QStringLiteral("男性"), QStringLiteral("女性"), QStringLiteral("未知")};
  i.needCode = QStringLiteral("请选择工号对应的EXCEL列。");
  i.needName = QStringLiteral("请选择姓名对应的EXCEL列。");
  i.needSex = QStringLiteral("请选择性别对应的EXCEL列。");
  i.needState = QStringLiteral("请选择职员的在职状态。");
  i.needClass = kImportNeedClass;
  i.choiceOrder = {QStringLiteral("sex"), QStringLiteral("state"), QStringLiteral("class")};
  i.emptyName = QStringLiteral("EXCEL文件中的姓名字段为空，不能导入。请填好EXCEL列。");
  i.failurePrefix = QStringLiteral("导入职员信息失败：");
  i.helpText = QStringList{QStringLiteral("点打开要导入的EXCEL文件按钮选择要导入的商品文件，"),
                           QStringLiteral("格式必须按照模版中的格式设置，请选择“打开导入模板”按钮"),
                           QStringLiteral("查看模版，其中工号，姓名，性别，所属类别，使用状态为必填项。"),
                           QStringLiteral("请检查待导入的资料文件是否规范，工号具有唯一性，不能重复。")}
                   .join(kCrLf);
  i.templateFile = QStringLiteral("Excel/职员模板.xls");
  i.fileFilter = kFilter;
  return i;
}

// The columns written besides the mapped fields, and their values.
struct FixedColumns {
  // Paired by position: values[i] goes into columns[i].
  QStringList columns;
  std::vector<db::Value> values;
};

FixedColumns fixedColumns(const ImportTargetInfo& info, const ImportChoices& choices,
                          const SaveContext& ctx) {
  // One stamp serves INPUTDATE and LASTDATE of every row of the import.
  const QString now = stampNow(ctx);
  const std::int64_t classId = choices.classId;
  switch (info.target) {
    case ImportTarget::Goods:
      return {{"CLASSID", "SPSTATE", "INPUTDATE", "LASTDATE", "OPERMAN"},
              {classId, choices.inUse, now, now, ctx.operatorName}};
    case ImportTarget::TradingUnits:
      return {{"CLASSID", "CUSSTATE", "INPUTDATE", "LASTDATE", "OPERMAN", "YSMONEY", "YFMONEY"},
              {classId, choices.inUse, now, now, ctx.operatorName, Money(), Money()}};
    case ImportTarget::Employees:
      return {{"CLASSID", "EMPSTATE", "EMPSEX", "INPUTDATE", "LASTDATE", "OPERMAN"},
              {classId, choices.inUse, choices.sex, now, now, ctx.operatorName}};
  }
  // Reached only for a value outside the three targets, and then no extra columns are added.
  return {};
}

// Where a cell is: "（第5行，C列“编码”）".
QString place(int sheetRow, int column, const QString& name) {
  return QStringLiteral("（第%1行，%2列“%3”）").arg(sheetRow).arg(columnLetter(column), name);
}

// "12.5", " 1,234.50 ", "￥8" (numbers typed as text keep their digits).
std::optional<Money> parseNumber(const QString& t) { return Money::parse(t); }

// A cell's text as the messages quote it: at most 40 characters.
QString excerpt(const QString& text) {
  // Counted in code points, so a 50-character text becomes its first 40 characters followed by
  // "…（共50个字符）".
  const QList<uint> chars = text.toUcs4();
  if (chars.size() <= 40) return text;
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), 40) +
         QStringLiteral("…（共%1个字符）").arg(chars.size());
}

// Whether a text is written as a number ("1e30", "-922337203685477.5808",
// "1,234.5"), whatever its size: such a text that Money cannot hold is a
// number out of range, not "not a number".
bool looksNumeric(const QString& t) {
  // Accepts an optional sign, a currency sign, digits with thousands commas, a fraction and an
  // exponent, with blanks around. It is used only after Money::parse has failed, to tell a number
  // too large from text that is not a number.
  static const QRegularExpression number(QStringLiteral(
      "^\\s*[-+]?[￥¥$]?\\s*(\\d[\\d,]*(\\.\\d*)?|\\.\\d+)([eE][-+]?\\d+)?\\s*$"));
  return number.match(t).hasMatch();
}

// A number the spreadsheet kept as a number with 16 or more digits before
// the point: a spreadsheet keeps only 15, so the last digits of such a
// bank account or barcode are already lost.
bool lostDigits(const WorkbookCell& cell) {
  // Digits are counted up to the first point only, so "1234567890123456" (16 digits) is flagged
  // and "123.4567890123456" is not; only cells the sheet marks as numbers are checked.
  if (cell.kind != CellKind::Number) return false;
  int digits = 0;
  for (QChar c : cell.text) {
    if (c == QLatin1Char('.')) break;
    if (c.isDigit()) ++digits;
  }
  return digits >= 16;
}

// Whether the class of the import exists (the dialog's chooser offers only
// those; a command line may name any number).
bool classExists(db::Transaction& tx, const QString& classTable, std::int64_t id) {
  // The table name comes from the fixed target description, and the id is a parameter.
  db::Statement st =
      tx.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE ID = ?").arg(classTable));
  st.bind(0, id).execute();
  // True when at least one row has that ID.
  return st.next();
}

// Days since 1899-12-30 (the spreadsheet's day numbers, leap-year quirk of
// 1900 included).
QDate dateOfSerial(const QString& text) {
  bool ok = false;
  const double serial = text.toDouble(&ok);
  // Text that is not a number, or lies outside 1..2958465, gives an invalid date; the cast drops a
  // fraction, the time of day.
  if (!ok || serial < 1 || serial > 2958465) return {};
  return QDate(1899, 12, 30).addDays(static_cast<qint64>(serial));
}

QDate parseDate(const WorkbookCell& cell) {
  // Number cells hold day serials, while text cells are parsed below.
  if (cell.kind == CellKind::Number) return dateOfSerial(cell.text);
  QString t = cell.text.trimmed();
  // A time after a space or a "T" is cut off; requiring cut > 0 leaves a text that starts with the
  // separator unchanged.
  const int cut = t.indexOf(QRegularExpression(QStringLiteral("[ T]")));
  if (cut > 0) t = t.left(cut);
  static const QRegularExpression ymd(
      QStringLiteral("^(\\d{4})[-/.年](\\d{1,2})[-/.月](\\d{1,2})日?$"));
  const QRegularExpressionMatch m = ymd.match(t);
  // Year, month and day are separated by -, /, . or 年/月, with an optional 日. Impossible parts such
  // as month 13 give an invalid QDate, which importSheet reports as not a date.
  if (m.hasMatch())
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  // Eight characters that read as a positive integer are taken as yyyyMMdd.
  if (t.size() == 8 && t.toInt() > 0) return QDate::fromString(t, QStringLiteral("yyyyMMdd"));
  return {};
}

// Character lengths of the text columns of `table`.
QHash<QString, int> textLengths(db::Transaction& tx, const QString& table) {
  QHash<QString, int> out;
  // Firebird's catalogue pads names with blanks, hence TRIM. Only columns with a character length
  // are returned, so numeric and date columns get no length check. Names are upper-cased to match
  // the upper-case column names of the fields.
  db::Statement st = tx.prepare(QStringLiteral(
      "SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS rf "
      "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
      "WHERE rf.RDB$RELATION_NAME = ? AND f.RDB$CHARACTER_LENGTH IS NOT NULL"));
  st.bind(0, table).execute();
  while (st.next()) out.insert(st.text(0).toUpper(), static_cast<int>(st.integer(1)));
  return out;
}

// The insert of the rows; table and column names come from the fixed lists
// above, every value is a parameter.
QString insertStatement(const QString& table, const QStringList& columns) {
  QStringList marks;
  // One marker per column; the values are later bound by position in the same order.
  for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
  return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
      .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

}  // namespace

const ImportTargetInfo& importTargetInfo(ImportTarget target) {
  // Built once on first use; the references returned stay valid for the whole program.
  static const ImportTargetInfo goods = goodsInfo();
  static const ImportTargetInfo units = unitsInfo();
  static const ImportTargetInfo employees = employeesInfo();
  switch (target) {
    case ImportTarget::Goods:
      return goods;
    case ImportTarget::TradingUnits:
      return units;
    case ImportTarget::Employees:
      // Employees, and any other value, get the employee description.
      break;
  }
  return employees;
}

ImportOutcome importSheet(data::AccountSetRef conn, ImportTarget target,
                          const WorkbookSheet& sheet, const ImportMapping& mapping,
                          const ImportChoices& choices, const SaveContext& ctx,
                          const std::function<void(int, int)>& progress) {
  const ImportTargetInfo& info = importTargetInfo(target);
  ImportOutcome out;
  // Marks the import failed, with the target's prefix and no rows, and returns a copy of out for
  // the caller to return.
  auto fail = [&](const QString& text, int sheetRow = 0, int column = -1) {
    out.status = ImportStatus::Failed;
    out.level = ImportLevel::Error;
    out.message = info.failurePrefix + text;
    out.sheetRow = sheetRow;
    out.column = column >= 0 ? columnLetter(column) : QString();
    out.rows = 0;
    return out;
  };
  // A refusal carries the message without the prefix and the cell's place on its own line.
  auto refuse = [&](ImportLevel level, const QString& text, int sheetRow, int column,
                    const QString& name) {
    out.status = ImportStatus::Refused;
    out.level = level;
    out.message = text + QStringLiteral("\n") + place(sheetRow, column, name);
    out.sheetRow = sheetRow;
    out.column = column >= 0 ? columnLetter(column) : QString();
    return out;
  };

  // The sheet column of each field; -1 when not mapped. A mapped name the
  // sheet lacks fails the import.
  std::vector<int> source;
  for (const ImportField& f : info.fields) {
    // The mapping is keyed by table column, and its value is the sheet's header name. An unmapped
    // field keeps -1 and is treated as empty in every row.
    const QString name = mapping.value(f.column).trimmed();
    int at = -1;
    if (!name.isEmpty()) {
      at = sheet.columnIndex(name);
      if (at < 0)
        return fail(QStringLiteral("工作表“%1”中没有“%2”列（%3）。").arg(sheet.name, name, f.label));
    }
    source.push_back(at);
  }
  const int codeField = 0, nameField = 1;  // the first two fields of every target
  // Code and name are checked together, with one message naming both.
  if (source[codeField] < 0 || source[nameField] < 0)
    return fail(info.needCode + QLatin1Char(' ') + info.needName);

  const FixedColumns fixed = fixedColumns(info, choices, ctx);
  QStringList columns;
  for (const ImportField& f : info.fields) columns << f.column;
  // The column order the values of each row follow: mapped fields, then fixed columns, then
  // IMCODE, which holds the pinyin initials of the name.
  columns << fixed.columns << QStringLiteral("IMCODE");
  const int total = static_cast<int>(sheet.rows.size());
  // An empty sheet is refused as a warning before any transaction is opened.
  if (total == 0) {
    out.status = ImportStatus::Refused;
    out.level = ImportLevel::Warning;
    out.message = QStringLiteral("工作表“%1”中没有可导入的数据行。").arg(sheet.name);
    return out;
  }
  // The default of empty date cells; a set ctx.now fixes it as it fixes the stamps.
  const QDate today = ctx.now.isValid() ? ctx.now.date() : QDate::currentDate();
  QStringList lost;  // text cells whose digits the spreadsheet has lost
  // lost quotes at most ten cells, while lostCount counts them all.
  int lostCount = 0;
  try {
    db::Transaction tx(conn.connection());
    // Checked inside the same transaction that writes the rows.
    if (!classExists(tx, info.classTable, choices.classId)) {
      out.status = ImportStatus::Refused;
      out.level = ImportLevel::Warning;
      out.message = QStringLiteral("%1%2不存在。").arg(info.classLabel).arg(choices.classId) +
                    QLatin1Char('\n') + kImportNeedClass;
      return out;
    }
    // Read once for the whole import.
    const QHash<QString, int> lengths = textLengths(tx, info.table);

    // Every row is read and checked before the first is written.
    std::vector<std::vector<db::Value>> rows;
    rows.reserve(static_cast<size_t>(total));
    // Catches codes repeated within the sheet; codes already in the table are found only by the
    // insert's unique violation.
    QHash<QString, int> codeRows;  // code -> sheet row of its first use
    for (int r = 0; r < total; ++r) {
      const WorkbookRow& row = sheet.rows[static_cast<size_t>(r)];
      // Returns nullptr for an unmapped field; a mapped one gives the row's cell at that column.
      auto cellOf = [&](int field) -> const WorkbookCell* {
        const int at = source[static_cast<size_t>(field)];
        if (at < 0) return nullptr;
        return &row.cell(at);
      };
      const WorkbookCell* code = cellOf(codeField);
      // A blank code is refused at Info level and a blank name at Warning level; both stop the
      // whole import before anything is inserted.
      if (!code || code->isBlank())
        return refuse(ImportLevel::Info, kImportEmptyCode, row.sheetRow, source[codeField],
                      mapping.value(info.fields[codeField].column));
      const WorkbookCell* name = cellOf(nameField);
      if (!name || name->isBlank())
        return refuse(ImportLevel::Warning, info.emptyName, row.sheetRow, source[nameField],
                      mapping.value(info.fields[nameField].column));

      // The raw text is passed, since codeCharacterFault trims it itself; the cell's place is
      // appended to its message.
      if (auto m = codeCharacterFault(code->text, info.fields[codeField].label))
        return fail(*m + place(row.sheetRow, source[codeField],
                               mapping.value(info.fields[codeField].column)),
                    row.sheetRow, source[codeField]);

      std::vector<db::Value> values;
      values.reserve(static_cast<size_t>(columns.size()));
      for (size_t f = 0; f < info.fields.size(); ++f) {
        const ImportField& field = info.fields[f];
        const WorkbookCell* cell = cellOf(static_cast<int>(f));
        const bool empty = !cell || cell->isBlank();
        const int col = source[f];
        const QString where = place(row.sheetRow, col, mapping.value(field.column));
        switch (field.value) {
          case ImportValue::Text: {
            if (empty) {
              // An empty text cell is written as a default db::Value.
              values.emplace_back();
              break;
            }
            const QString t = cell->text.trimmed();
            // A max of 0 means the column has no catalogue length and is not checked. The UTF-16
            // size is tested first; code points never exceed UTF-16 units, so the slower count
            // runs only when it could exceed max. Example with max 10: ten characters, one of them
            // outside the BMP, make 11 units but pass.
            const int max = lengths.value(field.column, 0);
            // the column holds characters, not UTF-16 units
            if (max > 0 && t.size() > max && t.toUcs4().size() > max)
              return fail(QStringLiteral("%1的内容超过了%2个字符%3。")
                              .arg(field.label)
                              .arg(max)
                              .arg(where),
                          row.sheetRow, col);
            // lostCount is incremented for every such cell, but only the first ten are quoted.
            if (lostDigits(*cell) && lostCount++ < 10)
              lost << excerpt(t) + place(row.sheetRow, col, mapping.value(field.column));
            values.emplace_back(t);
            break;
          }
          case ImportValue::Price:
          case ImportValue::Count: {
            if (empty) {
              // An empty number cell is written as Money().
              values.emplace_back(Money());
              break;
            }
            const std::optional<Money> m = parseNumber(cell->text);
            // Text that Money cannot parse but is written like a number, such as "1e30", is out of
            // range; any other unparsable text is not a number.
            if (!m && looksNumeric(cell->text))
              return fail(QStringLiteral("%1“%2”超出了数值范围%3。")
                              .arg(field.label, excerpt(cell->text.trimmed()), where),
                          row.sheetRow, col);
            if (!m)
              return fail(QStringLiteral("%1“%2”不是数字%3。")
                              .arg(field.label, excerpt(cell->text.trimmed()), where),
                          row.sheetRow, col);
            // Prices are rounded by the price format and stock limits by the count format.
            values.emplace_back(roundToFormat(
                *m, field.value == ImportValue::Price ? ctx.priceFormat : ctx.countFormat));
            break;
          }
          case ImportValue::Date: {
            if (empty) {
              // An empty date cell gets the import day.
              values.emplace_back(today);
              break;
            }
            const QDate d = parseDate(*cell);
            if (!d.isValid())
              return fail(QStringLiteral("%1“%2”不是日期%3。")
                              .arg(field.label, excerpt(cell->text.trimmed()), where),
                          row.sheetRow, col);
            values.emplace_back(d);
            break;
          }
        }
      }
      // The duplicate check comes after the row's cells, so a bad cell on the same row is reported
      // first; the message names the row where the code first appeared.
      const QString codeText = code->text.trimmed();
      const auto seen = codeRows.constFind(codeText);
      if (seen != codeRows.constEnd())
        return fail(QStringLiteral("编码“%1”与第%2行重复%3。")
                        .arg(excerpt(codeText))
                        .arg(*seen)
                        .arg(place(row.sheetRow, source[codeField],
                                   mapping.value(info.fields[codeField].column))),
                    row.sheetRow, source[codeField]);
      codeRows.insert(codeText, row.sheetRow);
      // Next come the fixed values and the name's pinyin initials, with 255 passed to
      // PinyinInitials, matching the order of columns.
      for (const db::Value& v : fixed.values) values.push_back(v);
      values.emplace_back(PinyinInitials(name->text.trimmed(), 255));
      rows.push_back(std::move(values));
      // First half of the progress counts rows checked, reported on row 0 and on every 500th row.
      if (progress && (r % 500 == 0)) progress(r, total * 2);
    }

    // Prepared once and rebound for each row.
    db::Statement st = tx.prepare(insertStatement(info.table, columns));
    for (int r = 0; r < total; ++r) {
      const std::vector<db::Value>& values = rows[static_cast<size_t>(r)];
      for (int i = 0; i < static_cast<int>(values.size()); ++i) st.bind(i, values[static_cast<size_t>(i)]);
      try {
        st.execute();
      } catch (const db::DbError& e) {
        const WorkbookRow& row = sheet.rows[static_cast<size_t>(r)];
        const QString where = place(row.sheetRow, source[codeField],
                                    mapping.value(info.fields[codeField].column));
        // A unique violation means the code already exists in the table, where values[0] is the
        // code. Any other database error is reported with the sheet row.
        if (e.isUniqueViolation())
          return fail(QStringLiteral("编码“%1”已经存在%2。")
                          .arg(excerpt(db::valueToText(values[codeField])), where),
                      row.sheetRow, source[codeField]);
        return fail(e.text() + QStringLiteral("（第%1行）").arg(row.sheetRow), row.sheetRow);
      }
      // Second half counts rows written, offset by total.
      if (progress && (r % 500 == 0)) progress(total + r, total * 2);
    }
    // Committed only after every row has been inserted.
    tx.commit();
  } catch (const db::DbError& e) {
    return fail(e.text());
  } catch (const std::exception& e) {
    return fail(QString::fromUtf8(e.what()));
  }
  // The final step reports completion as total*2 of total*2.
  if (progress) progress(total * 2, total * 2);
  out.status = ImportStatus::Done;
  out.level = ImportLevel::Info;
  out.rows = total;
  out.message = kImportDone;
  if (lostCount > 0) {
    // The lost-digit warning follows the done message, then up to ten quoted cells, one per line.
    out.message += QLatin1Char('\n') + kImportLostDigits.arg(lostCount) + QLatin1Char('\n') +
                   lost.join(QLatin1Char('\n'));
    // When more cells were found than quoted, "……" marks the rest.
    if (lostCount > lost.size()) out.message += QStringLiteral("\n……");
  }
  return out;
}

}  // namespace qm::masterdata
