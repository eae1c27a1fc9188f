/*
 * Converts report templates to and from JSON text and looks up band and item enums by their stored
 * names. kBands and kItems hold those names; the order of kBands is also the layout order, exposed
 * through allBandTypes, and ensureBand uses it to keep a template's bands sorted. writeTemplate
 * writes the page setup and each band, calling itemJson per item and leaving out false flags,
 * empty strings and fields that do not apply to an item's type. readTemplate reverses this: it
 * checks the format marker, the version, the paper size and duplicate bands, and gives absent keys
 * the struct defaults. readTemplateFile limits how many bytes are taken from disk before any
 * parsing.
 */
#include "engine/printing/ReportTemplate.h"

#include <QFile>
#include <QFileInfo>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace qm::printing {

namespace {

// Each row pairs a band type with its JSON name and the caption shown to the operator; the order
// of kBands is the layout order that allBandTypes returns.
struct BandName {
  BandType type;
  const char* name;
  const char* caption;
};
const BandName kBands[] = {
    {BandType::ReportTitle, "reportTitle", "报表标题"},
    {BandType::PageHeader, "pageHeader", "页眉"},
    {BandType::MasterData, "masterData", "主表数据"},
    {BandType::DetailHeader, "detailHeader", "明细表头"},
    {BandType::DetailData, "detailData", "明细数据"},
    {BandType::DetailFooter, "detailFooter", "明细合计"},
    {BandType::ReportSummary, "reportSummary", "报表汇总"},
    {BandType::PageFooter, "pageFooter", "页脚"},
};

struct ItemName {
  ItemType type;
  const char* name;
};
const ItemName kItems[] = {
    {ItemType::Text, "text"},   {ItemType::Field, "field"},     {ItemType::Line, "line"},
    {ItemType::Rect, "rect"},   {ItemType::Image, "image"},     {ItemType::Barcode, "barcode"},
    {ItemType::Capital, "capital"},
};

// The return after the switch gives a value for an enum value outside the three cases.
const char* alignName(HAlign a) {
  switch (a) {
    case HAlign::Left: return "left";
    case HAlign::Center: return "center";
    case HAlign::Right: return "right";
  }
  return "left";
}
// Any string other than "center" or "right", including an absent key, reads as left, which is
// alignName's fallback too.
HAlign alignFrom(const QString& s) {
  if (s == QLatin1String("center")) return HAlign::Center;
  if (s == QLatin1String("right")) return HAlign::Right;
  return HAlign::Left;
}
const char* valignName(VAlign a) {
  switch (a) {
    case VAlign::Top: return "top";
    case VAlign::Middle: return "middle";
    case VAlign::Bottom: return "bottom";
  }
  return "middle";
}
// Anything other than "top" or "bottom" reads as middle, the VAlign default.
VAlign valignFrom(const QString& s) {
  if (s == QLatin1String("top")) return VAlign::Top;
  if (s == QLatin1String("bottom")) return VAlign::Bottom;
  return VAlign::Middle;
}

QJsonObject fontJson(const FontSpec& f) {
  QJsonObject o;
  o[QStringLiteral("family")] = f.family;
  o[QStringLiteral("size")] = f.size;
  if (f.bold) o[QStringLiteral("bold")] = true;
  if (f.italic) o[QStringLiteral("italic")] = true;
  if (f.underline) o[QStringLiteral("underline")] = true;
  return o;
}
// An absent family or size keeps the FontSpec default; the three styles read false when absent,
// matching fontJson, which writes them only when true.
FontSpec fontFrom(const QJsonObject& o) {
  FontSpec f;
  if (o.contains(QStringLiteral("family"))) f.family = o.value(QStringLiteral("family")).toString();
  f.size = o.value(QStringLiteral("size")).toDouble(f.size);
  f.bold = o.value(QStringLiteral("bold")).toBool();
  f.italic = o.value(QStringLiteral("italic")).toBool();
  f.underline = o.value(QStringLiteral("underline")).toBool();
  return f;
}

QJsonObject itemJson(const ReportItem& it) {
  QJsonObject o;
  o[QStringLiteral("type")] = itemTypeName(it.type);
  o[QStringLiteral("name")] = it.name;
  o[QStringLiteral("x")] = it.x;
  o[QStringLiteral("y")] = it.y;
  o[QStringLiteral("w")] = it.w;
  o[QStringLiteral("h")] = it.h;
  if (!it.text.isEmpty()) o[QStringLiteral("text")] = it.text;
  if (!it.format.isEmpty()) o[QStringLiteral("format")] = it.format;
  // Only Text, Field and Capital count as bearing text, so font, alignment and wrap are written
  // only for them; itemFrom reads these keys for every type and gets defaults when they are
  // absent.
  const bool hasText = it.type != ItemType::Line && it.type != ItemType::Rect &&
                       it.type != ItemType::Image && it.type != ItemType::Barcode;
  if (hasText) {
    o[QStringLiteral("font")] = fontJson(it.font);
    o[QStringLiteral("align")] = QString::fromLatin1(alignName(it.align));
    o[QStringLiteral("valign")] = QString::fromLatin1(valignName(it.valign));
    if (it.wrap) o[QStringLiteral("wrap")] = true;
  }
  // Borders are written only when at least one side is on; a missing border object reads back as
  // all sides off with the default 0.2 mm width.
  if (it.border.any()) {
    QJsonObject b;
    b[QStringLiteral("left")] = it.border.left;
    b[QStringLiteral("top")] = it.border.top;
    b[QStringLiteral("right")] = it.border.right;
    b[QStringLiteral("bottom")] = it.border.bottom;
    b[QStringLiteral("width")] = it.border.width;
    o[QStringLiteral("border")] = b;
  }
  if (it.type == ItemType::Line || it.type == ItemType::Rect)
    o[QStringLiteral("lineWidth")] = it.lineWidth;
  if (it.type == ItemType::Barcode) o[QStringLiteral("barcodeType")] = it.barcodeType;
  // JSON has no binary type, so the PNG bytes are stored as Base64 text; itemFrom decodes it,
  // giving an empty array when the key is absent.
  if (it.type == ItemType::Image)
    o[QStringLiteral("image")] = QString::fromLatin1(it.image.toBase64());
  return o;
}

ReportItem itemFrom(const QJsonObject& o) {
  ReportItem it;
  // An unknown type throws TemplateError, which ends the whole readTemplate.
  if (!itemTypeFromName(o.value(QStringLiteral("type")).toString(), &it.type))
    throw TemplateError(QStringLiteral("未知的报表项目类型：%1")
                            .arg(o.value(QStringLiteral("type")).toString()));
  it.name = o.value(QStringLiteral("name")).toString();
  it.x = o.value(QStringLiteral("x")).toDouble();
  it.y = o.value(QStringLiteral("y")).toDouble();
  // w and h fall back to the ReportItem defaults (30 × 6 mm) when absent, while x and y fall back
  // to 0.
  it.w = o.value(QStringLiteral("w")).toDouble(it.w);
  it.h = o.value(QStringLiteral("h")).toDouble(it.h);
  it.text = o.value(QStringLiteral("text")).toString();
  it.format = o.value(QStringLiteral("format")).toString();
  if (o.contains(QStringLiteral("font"))) it.font = fontFrom(o.value(QStringLiteral("font")).toObject());
  it.align = alignFrom(o.value(QStringLiteral("align")).toString());
  // valign is given "middle" for an absent key; align gets an empty string, which alignFrom turns
  // into left.
  it.valign = valignFrom(o.value(QStringLiteral("valign")).toString(QStringLiteral("middle")));
  it.wrap = o.value(QStringLiteral("wrap")).toBool();
  const QJsonObject b = o.value(QStringLiteral("border")).toObject();
  it.border.left = b.value(QStringLiteral("left")).toBool();
  it.border.top = b.value(QStringLiteral("top")).toBool();
  it.border.right = b.value(QStringLiteral("right")).toBool();
  it.border.bottom = b.value(QStringLiteral("bottom")).toBool();
  it.border.width = b.value(QStringLiteral("width")).toDouble(it.border.width);
  it.lineWidth = o.value(QStringLiteral("lineWidth")).toDouble(it.lineWidth);
  it.barcodeType = o.value(QStringLiteral("barcodeType")).toString(it.barcodeType);
  it.image = QByteArray::fromBase64(o.value(QStringLiteral("image")).toString().toLatin1());
  return it;
}

}  // namespace

