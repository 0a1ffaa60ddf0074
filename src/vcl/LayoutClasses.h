// The component classes a window layout may name, each made by its class name.
#pragma once

#include <string>

class TComponent;

// Makes a component of one class, owned by `owner`.
using LayoutFactory = TComponent* (*)(TComponent* owner);

// The maker of the named class; null for a class the layout may not name.
LayoutFactory LayoutClass(const std::string& className);
