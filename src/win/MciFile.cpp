// The file checks of a tune, told in the media interface's codes.
#include "win/MciFile.h"

#include "base/TuneFile.h"

#include <filesystem>

namespace win {

TuneLookup lookupOf(const std::string& path) {
    namespace fs = std::filesystem;
    TuneLookup lookup;
    const fs::path name(path);
    lookup.name = name.filename().string();
    // Only a bare name counts: "a.ogg" sets this, while "./a.ogg" has the parent "." and does not.
    lookup.startFolder = !name.has_parent_path();
    std::error_code error;
    // Works on the path text, so the file need not exist: "./tunes/a.ogg" in /home/ana gives
    // /home/ana/tunes. If the current folder cannot be had, folder stays empty and the error text
    // names no path.
    const fs::path folder = fs::absolute(name, error).parent_path().lexically_normal();
    if (!error) lookup.folder = folder.string();
    return lookup;
}

MCIERROR checkTuneFile(const std::string& path, TuneLookup& lookup) {
    const base::TuneFile file = base::TuneFile::open(path);
    switch (file.fault()) {
    case base::TuneFileFault::None:
        return 0;
    case base::TuneFileFault::NotFound:
        return MCIERR_FILE_NOT_FOUND; // its text needs no reason
    case base::TuneFileFault::Unreadable:
        lookup.reason = file.reason();
        return MCIERR_FILE_READ;
    // Both share one code, so the reason is what tells them apart in the error text.
    case base::TuneFileFault::NotAFile:
    case base::TuneFileFault::Empty:
        lookup.reason = file.reason();
        return MCIERR_INVALID_FILE;
    }
    // Reached only by a fault with no case above, which is refused with no reason set.
    return MCIERR_INVALID_FILE;
}

} // namespace win