const std::vector<BandType>& allBandTypes() {
  // Built from kBands on the first call only; later calls return the same vector.
  static const std::vector<BandType> v = [] {
    std::vector<BandType> r;
    for (const BandName& b : kBands) r.push_back(b.type);
    return r;
  }();
  return v;
}

// A linear scan over the eight rows; an unmatched type gives an empty string.
QString bandTypeName(BandType t) {
  for (const BandName& b : kBands)
    if (b.type == t) return QString::fromLatin1(b.name);
  return {};
}
QString bandTypeCaption(BandType t) {
  for (const BandName& b : kBands)
    if (b.type == t) return QString::fromUtf8(b.caption);
  return {};
}
// out is written only on a match; on false it is left as it was.
bool bandTypeFromName(const QString& name, BandType* out) {
  for (const BandName& b : kBands)
    if (name == QLatin1String(b.name)) {
      *out = b.type;
      return true;
    }
  return false;
}
QString itemTypeName(ItemType t) {
  for (const ItemName& i : kItems)
    if (i.type == t) return QString::fromLatin1(i.name);
  return {};
}
bool itemTypeFromName(const QString& name, ItemType* out) {
  for (const ItemName& i : kItems)
    if (name == QLatin1String(i.name)) {
      *out = i.type;
      return true;
    }
  return false;
}

