/*
 * Gives the build's version text and its major.minor form. majorMinorOf cuts that form from the
 * full text, accepting only leading parts made of digits.
 */
#include "engine/common/Version.h"

#include <QStringList>

#ifndef QUILLMAR_VERSION
#error "QUILLMAR_VERSION comes from project(VERSION) in CMakeLists.txt"
#endif

namespace qm {

QString GetFileVersionText() { return QStringLiteral(QUILLMAR_VERSION); }

QString GetMajorMinorVersion() { return detail::majorMinorOf(GetFileVersionText()); }

namespace detail {

QString majorMinorOf(const QString& version) {
  const QStringList parts = version.split(QLatin1Char('.'));
  // "1" has fewer than two parts; "1.2" is enough, and any further parts are ignored.
  if (parts.size() < 2) return {};
  for (int i = 0; i < 2; ++i) {
    if (parts[i].isEmpty()) return {};
    // Only ASCII digits pass, so "+1" and " 1" are refused.
    for (QChar c : parts[i])
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return {};
  }
  bool okMajor = false, okMinor = false;
  const uint major = parts[0].toUInt(&okMajor);
  const uint minor = parts[1].toUInt(&okMinor);
  // A number too large for uint fails the conversion.
  if (!okMajor || !okMinor) return {};
  // The numbers are printed back without leading zeros: "01.02.3" gives "1.2".
  return QString::number(major) + QLatin1Char('.') + QString::number(minor);
}

}  // namespace detail

}  // namespace qm
