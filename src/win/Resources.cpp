// Lookup of the program's embedded resources by type and name, without regard to case.
#include "win/Resources.h"

#include "win/TestHooks.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace win {
namespace {

bool sameName(std::string_view a, std::string_view b) {
    // The sizes must be compared first: this form of std::equal reads as many characters from b as
    // a holds, and would run past a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::toupper is undefined for negative values, which a plain char above 127 can
               // have.
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

} // namespace

const Resource* findResource(std::string_view type, std::string_view name) {
    // Replacements are searched first so that they hide the program's own entry. The result then
    // points into this list and lasts only until that replacement is erased.
    for (const ResourceOverride& o : TestHooks::installed().resourceOverrides)
        if (sameName(o.type, type) && sameName(o.name, name)) return &o.resource;
    for (const Resource& r : programResources())
        if (sameName(r.type, type) && sameName(r.name, name)) return &r;
    return nullptr;
}

void overrideResource(std::string_view type, std::string_view name,
                      std::span<const unsigned char> bytes) {
    auto& list = TestHooks::installed().resourceOverrides;
    // Dropping the earlier entry keeps one replacement per type and name, and is all that empty
    // bytes need.
    std::erase_if(list, [&](const ResourceOverride& o) {
        return sameName(o.type, type) && sameName(o.name, name);
    });
    if (bytes.empty()) return;
    const Resource* original = nullptr;
    for (const Resource& r : programResources())
        if (sameName(r.type, type) && sameName(r.name, name)) original = &r;
    list.push_back({std::string(type), std::string(name), {}});
    ResourceOverride& o = list.back();
    // Filled in after the push because the pointers must refer to the stored entry's own strings.
    // The bytes are only viewed, so the caller must keep them alive.
    o.resource = {o.type.c_str(), o.name.c_str(), original ? original->language : 0, bytes};
}

} // namespace win
