// The language a file gets from its name, its "#!" line and its mode lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/colour_model.h"
#include "syntax/language_table.h"

namespace {

std::string Narrow(std::u16string_view text) {
    return std::string(text.begin(), text.end());
}

TEST(LanguageTable, CommonNamesGetTheirLanguage) {
    struct Case {
        std::u16string_view path;
        int language;
    };
    const Case cases[] = {
        // Shell start-up files and build scripts, with and without a dot.
        {u"/home/me/.bashrc", Shell},
        {u"/home/me/.bash_profile", Shell},
        {u"/home/me/.profile", Shell},
        {u"/home/me/.zshrc", Shell},
        {u"/etc/bash.bashrc", Shell},
        {u"/etc/profile", Shell},
        {u"\\src\\pkg\\PKGBUILD", Shell},
        {u"\\src\\pkg\\APKBUILD", Shell},
        {u"\\src\\configure", Shell},
        // Ruby's build and dependency files.
        {u"\\src\\Gemfile", Ruby},
        {u"\\src\\Rakefile", Ruby},
        {u"\\src\\Vagrantfile", Ruby},
        {u"\\src\\Podfile", Ruby},
        {u"\\src\\Guardfile", Ruby},
        {u"\\src\\Cargo.lock", Toml},
        {u"\\src\\Pipfile", Toml},
        {u"\\src\\go.mod", GoModule},
        {u"\\src\\go.sum", PlainText},
        {u"\\src\\Makefile.am", Makefile},
        {u"\\src\\Makefile.in", Makefile},
        {u"\\src\\rules.mk", Makefile},
        {u"\\src\\meson.build", Meson},
        // INI-style: no block comments, so "dist/*" opens nothing.
        {u"\\src\\.gitignore", Ini},
        {u"\\src\\.dockerignore", Ini},
        {u"\\src\\.editorconfig", Ini},
        {u"\\src\\setup.ini", Ini},
        {u"/etc/ld.so.conf", Ini},
        {u"\\src\\setup.cfg", Ini},
        {u"/lib/systemd/system/ssh.service", Ini},
        {u"/usr/share/applications/tessel.desktop", Ini},
        // Extensions.
        {u"\\src\\t\\basic.t", Perl},
        {u"\\src\\config.fish", Shell},
        {u"\\art\\logo.svg", Markup},
        {u"\\src\\schema.xsd", Markup},
        {u"\\src\\page.xsl", Markup},
        {u"\\src\\fix.diff", Diff},
        {u"\\src\\0001-fix.patch", Diff},
        {u"\\src\\init.lua", Lua},
        {u"\\doc\\paper.tex", Tex},
        {u"\\src\\model.R", RLanguage},
        {u"\\src\\Main.scala", Scala},
        {u"\\www\\index.php", Php},
        // The editor's own table stays as it was.
        {u"\\src\\form.frm", Basic},
        {u"\\src\\x.cls", Basic},
        {u"\\src\\x.inc", Markup},
        {u"\\src\\x.config", Markup},
        {u"\\src\\x.log", PlainText},
        {u"\\src\\x.cpp", CFamily},
        {u"\\src\\x.unknown", CFamily},
        {u"\\src\\noextension", CFamily},
        {u"\\src\\.vimrc", CFamily},          // a dot-file the table does not know
        {u"\\src\\.hidden.bashrc", CFamily},  // not a dot-file name: its extension is "bashrc"
    };
    for (const Case& c : cases)
        EXPECT_EQ(SourceLanguageForPath(c.path), c.language) << Narrow(c.path);
}

TEST(LanguageTable, UnplacedNamesAskTheInterpreterLineThenAModeLine) {
    struct Case {
        std::u16string_view path;
        std::vector<std::u16string_view> first;
        std::vector<std::u16string_view> last;
        int language;
    };
    const Case cases[] = {
        {u"\\src\\.xsessionrc", {u"#!/bin/sh"}, {}, Shell},  // a dot-file goes on to its "#!" line
        {u"\\src\\tool.wrapper", {u"#!/usr/bin/env ruby"}, {}, Ruby},  // an unknown extension too
        {u"\\debian\\rules", {u"#!/usr/bin/make -f"}, {}, Makefile},
        {u"\\src\\run", {u"#!/usr/bin/lua5.4"}, {}, Lua},
        {u"\\src\\x.in", {u"#!@PYTHON@", u"# vim: set ft=python:"}, {}, Python},
        {u"\\src\\x.in", {u"# -*- mode: ruby -*-"}, {}, Ruby},
        {u"\\src\\x.in", {u"# -*- perl -*-"}, {}, Perl},
        {u"\\src\\x.in", {u"; -*- Mode: Lua; coding: utf-8 -*-"}, {}, Lua},
        {u"\\src\\x.in", {u"x"}, {u"y", u"# vim:ft=sh"}, Shell},
        {u"\\src\\x.in", {u"x", u"/* vi: set filetype=cpp : */"}, {}, CFamily},
        {u"\\src\\x.in", {u"novim: ft=python"}, {}, CFamily},  // "vim:" must start a word
        {u"\\src\\x.in", {u"# vim: set noft=python"}, {}, CFamily},
        {u"\\src\\x.in", {u"# -*- coding: utf-8 -*-"}, {}, CFamily},
        {u"\\src\\x.in", {u"# vim: ft=nosuchlanguage"}, {}, CFamily},
        // A name or a known extension decides before any line.
        {u"\\src\\x.rb", {u"#!/bin/sh", u"# vim: ft=python"}, {}, Ruby},
        {u"\\src\\x.c", {u"// vim: ft=python"}, {}, CFamily},
        {u"\\src\\Gemfile", {u"# -*- mode: python -*-"}, {}, Ruby},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SourceLanguageFor(c.path, c.first, c.last), c.language)
            << Narrow(c.path) << " / " << Narrow(c.first.empty() ? u"" : c.first[0]);
    }
}

}  // namespace
