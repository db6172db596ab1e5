#pragma once

#include <Platform/JSONCoding.h>

#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace TNTailwind::testing {

/// What a Node expression gives as JSON, evaluated in the repository's root (where the pinned packages are).
inline Platform::JSON nodeJSON(const std::string& expression)
{
    std::string command = "cd '" ZELVO_SOURCE_DIR "' && node -e \"process.stdout.write(JSON.stringify(" + expression + "))\"";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        throw std::runtime_error("cannot run node");
    std::string text;
    std::array<char, 65536> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
        text.append(buffer.data(), n);
    return Platform::parseJSON(text);
}

/// Tailwind 3's default theme (the pinned npm package of the repository), as Node prints it: functions left out.
inline Platform::JSON tailwind3DefaultTheme()
{
    return nodeJSON("require('tailwindcss/defaultTheme')");
}

/// Tailwind 3's colour map without the deprecated palettes (getters that warn when read).
inline Platform::JSON tailwind3Colors()
{
    return nodeJSON("Object.fromEntries(Object.entries(Object.getOwnPropertyDescriptors(require('tailwindcss/colors')))"
                    ".filter(([k, d]) => 'value' in d).map(([k, d]) => [k, d.value]))");
}

}
