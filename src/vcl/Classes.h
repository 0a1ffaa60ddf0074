// The root of the component tree: ownership, names and the event types.
#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

class TObject {
  public:
    virtual ~TObject() = default;
};

enum TShiftStateFlag : unsigned {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32
};
using TShiftState = unsigned;

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
// A handler of the form class, of one of the kinds above, that the layout binds to an event.
using LayoutHandler = std::variant<TNotifyEvent, TKeyPressEvent, TMouseMoveEvent>;

// A component owns the components created with it as owner and destroys them, the
// last created first, when it is destroyed itself.
struct LayoutValue;

class TComponent : public TObject {
  public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    std::string Name;
    TComponent* Owner() const { return owner_; }
    TComponent* FindComponent(const std::string& name) const;

    // The layout sets properties by name; false when the name is unknown here.
    virtual bool SetLayoutProperty(const std::string& name, const LayoutValue& value);
    // The layout binds handlers to events by name; false when this class has no event of
    // that name, or the handler is of another kind.
    virtual bool SetLayoutEvent(const std::string& event, const LayoutHandler& handler);
    // Called once every property of the layout is set.
    virtual void Loaded() {}

  protected:
    // Called first thing in the destructor chain of owners: destroys what this owns.
    void DestroyComponents();

  private:
    void remove(TComponent* component);
    TComponent* owner_;
    std::vector<TComponent*> components_;
};
