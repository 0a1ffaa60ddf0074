// The resources compiled into the running program: type, name, language and bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace win {

struct Resource {
    const char* type;
    const char* name;
    int language;
    std::span<const unsigned char> bytes;
};

// The table the build writes from assets/.
std::span<const Resource> programResources();

// Finds a resource of the running program by type and name, ignoring letter case;
// null when there is none.
const Resource* findResource(std::string_view type, std::string_view name);

// Tests replace single resources of the running program (a broken picture, say);
// empty bytes take the replacement back.
void overrideResource(std::string_view type, std::string_view name,
                      std::span<const unsigned char> bytes);

} // namespace win
