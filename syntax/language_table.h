#pragma once
// Which parser colours a file: one table of extensions and file names, then
// for a name the table does not place the interpreter named by a "#!" first
// line, then an editor's mode line ("vim: ft=python", "-*- mode: ruby -*-").

#include <span>
#include <string_view>

// The source language of a path, from its name (Makefile, CMakeLists.txt,
// .bashrc, meson.build) or the extension of its last component
// (lower-cased); CFamily otherwise. A name that starts with a dot and has no
// other dot has no extension.
int SourceLanguageForPath(std::u16string_view path);

// How many lines at each end of a file may hold a mode line.
constexpr int kModeLineReach = 5;

// As SourceLanguageForPath, but a name without an extension that the table
// does not know, or with an extension it does not know, takes the language
// of the interpreter on a "#!" first line (python, sh, bash, ...), else of a
// mode line among the first or the last lines given; CFamily otherwise.
int SourceLanguageFor(std::u16string_view path, std::span<const std::u16string_view> firstLines,
                      std::span<const std::u16string_view> lastLines);
int SourceLanguageFor(std::u16string_view path, std::u16string_view firstLine);

// The language a "#!" line names, or -1 when it names none we colour.
int SourceLanguageOfInterpreterLine(std::u16string_view firstLine);

// The language the first mode line among `lines` names, or -1.
int SourceLanguageOfModeLines(std::span<const std::u16string_view> lines);
