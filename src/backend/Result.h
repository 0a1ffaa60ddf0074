// How a call of the machine fails: a kind that the code above acts on, and a text that
// tells a person what went wrong. The layers above choose by the kind, never by the text.
#pragma once

#include "base/Assert.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace backend {

struct Failure {
    enum class Kind : uint8_t {
        NoDevice,     // the machine has no such device: no audio device could be opened
        BadFile,      // the file holds nothing the device plays, or cannot be read
        NoSuchHandle, // the handle names nothing that is open
        Failed,       // the device is there but did not carry the call out
    };
    Kind kind = Kind::Failed;
    std::string text; // e.g. "no audio device: ...", "cannot play '/x/premio.mp3': ..."
};

// What failure() of a call that worked gives in a release build: no text.
inline const Failure& noFailure() {
    static const Failure none;
    return none;
}

// The value of a call that worked, or why it did not.
template <class T> class [[nodiscard]] Result {
  public:
    Result(T value) : outcome_(std::move(value)) {}
    Result(Failure failure) : outcome_(std::move(failure)) {}

    bool ok() const { return outcome_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const {
        PALUMEK_ASSERT(ok(), "the value of a call that failed was asked for");
        return std::get<0>(outcome_);
    }
    const Failure& failure() const {
        PALUMEK_ASSERT(!ok(), "the failure of a call that worked was asked for");
        return ok() ? noFailure() : std::get<1>(outcome_);
    }

  private:
    std::variant<T, Failure> outcome_;
};

// A call that has no value: done (`return {};`) or why not.
template <> class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_; }
    explicit operator bool() const { return ok(); }
    const Failure& failure() const {
        PALUMEK_ASSERT(!ok(), "the failure of a call that worked was asked for");
        return ok() ? noFailure() : *failure_;
    }

  private:
    std::optional<Failure> failure_;
};

} // namespace backend
