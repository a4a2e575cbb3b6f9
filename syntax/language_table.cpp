/*
 * Picks a source language value for a file from its path and, where the path does not settle it,
 * from lines of text the caller passes in. Each kind of evidence is cut down to one lower-case
 * word, which Find looks up in the constant table for that kind. A negative result means no answer
 * and sends control on to the next kind; only the outermost functions turn it into CFamily. The
 * tables are constant and nothing is kept between calls. The result is only returned: the global
 * SourceLanguage is neither read nor set here.
 */
#include "syntax/language_table.h"

#include <string>

#include "platform/system/charclass.h"
#include "syntax/colour_model.h"

namespace {

// One row shape serves the extension, file name, interpreter and mode name tables, so Find can
// search each of them.
struct NameRow {
    // Must be lower case: Find compares exactly, against words that Lower has already folded, so a
    // row with a capital would never match.
    std::u16string_view text;
    // A language value from colour_model.h, 0 or above; negative numbers are kept for "no match".
    int language;
};

// Extensions, lower case. The first block is the editor's original table;
// ".js" moved from mark-up to JavaScript, which mark-up rules colour wrongly.
// The C family's own extensions are listed so that their files never go on
// to the "#!" line or a mode line.
constexpr NameRow kExtensions[] = {
    {u"bas", Basic},     {u"vbs", Basic},      {u"nsb", Basic},      {u"ebs", Basic},
    {u"frm", Basic},     {u"ebf", Basic},      {u"cls", Basic},      {u"vb", Basic},
    {u"htm", Markup},    {u"html", Markup},    {u"jsp", Markup},     {u"asp", Markup},
    {u"aspx", Markup},   {u"inc", Markup},     {u"xml", Markup},     {u"resx", Markup},
    {u"config", Markup}, {u"xsd", Markup},     {u"wsdl", Markup},    {u"txt", PlainText},
    {u"log", PlainText},

    {u"c", CFamily},     {u"h", CFamily},      {u"cpp", CFamily},    {u"cc", CFamily},
    {u"cxx", CFamily},   {u"c++", CFamily},    {u"hpp", CFamily},    {u"hh", CFamily},
    {u"hxx", CFamily},   {u"h++", CFamily},    {u"inl", CFamily},    {u"ipp", CFamily},
    {u"tcc", CFamily},   {u"cs", CFamily},     {u"java", CFamily},   {u"rc", CFamily},
    {u"idl", CFamily},

    {u"js", JavaScript}, {u"mjs", JavaScript}, {u"cjs", JavaScript}, {u"jsx", JavaScript},
    {u"ts", TypeScript}, {u"tsx", TypeScript}, {u"mts", TypeScript}, {u"cts", TypeScript},
    {u"go", Go},         {u"rs", Rust},        {u"kt", Kotlin},      {u"kts", Kotlin},
    {u"swift", Swift},   {u"m", ObjectiveC},   {u"mm", ObjectiveC},  {u"css", Css},
    {u"py", Python},     {u"pyw", Python},     {u"sh", Shell},       {u"bash", Shell},
    {u"zsh", Shell},     {u"ksh", Shell},      {u"fish", Shell},     {u"pl", Perl},
    {u"pm", Perl},       {u"t", Perl},         {u"rb", Ruby},        {u"rake", Ruby},
    {u"gemspec", Ruby},  {u"ru", Ruby},        {u"cmake", CMake},    {u"mk", Makefile},
    {u"yml", Yaml},      {u"yaml", Yaml},      {u"toml", Toml},      {u"dockerfile", Dockerfile},
    {u"json", Json},     {u"sql", Sql},        {u"md", Markdown},    {u"markdown", Markdown},

    {u"svg", Markup},    {u"xsl", Markup},     {u"xslt", Markup},    {u"diff", Diff},
    {u"patch", Diff},    {u"lua", Lua},        {u"tex", Tex},        {u"sty", Tex},
    {u"ltx", Tex},       {u"r", RLanguage},    {u"scala", Scala},    {u"sc", Scala},
    {u"php", Php},       {u"phtml", Php},      {u"ini", Ini},        {u"conf", Ini},
    {u"cfg", Ini},       {u"service", Ini},    {u"socket", Ini},     {u"timer", Ini},
    {u"mount", Ini},     {u"target", Ini},     {u"desktop", Ini},    {u"properties", Ini},
};

// Whole file names, lower case; they win over the extension (CMakeLists.txt).
// A name that starts with a dot and has no other dot (".bashrc") has no
// extension and is looked up here.
constexpr NameRow kFileNames[] = {
    {u"makefile", Makefile},
    {u"gnumakefile", Makefile},
    {u"makefile.am", Makefile},
    {u"makefile.in", Makefile},
    {u"cmakelists.txt", CMake},
    {u"dockerfile", Dockerfile},
    {u"containerfile", Dockerfile},
    {u".bashrc", Shell},
    {u".bash_profile", Shell},
    {u".bash_login", Shell},
    {u".bash_logout", Shell},
    {u".bash_aliases", Shell},
    {u".profile", Shell},
    {u".zshrc", Shell},
    {u".zshenv", Shell},
    {u".zprofile", Shell},
    {u".zlogin", Shell},
    {u".zlogout", Shell},
    {u".kshrc", Shell},
    {u"bash.bashrc", Shell},
    {u"profile", Shell},  // /etc/profile
    {u"zshrc", Shell},
    {u"zprofile", Shell},
    {u"pkgbuild", Shell},
    {u"apkbuild", Shell},
    {u"configure", Shell},
    {u"gemfile", Ruby},
    {u"rakefile", Ruby},
    {u"vagrantfile", Ruby},
    {u"podfile", Ruby},
    {u"guardfile", Ruby},
    {u"brewfile", Ruby},
    {u"cargo.lock", Toml},
    {u"pipfile", Toml},
    {u"poetry.lock", Toml},
    {u"go.mod", GoModule},
    {u"go.work", GoModule},
    {u"go.sum", PlainText},
    {u"meson.build", Meson},
    {u"meson_options.txt", Meson},
    {u"meson.options", Meson},
    {u".gitignore", Ini},
    {u".dockerignore", Ini},
    {u".editorconfig", Ini},
    {u".gitattributes", Ini},
    {u".gitmodules", Ini},
    {u".gitconfig", Ini},
    {u".hgignore", Ini},
    {u".npmrc", Ini},
};

// Interpreters of a "#!" line, with any version digits removed.
constexpr NameRow kInterpreters[] = {
    {u"python", Python},     {u"pypy", Python},   {u"sh", Shell},    {u"bash", Shell},
    {u"zsh", Shell},         {u"dash", Shell},    {u"ksh", Shell},   {u"mksh", Shell},
    {u"fish", Shell},        {u"perl", Perl},     {u"ruby", Ruby},   {u"node", JavaScript},
    {u"nodejs", JavaScript}, {u"lua", Lua},       {u"luajit", Lua},  {u"php", Php},
    {u"rscript", RLanguage}, {u"make", Makefile}, {u"scala", Scala},
};

// Languages an editor's mode line names (vim's ft=, emacs's mode:), lower case.
constexpr NameRow kModeNames[] = {
    {u"c", CFamily},
    {u"cpp", CFamily},
    {u"c++", CFamily},
    {u"java", CFamily},
    {u"cs", CFamily},
    {u"csharp", CFamily},
    {u"basic", Basic},
    {u"vb", Basic},
    {u"html", Markup},
    {u"xml", Markup},
    {u"nxml", Markup},
    {u"text", PlainText},
    {u"javascript", JavaScript},
    {u"js", JavaScript},
    {u"typescript", TypeScript},
    {u"go", Go},
    {u"rust", Rust},
    {u"kotlin", Kotlin},
    {u"swift", Swift},
    {u"objc", ObjectiveC},
    {u"css", Css},
    {u"python", Python},
    {u"sh", Shell},
    {u"bash", Shell},
    {u"zsh", Shell},
    {u"shell-script", Shell},
    {u"fish", Shell},
    {u"perl", Perl},
    {u"cperl", Perl},
    {u"ruby", Ruby},
    {u"cmake", CMake},
    {u"make", Makefile},
    {u"makefile", Makefile},
    {u"yaml", Yaml},
    {u"toml", Toml},
    {u"dockerfile", Dockerfile},
    {u"json", Json},
    {u"sql", Sql},
    {u"markdown", Markdown},
    {u"lua", Lua},
    {u"tex", Tex},
    {u"latex", Tex},
    {u"plaintex", Tex},
    {u"r", RLanguage},
    {u"ess-r", RLanguage},
    {u"scala", Scala},
    {u"php", Php},
    {u"meson", Meson},
    {u"ini", Ini},
    {u"dosini", Ini},
    {u"conf", Ini},
    {u"conf-unix", Ini},
    {u"diff", Diff},
};

// Folds one UTF-16 unit at a time in place, so the result has the length of the input and an index
// found in it also fits the original text. LanguageOfModeLine relies on this.
std::u16string Lower(std::u16string_view text) {
    std::u16string lower(text);
    for (char16_t& c : lower)
        c = platform::ToLower(c);
    return lower;
}

// Linear search in which the first equal row wins, so a repeated text further down a table would
// have no effect. CFamily is 0, so callers must test for >= 0 and not for non-zero.
int Find(const NameRow* rows, std::size_t count, std::u16string_view text) {
    for (std::size_t k = 0; k < count; ++k) {
        if (rows[k].text == text)
            return rows[k].language;
    }
    return -1;
}

// Cuts at either kind of slash, whichever comes last. The result is a view into the caller's text;
// a path that ends in a slash gives an empty one.
std::u16string_view LastComponent(std::u16string_view path) {
    const std::size_t cut = path.find_last_of(u"\\/");
    return cut == std::u16string_view::npos ? path : path.substr(cut + 1);
}

// Differs from -1 only to tell the two cases apart; being negative too, it passes the callers' >=
// 0 tests as no answer.
constexpr int kUnknownExtension = -2;

// The language the name or extension gives; -1 for a name with no extension
// that the table does not know, kUnknownExtension for an extension it does
// not know.
int NamedLanguage(std::u16string_view path) {
    // Held in a named string because the extension looked up below is a view into it.
    const std::u16string name = Lower(LastComponent(path));
    if (int language = Find(kFileNames, std::size(kFileNames), name); language >= 0)
        return language;
    // Tested before the extension, so "Dockerfile.py" is a Dockerfile and not Python.
    if (name.starts_with(u"dockerfile."))
        return Dockerfile;
    // The last dot counts: "a.test.js" is looked up as "js". A name ending in a dot has an empty
    // extension, which no row matches, and gives kUnknownExtension.
    const std::size_t dot = name.rfind(u'.');
    if (dot == std::u16string::npos || dot == 0)
        return -1;  // ".vimrc" has no extension either
    const int language =
        Find(kExtensions, std::size(kExtensions), std::u16string_view(name).substr(dot + 1));
    return language >= 0 ? language : kUnknownExtension;
}

// Line ends are not blanks here, so a trailing '\r' is never skipped over as space between words.
bool IsBlankChar(char16_t c) {
    return c == u' ' || c == u'\t';
}

// The signs let names such as "c++" and "shell-script" be read whole, while ':' and blanks end a
// word.
bool IsModeChar(char16_t c) {
    return platform::IsAlnum(c) || c == u'-' || c == u'+' || c == u'_';
}

// The word of mode-name characters at `at` in `line`, lower case.
std::u16string ModeWordAt(std::u16string_view line, std::size_t at) {
    // `at` may equal the line's size; the word is then empty, and an empty word matches no table
    // row.
    std::size_t end = at;
    while (end < line.size() && IsModeChar(line[end]))
        ++end;
    return Lower(line.substr(at, end - at));
}

// The language a vim mode line ("vim: ft=python", "vi: set filetype=sh:")
// or an emacs one ("-*- mode: ruby -*-", "-*- perl -*-") names, or -1.
int LanguageOfModeLine(std::u16string_view line) {
    for (std::u16string_view marker : {u"vim:", u"vi:", u"ex:"}) {
        // The marker must open the line or follow a blank, otherwise the "ex:" inside "index:"
        // would count. Only the first place each marker occurs is looked at.
        const std::size_t at = line.find(marker);
        if (at == std::u16string_view::npos || (at > 0 && !IsBlankChar(line[at - 1])))
            continue;
        const std::u16string_view options = line.substr(at + marker.size());
        // The order of the keys decides, not their order in the line: "vim: syntax=c ft=python"
        // gives Python, because "ft=" is tried before "syntax=".
        for (std::u16string_view key : {u"filetype=", u"ft=", u"syntax=", u"syn="}) {
            // Goes on to later uses of the same key when one is part of a longer word or names a
            // language the table lacks.
            for (std::size_t k = options.find(key); k != std::u16string_view::npos;
                 k = options.find(key, k + 1)) {
                if (k > 0 && IsModeChar(options[k - 1]))
                    continue;  // "noft=" or a longer key
                const int language =
                    Find(kModeNames, std::size(kModeNames), ModeWordAt(options, k + key.size()));
                if (language >= 0)
                    return language;
            }
        }
    }
    const std::size_t open = line.find(u"-*-");
    if (open == std::u16string_view::npos)
        return -1;
    // The search starts past the opening marker's three characters, so that marker cannot be taken
    // as its own close.
    const std::size_t close = line.find(u"-*-", open + 3);
    if (close == std::u16string_view::npos)
        return -1;
    const std::u16string_view inside = line.substr(open + 3, close - open - 3);
    // Folded so that "Mode:" is found as well. The index is then used on `inside` itself: for "
    // mode: ruby " it is 1, plus 5 gives 6, and skipping the blank leaves 7, where "ruby" starts.
    std::size_t at = Lower(inside).find(u"mode:");
    if (at != std::u16string_view::npos) {
        at += 5;
    } else if (inside.find(u':') == std::u16string_view::npos) {
        at = 0;  // "-*- perl -*-": the mode alone
    } else {
        // Other settings without a mode, as in "-*- coding: utf-8 -*-", name no language.
        return -1;
    }
    while (at < inside.size() && IsBlankChar(inside[at]))
        ++at;
    return Find(kModeNames, std::size(kModeNames), ModeWordAt(inside, at));
}

}  // namespace

