// The runtime's exceptions and small helpers the game uses.
#pragma once

#include <stdexcept>
#include <string>

// The base of every error the component layer reports in its error box.
class Exception : public std::runtime_error {
  public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
    virtual const char* ClassName() const { return "Exception"; }
};

// The silent abort: dropped by the application without a box.
class EAbort : public Exception {
  public:
    EAbort() : Exception("Operation aborted") {}
    const char* ClassName() const override { return "EAbort"; }
};

// The platform ran out of something it needs, such as timers.
class EOutOfResources : public Exception {
  public:
    using Exception::Exception;
    const char* ClassName() const override { return "EOutOfResources"; }
};

// A picture, layout or other resource of the program that cannot be read.
class EResourceError : public Exception {
  public:
    using Exception::Exception;
    const char* ClassName() const override { return "EResourceError"; }
};

std::string IntToStr(int value);

namespace vcl {

// A message as the error reports show it: a full stop is added when the code of its
// last character is greater than that of "." (after a letter or a digit, then, but not
// after "." or "!"). Both the error box and the report of a failed start use it.
std::string AddFullStop(std::string message);

} // namespace vcl
