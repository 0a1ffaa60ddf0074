// Adding the compatibility font folders to fontconfig's application fonts.
#include "FontFolders.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <filesystem>

namespace vcl {

namespace {

const char* const kDebianWindowsFonts = "/usr/share/wine/fonts";

// The bitmap "MS Sans Serif" is taken although desktops commonly reject every bitmap
// face (Debian's configuration does): that rule is against bitmap faces scaled to sizes
// they were not drawn for, and the program draws a strike only at its own size
// (FreeTypeFace). The rule stays for the folder's Windows bitmap font files (.fon), other
// versions of the same family with other widths.
const char* const kAcceptTheBitmapFace =
    "<?xml version=\"1.0\"?>\n<fontconfig><selectfont><acceptfont><pattern>"
    "<patelt name=\"family\"><string>MS Sans Serif</string></patelt>"
    "<patelt name=\"fontformat\"><string>TrueType</string></patelt>"
    "</pattern></acceptfont></selectfont></fontconfig>\n";

} // namespace

std::vector<std::string> extraFontFolders() {
    const char* named = std::getenv("PALUMEK_FONT_DIRS");
    if (named == nullptr) return {kDebianWindowsFonts};
    std::vector<std::string> folders;
    std::string list(named);
    for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) folders.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

void addExtraFontFolders() {
    // fontconfig's parser wants the configuration itself: it does not stand null for the
    // current one as its other calls do.
    FcConfig* config = FcConfigGetCurrent();
    FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kAcceptTheBitmapFace),
                                   FcFalse);
    for (const std::string& folder : extraFontFolders()) {
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) continue;
        FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(folder.c_str()));
    }
}

} // namespace vcl
