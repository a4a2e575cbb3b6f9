#pragma once
// Which parser colours a file: one table of extensions and file names, and the
// interpreter named by a "#!" first line for files that have neither.

#include <string_view>

// The source language of a path, from the extension of its last component
// (lower-cased) or, failing that, from its name (Makefile, CMakeLists.txt,
// Dockerfile); CFamily otherwise.
int SourceLanguageForPath(std::u16string_view path);

// As SourceLanguageForPath, but a name without an extension that the table
// does not know takes the language of the interpreter on a "#!" first line
// (python, sh, bash, ...).
int SourceLanguageFor(std::u16string_view path, std::u16string_view firstLine);

// The language a "#!" line names, or -1 when it names none we colour.
int SourceLanguageOfInterpreterLine(std::u16string_view firstLine);
