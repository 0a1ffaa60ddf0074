// A value that reads like a field and tells its owner when it changes, so that
// `balon->Top = balon->Top + movy;` moves the ball and marks it for repainting.
#pragma once

template <class T, class Owner> class Property {
  public:
    using Changed = void (Owner::*)(const T& oldValue);

    Property(Owner* owner, T initial, Changed changed = nullptr)
        : owner_(owner), value_(std::move(initial)), changed_(changed) {}
    Property(const Property&) = delete;

    operator const T&() const { return value_; }
    const T& get() const { return value_; }

    Property& operator=(const T& value) {
        if (value == value_) return *this;
        T old = std::move(value_);
        value_ = value;
        if (changed_) (owner_->*changed_)(old);
        return *this;
    }
    Property& operator=(const Property& other) { return *this = other.value_; }

  private:
    Owner* owner_;
    T value_;
    Changed changed_;
};
