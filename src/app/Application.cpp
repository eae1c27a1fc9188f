#include "app/Application.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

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

  result.fontFamily = chooseChineseFace();
  if (!result.fontFamily.isEmpty()) {
    QFont font(result.fontFamily);
    font.setPointSize(9);
    app.setFont(font);
  }
  return result;
}

}  // namespace qm::ui