ReportBand* ReportTemplate::band(BandType t) {
  for (ReportBand& b : bands)
    if (b.type == t) return &b;
  return nullptr;
}
const ReportBand* ReportTemplate::band(BandType t) const {
  for (const ReportBand& b : bands)
    if (b.type == t) return &b;
  return nullptr;
}

// An existing band is returned as it is and the height argument is ignored. Otherwise the new band
// goes before the first band that comes later in layout order. For example, adding DetailHeader to
// [PageHeader, DetailData] puts it between the two.
ReportBand& ReportTemplate::ensureBand(BandType t, double height) {
  if (ReportBand* b = band(t)) return *b;
  ReportBand nb;
  nb.type = t;
  nb.height = height;
  auto order = [](BandType x) {
    const auto& all = allBandTypes();
    // A band's rank is its index in allBandTypes.
    return int(std::find(all.begin(), all.end(), x) - all.begin());
  };
  auto pos = std::find_if(bands.begin(), bands.end(),
                          [&](const ReportBand& b) { return order(b.type) > order(t); });
  // Inserting into the vector can move the bands already there, so pointers and references from
  // band() or earlier ensureBand calls must not be kept across this call.
  return *bands.insert(pos, nb);
}

// Counts up from 1 and returns the first stem plus number that no item in any band uses: with
// Memo1 and Memo2 taken the result is "Memo3". Every item is scanned for each candidate.
QString ReportTemplate::freeItemName(const QString& stem) const {
  int n = 1;
  for (;;) {
    const QString name = stem + QString::number(n);
    bool used = false;
    for (const ReportBand& b : bands)
      for (const ReportItem& it : b.items)
        if (it.name == name) used = true;
    if (!used) return name;
    ++n;
  }
}

