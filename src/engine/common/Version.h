#pragma once
// The program's version texts. The version has one source: project(VERSION)
// in the top CMakeLists.txt, handed to the code as QUILLMAR_VERSION.

#include <QString>

namespace qm {

// The full version of the program file ("1.0.0"); shown in the status bar
// and the about window.
QString GetFileVersionText();
// Major and minor number only ("1.0"); shown in the main window's caption.
QString GetMajorMinorVersion();

namespace detail {
// major.minor of a dotted version text; empty when it does not start with
// two plain decimal numbers.
QString majorMinorOf(const QString& version);
}  // namespace detail

}  // namespace qm
