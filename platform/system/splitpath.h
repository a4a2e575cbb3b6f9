#pragma once
// Path helpers shared by the document, the file commands and the projects.

#include <string>
#include <string_view>

namespace platform {

// Splits a device path into folder (ending with its '\'), name and extension
// (without the dot). An empty path writes no output; null outputs are skipped.
// The extension is looked for in the last component only; outputs are never cut.
void SplitPath(std::u16string_view path, std::u16string* folder, std::u16string* name,
               std::u16string* extension);

// The text after the last '.' of the last component (after the last '\\', '/'
// or ':'), empty when that component has none.
std::u16string_view ExtensionOf(std::u16string_view path);
// The path without that '.' and extension.
std::u16string WithoutExtension(std::u16string_view path);

}  // namespace platform