QByteArray writeTemplate(const ReportTemplate& t) {
  QJsonObject root;
  // readTemplate refuses any text without this marker.
  root[QStringLiteral("format")] = QStringLiteral("quillmar-report");
  root[QStringLiteral("version")] = kTemplateVersion;
  root[QStringLiteral("title")] = t.title;
  QJsonObject page;
  page[QStringLiteral("width")] = t.page.width;
  page[QStringLiteral("height")] = t.page.height;
  page[QStringLiteral("landscape")] = t.page.landscape;
  // Margins are stored as one array in the order left, top, right, bottom; readTemplate accepts
  // only exactly four.
  page[QStringLiteral("margins")] = QJsonArray{t.page.marginLeft, t.page.marginTop,
                                               t.page.marginRight, t.page.marginBottom};
  root[QStringLiteral("page")] = page;
  QJsonArray bands;
  for (const ReportBand& b : t.bands) {
    QJsonObject bo;
    bo[QStringLiteral("type")] = bandTypeName(b.type);
    bo[QStringLiteral("height")] = b.height;
    if (b.padToSumRow) bo[QStringLiteral("padToSumRow")] = true;
    QJsonArray items;
    for (const ReportItem& it : b.items) items.append(itemJson(it));
    bo[QStringLiteral("items")] = items;
    bands.append(bo);
  }
  root[QStringLiteral("bands")] = bands;
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

ReportTemplate readTemplate(const QByteArray& text) {
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
  if (doc.isNull() || !doc.isObject())
    throw TemplateError(QStringLiteral("不是有效的报表格式文件（%1）。").arg(err.errorString()));
  const QJsonObject root = doc.object();
  if (root.value(QStringLiteral("format")).toString() != QLatin1String("quillmar-report"))
    throw TemplateError(QStringLiteral("不是本程序的报表格式文件。"));
  ReportTemplate t;
  // A missing version reads as 0 and is refused by the range check below.
  t.version = root.value(QStringLiteral("version")).toInt();
  if (t.version < 1 || t.version > kTemplateVersion)
    throw TemplateError(
        QStringLiteral("报表格式文件的版本 %1 不被本程序支持，请升级程序。").arg(t.version));
  // After the check the version is set to kTemplateVersion, so a template written back is always
  // in the current format.
  t.version = kTemplateVersion;
  t.title = root.value(QStringLiteral("title")).toString();
  const QJsonObject page = root.value(QStringLiteral("page")).toObject();
  t.page.width = page.value(QStringLiteral("width")).toDouble(t.page.width);
  t.page.height = page.value(QStringLiteral("height")).toDouble(t.page.height);
  t.page.landscape = page.value(QStringLiteral("landscape")).toBool();
  const QJsonArray m = page.value(QStringLiteral("margins")).toArray();
  // A margins array of any other length leaves all four margins at their 10 mm defaults.
  if (m.size() == 4) {
    t.page.marginLeft = m[0].toDouble();
    t.page.marginTop = m[1].toDouble();
    t.page.marginRight = m[2].toDouble();
    t.page.marginBottom = m[3].toDouble();
  }
  // Either side outside 10–2000 mm is refused, before any band is read.
  if (t.page.width < 10 || t.page.height < 10 || t.page.width > 2000 || t.page.height > 2000)
    throw TemplateError(QStringLiteral("报表格式的纸张大小无效。"));
  for (const QJsonValue& bv : root.value(QStringLiteral("bands")).toArray()) {
    const QJsonObject bo = bv.toObject();
    ReportBand b;
    if (!bandTypeFromName(bo.value(QStringLiteral("type")).toString(), &b.type))
      throw TemplateError(
          QStringLiteral("未知的报表区域：%1").arg(bo.value(QStringLiteral("type")).toString()));
    // A second band of the same type is an error rather than a silent replacement of the first.
    if (t.band(b.type))
      throw TemplateError(QStringLiteral("报表区域重复：%1").arg(bandTypeCaption(b.type)));
    // A missing height gives the ReportBand default of 8 mm; negative heights become 0.
    b.height = std::max(0.0, bo.value(QStringLiteral("height")).toDouble(b.height));
    b.padToSumRow = bo.value(QStringLiteral("padToSumRow")).toBool();
    for (const QJsonValue& iv : bo.value(QStringLiteral("items")).toArray())
      b.items.push_back(itemFrom(iv.toObject()));
    // ensureBand places each band in layout order whatever order the file lists them in, and the
    // assignment then replaces the placeholder band, height included.
    t.ensureBand(b.type) = b;
  }
  return t;
}

QByteArray readTemplateFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    throw TemplateError(QStringLiteral("无法打开文件“%1”：%2").arg(path, f.errorString()));
  // The size is checked before anything is read, so large files are refused without loading them.
  // The message shows whole MB by shifting right 20 bits: a 20 MiB file reads as 20.
  if (f.size() > kTemplateFileMaxBytes)
    throw TemplateError(QStringLiteral("文件“%1”有%2 MB，不是报表格式文件（报表格式文件不超过%3 MB）。")
                            .arg(QFileInfo(path).fileName())
                            .arg(f.size() >> 20)
                            .arg(kTemplateFileMaxBytes >> 20));
  // read no more than the limit, whatever the file grows to meanwhile
  QByteArray content = f.read(kTemplateFileMaxBytes + 1);
  // Reading one byte past the limit catches a file that grew after the size check.
  if (content.size() > kTemplateFileMaxBytes)
    throw TemplateError(QStringLiteral("文件“%1”太大，不是报表格式文件。").arg(QFileInfo(path).fileName()));
  return content;
}

}  // namespace qm::printing
