/*
 * Chooses the language for a file from its name, falling back on a "#!" first line. The name is
 * tried as a whole, then by the "dockerfile." prefix, then by its extension; an unknown extension
 * already settles on CFamily, so the first line is read only for a name with no dot that no row
 * holds. Inside, -1 stands for "not known", and the path functions turn it into CFamily at the
 * very end. Names are lower-cased before the search, while interpreter names are compared as
 * written.
 */
#include "syntax/language_table.h"

#include <string>

#include "platform/system/charclass.h"
#include "syntax/colour_model.h"

namespace {

struct NameRow {
    std::u16string_view text;
    int language;
};

// Extensions, lower case. The first block is the editor's original table;
// ".js" moved from mark-up to JavaScript, which mark-up rules colour wrongly.
constexpr NameRow kExtensions[] = {
    {u"bas", Basic},         {u"vbs", Basic},      {u"nsb", Basic},
    {u"ebs", Basic},         {u"frm", Basic},      {u"ebf", Basic},
    {u"cls", Basic},         {u"vb", Basic},       {u"htm", Markup},
    {u"html", Markup},       {u"jsp", Markup},     {u"asp", Markup},
    {u"aspx", Markup},       {u"inc", Markup},     {u"xml", Markup},
    {u"resx", Markup},       {u"config", Markup},  {u"xsd", Markup},
    {u"wsdl", Markup},       {u"txt", PlainText},  {u"log", PlainText},

    {u"js", JavaScript},     {u"mjs", JavaScript}, {u"cjs", JavaScript},
    {u"jsx", JavaScript},    {u"ts", TypeScript},  {u"tsx", TypeScript},
    {u"mts", TypeScript},    {u"cts", TypeScript}, {u"go", Go},
    {u"rs", Rust},           {u"kt", Kotlin},      {u"kts", Kotlin},
    {u"swift", Swift},       {u"m", ObjectiveC},   {u"mm", ObjectiveC},
    {u"css", Css},           {u"py", Python},      {u"pyw", Python},
    {u"sh", Shell},          {u"bash", Shell},     {u"zsh", Shell},
    {u"pl", Perl},           {u"pm", Perl},        {u"rb", Ruby},
    {u"cmake", CMake},       {u"mk", Makefile},    {u"yml", Yaml},
    {u"yaml", Yaml},         {u"toml", Toml},      {u"dockerfile", Dockerfile},
    {u"json", Json},         {u"sql", Sql},        {u"md", Markdown},
    {u"markdown", Markdown},
};

// Whole file names, lower case; they win over the extension (CMakeLists.txt).
constexpr NameRow kFileNames[] = {
    {u"makefile", Makefile},     {u"gnumakefile", Makefile},     {u"cmakelists.txt", CMake},
    {u"dockerfile", Dockerfile}, {u"containerfile", Dockerfile},
};

// Interpreters of a "#!" line, with any version digits removed.
constexpr NameRow kInterpreters[] = {
    {u"python", Python}, {u"sh", Shell},  {u"bash", Shell}, {u"zsh", Shell},       {u"dash", Shell},
    {u"ksh", Shell},     {u"perl", Perl}, {u"ruby", Ruby},  {u"node", JavaScript},
};

std::u16string Lower(std::u16string_view text) {
    std::u16string lower(text);
    for (char16_t& c : lower)
        c = platform::ToLower(c);
    return lower;
}

// Takes the first row whose text is equal, so a second row with the same text would never be
// reached. No language value is negative, which leaves -1 free for a miss.
int Find(const NameRow* rows, std::size_t count, std::u16string_view text) {
    for (std::size_t k = 0; k < count; ++k) {
        if (rows[k].text == text)
            return rows[k].language;
    }
    return -1;
}

// Cuts at either kind of slash. A path that ends in one gives an empty name, which then has no
// extension and no row.
std::u16string_view LastComponent(std::u16string_view path) {
    const std::size_t cut = path.find_last_of(u"\\/");
    return cut == std::u16string_view::npos ? path : path.substr(cut + 1);
}

// The language the name or extension gives (an unknown extension is C's), or
// -1 for a name with no extension that the table does not know.
int NamedLanguage(std::u16string_view path) {
    const std::u16string name = Lower(LastComponent(path));
    if (int language = Find(kFileNames, std::size(kFileNames), name); language >= 0)
        return language;
    // Has to come before the extension test: "Dockerfile.dev" would otherwise be looked up as
    // "dev" and end as CFamily.
    if (name.starts_with(u"dockerfile."))
        return Dockerfile;
    // The last dot counts, so "a.test.ts" is looked up as "ts"; ".profile" has its dot at 0 and is
    // looked up as "profile", which gives CFamily.
    const std::size_t dot = name.rfind(u'.');
    if (dot == std::u16string::npos)
        return -1;
    const int language =
        Find(kExtensions, std::size(kExtensions), std::u16string_view(name).substr(dot + 1));
    return language >= 0 ? language : CFamily;
}

bool IsBlankChar(char16_t c) {
    return c == u' ' || c == u'\t';
}

}  // namespace

int SourceLanguageForPath(std::u16string_view path) {
    const int language = NamedLanguage(path);
    return language >= 0 ? language : CFamily;
}

int SourceLanguageOfInterpreterLine(std::u16string_view line) {
    if (!line.starts_with(u"#!"))
        return -1;
    std::size_t i = 2;
    // Each call moves the shared index past one word. At the end of the text, or at a line break,
    // it returns an empty word from then on.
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
            // An empty word does not start with '-', so the loop also ends when env is followed by
            // options alone.
            program = nextWord();
        } while (program.starts_with(u"-"));
        program = LastComponent(program);
    }
    std::u16string name(program);
    // Drops a version from the end: "python3.11" loses "11", the dot and "3" and is searched as
    // "python".
    while (!name.empty() && (platform::IsDigit(name.back()) || name.back() == u'.'))
        name.pop_back();
    return Find(kInterpreters, std::size(kInterpreters), name);
}

int SourceLanguageFor(std::u16string_view path, std::u16string_view firstLine) {
    if (const int named = NamedLanguage(path); named >= 0)
        return named;
    const int interpreted = SourceLanguageOfInterpreterLine(firstLine);
    return interpreted >= 0 ? interpreted : CFamily;
}
