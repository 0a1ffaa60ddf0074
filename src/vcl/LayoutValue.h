// A value of the window layout, as the components read it when the layout sets one of
// their properties: an integer, a 'text', an identifier or a [set].
#pragma once

#include "vcl/Graphics.h"

#include <string>
#include <vector>

struct LayoutValue {
    enum class Kind { Integer, Text, Identifier, Set };
    Kind kind = Kind::Integer;
    long long number = 0;           // an integer's, or the number an identifier names
    bool namesNumber = false;       // an identifier that names a number (True, crNone, ...)
    std::string word;               // the text or the identifier
    std::vector<std::string> items; // a set's members
    int line = 0;

    int integer() const;  // integers, True/False, cursor and alignment names
    bool boolean() const; // True or False
    TColor color() const; // colour names or $00BBGGRR numbers
    const std::string& text() const;
    const std::string& identifier() const;
    bool hasFlag(const std::string& name) const;
};

// Throws EResourceError naming the line of the layout where it went wrong.
[[noreturn]] void LayoutFault(int line, const std::string& what);
