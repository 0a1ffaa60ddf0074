// The component classes a window layout may name.
#include "vcl/LayoutClasses.h"

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/MPlayer.h"
#include "vcl/StdCtrls.h"

#include <map>

namespace {

// Turns a class name into a plain function pointer that makes the class: each map entry points at
// one instance of this template, so T must derive from TComponent and be constructible from its
// owner.
template <class T> TComponent* make(TComponent* owner) {
    return new T(owner);
}

const std::map<std::string, LayoutFactory>& componentClasses() {
    // Built on the first call and shared by later ones.
    static const std::map<std::string, LayoutFactory> classes = {
        {"TPanel", &make<TPanel>}, {"TImage", &make<TImage>},
        {"TLabel", &make<TLabel>}, {"TProgressBar", &make<TProgressBar>},
        {"TTimer", &make<TTimer>}, {"TMediaPlayer", &make<TMediaPlayer>}};
    return classes;
}

} // namespace

LayoutFactory LayoutClass(const std::string& className) {
    auto found = componentClasses().find(className);
    return found == componentClasses().end() ? nullptr : found->second;
}
