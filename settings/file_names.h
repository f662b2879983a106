#pragma once
// File-name helpers shared by the main window, the conversion run and the
// settings file's place.
#include <QString>

namespace rl {

// Replaces the extension of name (the text from the last period after the last
// path separator) with ext; a name without one gets ext appended.
QString changeFileExt(const QString& name, const QString& ext);

// The settings file of an executable: its path with the extension ".Ini".
QString settingsPathFor(const QString& executablePath);

}  // namespace rl
