// Reads a Debian machine-readable copyright file into its paragraphs.
#include "support/headless/CopyrightFile.h"

#include <fstream>

namespace harness {

// Goes line by line, with `field` and `inParagraph` remembering where a continuation line belongs.
// A file that cannot be opened gives no paragraphs and nothing malformed.
CopyrightFile readCopyrightFile(const std::filesystem::path& file) {
    CopyrightFile result;
    std::ifstream in(file);
    std::string line;
    std::string field;
    bool inParagraph = false;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.find_first_not_of(" \t") == std::string::npos) {
            inParagraph = false;
            continue;
        }
        if (line[0] == ' ' || line[0] == '\t') {
            // Without an open paragraph there is no field to extend, and back() could be called on
            // an empty vector.
            if (!inParagraph) {
                result.malformed += std::to_string(number) + ": " + line + "\n";
                continue;
            }
            const std::string text = line.substr(1);
            std::string& value = result.paragraphs.back()[field];
            // "License: X" followed by " a", " ." and " b" becomes "X\na\n\nb".
            value += "\n";
            if (text != ".") value += text;
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) {
            result.malformed += std::to_string(number) + ": " + line + "\n";
            continue;
        }
        // A paragraph is added only at its first field, so several blank lines in a row leave no
        // empty ones.
        if (!inParagraph) result.paragraphs.emplace_back();
        inParagraph = true;
        field = line.substr(0, colon);
        const size_t start = line.find_first_not_of(" \t", colon + 1);
        // A field repeated within a paragraph replaces the earlier value.
        result.paragraphs.back()[field] = start == std::string::npos ? "" : line.substr(start);
    }
    return result;
}

} // namespace harness
