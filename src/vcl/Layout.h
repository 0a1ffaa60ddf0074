// The window layout: a readable text that lists a form's components in the order of
// their creation, with their properties and the names of the handlers bound to
// their events. The loader builds the components by class name and binds fields and
// handlers through the table that the form class gives.
//
//   object forma: TPanel        a component: name and class; `end` closes it, and
//     Left = 2                  the components between are its children
//     Color = clBtnFace         integers, 'texts', identifiers, [sets]
//     OnMouseMove = FormMouseMove
//   end
#pragma once

#include "vcl/LayoutBindings.h"

#include <string_view>

class TWinControl;

// Builds the components of `text` into `form` (the layout's first object). Throws
// EResourceError naming the line of the first fault.
void LoadLayout(TWinControl& form, std::string_view text, const LayoutBindings& bindings);