// Both negative results become CFamily here, without a look at the file's text.
int SourceLanguageForPath(std::u16string_view path) {
    const int language = NamedLanguage(path);
    return language >= 0 ? language : CFamily;
}

int SourceLanguageOfInterpreterLine(std::u16string_view line) {
    if (!line.starts_with(u"#!"))
        return -1;
    std::size_t i = 2;
    // Each call goes on from where the last one stopped, since `i` is shared by reference. At the
    // end of the line, or at a line-end character, it returns an empty word however often it is
    // called.
    auto nextWord = [&]() {
        while (i < line.size() && IsBlankChar(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !IsBlankChar(line[i]) && line[i] != u'\r' && line[i] != u'\n')
            ++i;
        return line.substr(start, i - start);
    };
    std::u16string_view program = LastComponent(nextWord());
    if (program == u"env") {
        // env's own options come before the program: "#!/usr/bin/env -S python3 -u".
        do {
            // An empty word does not start with "-", so the loop ends even when nothing but
            // options follows env.
            program = nextWord();
        } while (program.starts_with(u"-"));
        program = LastComponent(program);
    }
    std::u16string name = Lower(program);
    // Dots go along with digits, so "python3.11" shrinks to "python". A name made only of these
    // becomes empty and finds no row.
    while (!name.empty() && (platform::IsDigit(name.back()) || name.back() == u'.'))
        name.pop_back();
    return Find(kInterpreters, std::size(kInterpreters), name);
}

// A line whose mode name is unknown does not end the search; the first line that gives a known
// language does.
int SourceLanguageOfModeLines(std::span<const std::u16string_view> lines) {
    for (std::u16string_view line : lines) {
        if (const int language = LanguageOfModeLine(line); language >= 0)
            return language;
    }
    return -1;
}

int SourceLanguageFor(std::u16string_view path, std::span<const std::u16string_view> firstLines,
                      std::span<const std::u16string_view> lastLines) {
    // A name or extension found in the tables is final: the lines are not read, even if they name
    // another language.
    if (const int named = NamedLanguage(path); named >= 0)
        return named;
    // The span may be empty, and firstLines[0] must not be read then.
    if (!firstLines.empty()) {
        if (const int interpreted = SourceLanguageOfInterpreterLine(firstLines[0]);
            interpreted >= 0)
            return interpreted;
    }
    if (const int moded = SourceLanguageOfModeLines(firstLines); moded >= 0)
        return moded;
    // Reached only when the first lines gave nothing, so a mode line near the top wins over one at
    // the bottom.
    if (const int moded = SourceLanguageOfModeLines(lastLines); moded >= 0)
        return moded;
    return CFamily;
}

// Wraps the single line in a span over the parameter itself, which lives until the call returns.
// That line is tried both as a "#!" line and as a mode line.
int SourceLanguageFor(std::u16string_view path, std::u16string_view firstLine) {
    return SourceLanguageFor(path, std::span<const std::u16string_view>(&firstLine, 1), {});
}
