// Small runtime helpers.
#include "vcl/SysUtils.h"

// Stateless text helpers, each returning a new string.
std::string IntToStr(int value) {
    return std::to_string(value);
}

std::string vcl::AddFullStop(std::string message) {
    // Unsigned, so UTF-8 bytes above 127 also get the stop.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}
