// Finding a face for a family name: fontconfig ranks the installed fonts, FreeType opens
// the first that works, and the drawn fallback face stands in when none does.
#include "Font.h"

#include "BuiltinFace.h"
#include "FontFolders.h"
#include "FreeTypeFace.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace vcl {

namespace {

// The kind of face each well-known family is. Asking fontconfig for the family and its
// kind together keeps a substitute of the same kind: without it a missing serif face
// such as Perpetua comes back as a sans face.
// Perpetua is a narrow book face: the common Times-like faces stand in for it at about
// its width, where the generic serif face would be much wider.
// "MS Sans Serif" itself is a bitmap face of the Windows compatibility fonts
// (FontFolders.h), which has the layout's widths exactly. At sizes it has no strike for,
// or where it is missing, the faces closest to its widths stand in: Tahoma, its
// successor on the old desktop, then the faces with Arial's widths. At 11 pixels each of
// them draws the side panel's labels within 5 pixels of their widths, where the generic
// sans face (DejaVu Sans) is 6 to 24 pixels wider.
struct KnownFamily {
    const char* name;
    const char* generic;
    std::vector<const char*> closeFaces = {};
};
const KnownFamily kKnownFamilies[] = {
    {"MS Sans Serif", "sans-serif", {"Tahoma", "Liberation Sans", "Nimbus Sans", "Arial"}},
    {"MS Serif", "serif"},
    {"Perpetua", "serif", {"Times New Roman", "Liberation Serif", "Nimbus Roman", "Tinos"}},
    {"Times New Roman", "serif"},
    {"Georgia", "serif"},
    {"Garamond", "serif"},
    {"Book Antiqua", "serif"},
    {"Palatino Linotype", "serif"},
    {"Century Schoolbook", "serif"},
    {"Courier New", "monospace"},
    {"Courier", "monospace"},
    {"Lucida Console", "monospace"},
    {"Fixedsys", "monospace"},
    {"Terminal", "monospace"},
    {"Arial", "sans-serif"},
    {"Tahoma", "sans-serif"},
    {"Verdana", "sans-serif"},
    {"Segoe UI", "sans-serif"},
};

bool sameName(const std::string& a, const char* b) {
    const std::string other(b);
    return std::equal(a.begin(), a.end(), other.begin(), other.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

const KnownFamily* knownFamily(const std::string& name) {
    for (const KnownFamily& family : kKnownFamilies)
        if (sameName(name, family.name)) return &family;
    return nullptr;
}

const char* genericFamily(const std::string& name) {
    const KnownFamily* family = knownFamily(name);
    return family ? family->generic : "sans-serif";
}

FT_Library freeType() {
    // Kept for the life of the process: faces may be released as late as static
    // destruction, and each one needs the library to close itself.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        return FT_Init_FreeType(&lib) == 0 ? lib : nullptr;
    }();
    return library;
}

// Loads fontconfig's configuration once; false when there is none to be had. Its
// memory is handed back at exit, so leak checkers see a clean process.
bool fontconfigReady() {
    static const bool ready = [] {
        if (FcInit() != FcTrue) return false;
        std::atexit(FcFini);
        addExtraFontFolders();
        return true;
    }();
    return ready;
}

// Walks fontconfig's ranking for the wanted face and opens the first candidate FreeType can
// read and size; nullptr when there is none.
std::unique_ptr<FontFace> openBestMatch(const FontKey& key, int height) {
    FT_Library library = freeType();
    if (library == nullptr || !fontconfigReady()) return nullptr;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return nullptr;
    const auto text = [](const std::string& s) {
        return reinterpret_cast<const FcChar8*>(s.c_str());
    };
    FcPatternAddString(pattern, FC_FAMILY, text(key.name));
    if (const KnownFamily* family = knownFamily(key.name))
        for (const char* close : family->closeFaces)
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(close));
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(genericFamily(key.name)));
    FcPatternAddInteger(pattern, FC_WEIGHT, key.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, height);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    std::unique_ptr<FontFace> face;
    FcResult result = FcResultNoMatch;
    // Untrimmed, so that every installed face remains a candidate if the best ones fail.
    FcFontSet* ranked = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    for (int i = 0; ranked != nullptr && i < ranked->nfont && !face; ++i) {
        FcPattern* candidate = FcFontRenderPrepare(nullptr, pattern, ranked->fonts[i]);
        if (candidate == nullptr) continue;
        FcChar8* file = nullptr;
        int index = 0;
        FcBool embolden = FcFalse;
        if (FcPatternGetString(candidate, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(candidate, FC_INDEX, 0, &index);
            FcPatternGetBool(candidate, FC_EMBOLDEN, 0, &embolden);
            face = FreeTypeFace::open(library, reinterpret_cast<const char*>(file), index, height,
                                      embolden == FcTrue);
        }
        FcPatternDestroy(candidate);
    }
    if (ranked != nullptr) FcFontSetDestroy(ranked);
    FcPatternDestroy(pattern);
    return face;
}

} // namespace

std::shared_ptr<FontFace> FontFace::get(const FontKey& key) {
    static std::mutex mutex;
    static std::vector<std::pair<FontKey, std::shared_ptr<FontFace>>> faces;
    std::lock_guard lock(mutex);
    for (const auto& [known, face] : faces)
        if (known == key) return face;

    // Heights outside what a screen can show are kept to a sane range.
    const int height = std::clamp(key.height, 1, 1000);
    std::shared_ptr<FontFace> face = openBestMatch(key, height);
    if (!face) face = std::make_shared<BuiltinFace>(height, key.bold);
    faces.emplace_back(key, face);
    return face;
}

} // namespace vcl
