#include "app/Application.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QToolTip>
#include <QTranslator>
#include <QWidget>

#include <clocale>

namespace qm::ui {

namespace {

// Faces with Simplified Chinese glyph shapes, best first. Without an explicit
// choice Qt may pick Japanese shapes under a non-Chinese locale.
const char* const kChineseFaces[] = {"WenQuanYi Micro Hei", "Noto Sans CJK SC",
                                     "Noto Sans SC", "Source Han Sans SC"};

QString chooseChineseFace() {
  const QStringList families = QFontDatabase::families();
  for (const char* face : kChineseFaces) {
    if (families.contains(QString::fromUtf8(face), Qt::CaseInsensitive))
      return QString::fromUtf8(face);
  }
  return {};
}

// Hints (tool tips) stay this long on the screen, drawn in a red font.
constexpr int kHintHidePauseMs = 10000;

// Gives every widget without a duration of its own the program's hint time
// just before its hint shows.
class HintDuration : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      if (w->toolTipDuration() < 0) w->setToolTipDuration(kHintHidePauseMs);
    }
    return false;
  }
};

}  // namespace

AppSetupResult setupApplication(QApplication& app) {
  AppSetupResult result;
  // File names of account sets may hold Chinese characters.
  std::setlocale(LC_CTYPE, "C.UTF-8");

  app.setApplicationName(QString::fromUtf8(kAppTitle));
  app.setApplicationDisplayName(QString::fromUtf8(kAppTitle));

  // Numbers, dates and times always in the program's own formats: Chinese
  // (China) gives "," grouping, "." decimals and "￥"; dates and times are
  // formatted explicitly as yyyy-MM-dd and hh:mm:ss everywhere.
  QLocale locale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
  QLocale::setDefault(locale);

  auto* translator = new QTranslator(&app);
  if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    app.installTranslator(translator);
    result.translationLoaded = true;
  } else {
    delete translator;
  }

  QPalette hints = QToolTip::palette();
  hints.setColor(QPalette::ToolTipText, Qt::red);
  hints.setColor(QPalette::WindowText, Qt::red);
  QToolTip::setPalette(hints);
  const QString filterName = QStringLiteral("qmHintDuration");
  if (!app.findChild<QObject*>(filterName, Qt::FindDirectChildrenOnly)) {
    auto* filter = new HintDuration(&app);
    filter->setObjectName(filterName);
    app.installEventFilter(filter);
  }

  result.fontFamily = chooseChineseFace();
  if (!result.fontFamily.isEmpty()) {
    QFont font(result.fontFamily);
    font.setPointSize(9);
    app.setFont(font);
  }
  return result;
}

}  // namespace qm::ui
