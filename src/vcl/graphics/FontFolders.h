// Font folders that fontconfig does not know by itself but the program looks in: Debian
// keeps the faces made to the metrics of the old desktop's own (its bitmap "MS Sans Serif"
// and Tahoma) with its Windows compatibility fonts, outside fontconfig's folders.
#pragma once

#include <string>
#include <vector>

namespace vcl {

// The folders to look in: those named by PALUMEK_FONT_DIRS (separated by colons; set and
// empty for none) when it is set, otherwise the folder the Debian package fills.
std::vector<std::string> extraFontFolders();

// Adds those of extraFontFolders() that exist to fontconfig's set of application fonts.
// Call once, after fontconfig has loaded its configuration.
void addExtraFontFolders();

} // namespace vcl
