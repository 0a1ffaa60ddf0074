// Reads a Debian machine-readable copyright file into its paragraphs.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace harness {

// One paragraph: each field's value as written, its continuation lines joined with
// newlines, their one leading space removed and a lone "." read as an empty line.
using CopyrightParagraph = std::map<std::string, std::string>;

// The paragraphs in file order; blank lines separate them. A line that is neither a
// field nor a continuation is named in malformed, with its line number.
struct CopyrightFile {
    std::vector<CopyrightParagraph> paragraphs;
    std::string malformed;
};
CopyrightFile readCopyrightFile(const std::filesystem::path& file);

} // namespace harness
