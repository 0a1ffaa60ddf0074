// Ownership of components.
#include "vcl/Classes.h"

#include <algorithm>

// Enters a component in its owner's list for as long as it lives, so that destroying an owner
// destroys what it owns, and refuses layout names no derived class took.
TComponent::TComponent(TComponent* owner) : owner_(owner) {
    if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (owner_) owner_->remove(this);
}

void TComponent::DestroyComponents() {
    // The destructor of the deleted component takes it off this list, which ends the loop.
    while (!components_.empty())
        delete components_.back();
}

void TComponent::remove(TComponent* component) {
    std::erase(components_, component);
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    for (TComponent* c : components_)
        if (c->Name == name) return c;
    return nullptr;
}

bool TComponent::SetLayoutEvent(const std::string&, const LayoutHandler&) {
    return false;
}

bool TComponent::SetLayoutProperty(const std::string&, const LayoutValue&) {
    return false;
}
