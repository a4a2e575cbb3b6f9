#pragma once
// Path helpers shared by the document, the file commands and the projects.

#include <string>
#include <string_view>

namespace platform {

// Splits a device path into folder (ending with its '\'), name and extension
// (without the dot). An empty path writes no output; null outputs are skipped.
// Outputs are cut to 254 (folder), 62 (name) and 254 (extension) characters.
void SplitPath(std::u16string_view path, std::u16string* folder, std::u16string* name,
               std::u16string* extension);

// The text after the last '.' anywhere in the path, empty when there is none.
std::u16string ExtensionOf(std::u16string_view path);

}  // namespace platform
