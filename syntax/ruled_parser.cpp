#include "syntax/ruled_parser.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/system/charclass.h"
#include "syntax/bracket_pairs.h"
#include "syntax/char_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace std::string_view_literals;
using syntax_scan::CharSet;
using syntax_scan::Either;
using syntax_scan::FindFirstOf;
using syntax_scan::IsBlank;
using syntax_scan::IsWordChar;
using syntax_scan::Only;

namespace {

// Keyword tables, sorted (checked below) and searched by halves. Tables of
// case-insensitive languages are in lower case.
// clang-format off
constexpr std::u16string_view kJavaScriptWords[] = {
    u"as", u"async", u"await", u"break", u"case", u"catch", u"class", u"const", u"continue",
    u"debugger", u"default", u"delete", u"do", u"else", u"export", u"extends", u"false",
    u"finally", u"for", u"from", u"function", u"get", u"if", u"import", u"in", u"instanceof",
    u"let", u"new", u"null", u"of", u"return", u"set", u"static", u"super", u"switch", u"this",
    u"throw", u"true", u"try", u"typeof", u"undefined", u"var", u"void", u"while", u"with",
    u"yield"
};
constexpr std::u16string_view kTypeScriptWords[] = {
    u"abstract", u"any", u"as", u"asserts", u"async", u"await", u"bigint", u"boolean", u"break",
    u"case", u"catch", u"class", u"const", u"continue", u"debugger", u"declare", u"default",
    u"delete", u"do", u"else", u"enum", u"export", u"extends", u"false", u"finally", u"for",
    u"from", u"function", u"get", u"if", u"implements", u"import", u"in", u"infer",
    u"instanceof", u"interface", u"is", u"keyof", u"let", u"module", u"namespace", u"never",
    u"new", u"null", u"number", u"object", u"of", u"private", u"protected", u"public",
    u"readonly", u"return", u"satisfies", u"set", u"static", u"string", u"super", u"switch",
    u"symbol", u"this", u"throw", u"true", u"try", u"type", u"typeof", u"undefined", u"unique",
    u"unknown", u"var", u"void", u"while", u"with", u"yield"
};
constexpr std::u16string_view kGoWords[] = {
    u"any", u"append", u"bool", u"break", u"byte", u"cap", u"case", u"chan", u"close",
    u"complex", u"complex128", u"complex64", u"const", u"continue", u"copy", u"default",
    u"defer", u"delete", u"else", u"error", u"fallthrough", u"false", u"float32", u"float64",
    u"for", u"func", u"go", u"goto", u"if", u"imag", u"import", u"int", u"int16", u"int32",
    u"int64", u"int8", u"interface", u"iota", u"len", u"make", u"map", u"new", u"nil",
    u"package", u"panic", u"print", u"println", u"range", u"real", u"recover", u"return",
    u"rune", u"select", u"string", u"struct", u"switch", u"true", u"type", u"uint", u"uint16",
    u"uint32", u"uint64", u"uint8", u"uintptr", u"var"
};
constexpr std::u16string_view kRustWords[] = {
    u"Box", u"Err", u"None", u"Ok", u"Option", u"Result", u"Self", u"Some", u"String", u"Vec",
    u"as", u"async", u"await", u"bool", u"break", u"char", u"const", u"continue", u"crate",
    u"dyn", u"else", u"enum", u"extern", u"f32", u"f64", u"false", u"fn", u"for", u"i128",
    u"i16", u"i32", u"i64", u"i8", u"if", u"impl", u"in", u"isize", u"let", u"loop", u"match",
    u"mod", u"move", u"mut", u"pub", u"ref", u"return", u"self", u"static", u"str", u"struct",
    u"super", u"trait", u"true", u"type", u"u128", u"u16", u"u32", u"u64", u"u8", u"union",
    u"unsafe", u"use", u"usize", u"where", u"while"
};
constexpr std::u16string_view kKotlinWords[] = {
    u"abstract", u"annotation", u"as", u"break", u"by", u"catch", u"class", u"companion",
    u"const", u"constructor", u"continue", u"crossinline", u"data", u"do", u"else", u"enum",
    u"external", u"false", u"final", u"finally", u"for", u"fun", u"get", u"if", u"import",
    u"in", u"infix", u"init", u"inline", u"inner", u"interface", u"internal", u"is",
    u"lateinit", u"noinline", u"null", u"object", u"open", u"operator", u"out", u"override",
    u"package", u"private", u"protected", u"public", u"reified", u"return", u"sealed", u"set",
    u"super", u"suspend", u"tailrec", u"this", u"throw", u"true", u"try", u"typealias", u"val",
    u"var", u"vararg", u"when", u"where", u"while"
};
constexpr std::u16string_view kSwiftWords[] = {
    u"Any", u"Self", u"as", u"associatedtype", u"async", u"await", u"break", u"case", u"catch",
    u"class", u"continue", u"default", u"defer", u"deinit", u"do", u"else", u"enum",
    u"extension", u"fallthrough", u"false", u"fileprivate", u"final", u"for", u"func", u"guard",
    u"if", u"import", u"in", u"init", u"inout", u"internal", u"is", u"lazy", u"let",
    u"mutating", u"nil", u"open", u"operator", u"override", u"private", u"protocol", u"public",
    u"repeat", u"rethrows", u"return", u"self", u"static", u"struct", u"subscript", u"super",
    u"switch", u"throw", u"throws", u"true", u"try", u"typealias", u"var", u"weak", u"where",
    u"while"
};
constexpr std::u16string_view kObjectiveCWords[] = {
    u"BOOL", u"Class", u"IMP", u"NO", u"SEL", u"YES", u"atomic", u"auto", u"autoreleasepool",
    u"break", u"case", u"catch", u"char", u"class", u"const", u"continue", u"copy", u"default",
    u"do", u"double", u"dynamic", u"else", u"encode", u"end", u"enum", u"extern", u"finally",
    u"float", u"for", u"goto", u"id", u"if", u"implementation", u"import", u"inline",
    u"instancetype", u"int", u"interface", u"long", u"nil", u"nonatomic", u"nonnull",
    u"nullable", u"optional", u"package", u"private", u"property", u"protected", u"protocol",
    u"public", u"readonly", u"readwrite", u"register", u"required", u"restrict", u"retain",
    u"return", u"selector", u"self", u"short", u"signed", u"sizeof", u"static", u"strong",
    u"struct", u"super", u"switch", u"synchronized", u"synthesize", u"throw", u"try",
    u"typedef", u"union", u"unsigned", u"void", u"volatile", u"weak", u"while"
};
constexpr std::u16string_view kPythonWords[] = {
    u"False", u"None", u"True", u"and", u"as", u"assert", u"async", u"await", u"break", u"case",
    u"class", u"continue", u"def", u"del", u"elif", u"else", u"except", u"finally", u"for",
    u"from", u"global", u"if", u"import", u"in", u"is", u"lambda", u"match", u"nonlocal",
    u"not", u"or", u"pass", u"raise", u"return", u"self", u"try", u"while", u"with", u"yield"
};
constexpr std::u16string_view kShellWords[] = {
    u"alias", u"break", u"case", u"cd", u"continue", u"declare", u"do", u"done", u"echo",
    u"elif", u"else", u"esac", u"eval", u"exec", u"exit", u"export", u"fi", u"for", u"function",
    u"if", u"in", u"local", u"printf", u"read", u"readonly", u"return", u"select", u"set",
    u"shift", u"source", u"test", u"then", u"time", u"trap", u"unset", u"until", u"while"
};
constexpr std::u16string_view kPerlWords[] = {
    u"and", u"cmp", u"continue", u"do", u"else", u"elsif", u"eq", u"for", u"foreach", u"ge",
    u"gt", u"if", u"last", u"le", u"local", u"lt", u"my", u"ne", u"next", u"no", u"not", u"or",
    u"our", u"package", u"print", u"redo", u"require", u"return", u"sub", u"unless", u"until",
    u"use", u"while", u"xor"
};
constexpr std::u16string_view kRubyWords[] = {
    u"BEGIN", u"END", u"alias", u"and", u"attr_accessor", u"attr_reader", u"attr_writer",
    u"begin", u"break", u"case", u"class", u"def", u"defined", u"do", u"else", u"elsif", u"end",
    u"ensure", u"extend", u"false", u"for", u"if", u"in", u"include", u"lambda", u"module",
    u"next", u"nil", u"not", u"or", u"private", u"proc", u"protected", u"public", u"puts",
    u"raise", u"redo", u"require", u"rescue", u"retry", u"return", u"self", u"super", u"then",
    u"true", u"undef", u"unless", u"until", u"when", u"while", u"yield"
};
constexpr std::u16string_view kCMakeWords[] = {
    u"add_compile_definitions", u"add_compile_options", u"add_custom_command",
    u"add_custom_target", u"add_definitions", u"add_dependencies", u"add_executable",
    u"add_library", u"add_subdirectory", u"add_test", u"and", u"break",
    u"cmake_minimum_required", u"configure_file", u"continue", u"else", u"elseif",
    u"enable_testing", u"endforeach", u"endfunction", u"endif", u"endmacro", u"endwhile",
    u"false", u"file", u"find_library", u"find_package", u"find_path", u"find_program",
    u"foreach", u"function", u"get_filename_component", u"if", u"include",
    u"include_directories", u"install", u"interface", u"list", u"macro", u"message", u"not",
    u"off", u"on", u"option", u"or", u"private", u"project", u"public", u"required", u"return",
    u"set", u"set_property", u"set_target_properties", u"string", u"target_compile_definitions",
    u"target_compile_features", u"target_compile_options", u"target_include_directories",
    u"target_link_libraries", u"target_sources", u"true", u"unset", u"while"
};
constexpr std::u16string_view kMakefileWords[] = {
    u"abspath", u"addprefix", u"addsuffix", u"basename", u"call", u"define", u"dir", u"else",
    u"endef", u"endif", u"error", u"eval", u"export", u"filter", u"findstring", u"firstword",
    u"foreach", u"ifdef", u"ifeq", u"ifndef", u"ifneq", u"include", u"info", u"join",
    u"lastword", u"notdir", u"origin", u"override", u"patsubst", u"private", u"realpath",
    u"shell", u"sinclude", u"sort", u"strip", u"subst", u"suffix", u"undefine", u"unexport",
    u"value", u"vpath", u"warning", u"wildcard", u"word", u"wordlist", u"words"
};
constexpr std::u16string_view kYamlWords[] = {
    u"false", u"no", u"null", u"off", u"on", u"true", u"yes"
};
constexpr std::u16string_view kTomlWords[] = {
    u"false", u"inf", u"nan", u"true"
};
constexpr std::u16string_view kDockerfileWords[] = {
    u"add", u"arg", u"as", u"cmd", u"copy", u"entrypoint", u"env", u"expose", u"from",
    u"healthcheck", u"label", u"maintainer", u"onbuild", u"run", u"shell", u"stopsignal",
    u"user", u"volume", u"workdir"
};
constexpr std::u16string_view kJsonWords[] = {
    u"false", u"null", u"true"
};
constexpr std::u16string_view kSqlWords[] = {
    u"add", u"all", u"alter", u"and", u"as", u"asc", u"avg", u"begin", u"between", u"bigint",
    u"boolean", u"by", u"case", u"cast", u"char", u"check", u"column", u"commit", u"constraint",
    u"count", u"create", u"cross", u"database", u"date", u"decimal", u"default", u"delete",
    u"desc", u"distinct", u"drop", u"else", u"end", u"exists", u"false", u"float", u"foreign",
    u"from", u"full", u"grant", u"group", u"having", u"if", u"in", u"index", u"inner",
    u"insert", u"int", u"integer", u"intersect", u"into", u"is", u"join", u"key", u"left",
    u"like", u"limit", u"max", u"min", u"not", u"null", u"numeric", u"offset", u"on", u"or",
    u"order", u"outer", u"primary", u"real", u"references", u"revoke", u"right", u"rollback",
    u"select", u"serial", u"set", u"smallint", u"sum", u"table", u"text", u"then", u"timestamp",
    u"transaction", u"trigger", u"true", u"truncate", u"union", u"unique", u"update", u"values",
    u"varchar", u"view", u"when", u"where", u"with"
};
constexpr std::u16string_view kLuaWords[] = {
    u"and", u"break", u"do", u"else", u"elseif", u"end", u"false", u"for", u"function", u"goto",
    u"if", u"in", u"local", u"nil", u"not", u"or", u"repeat", u"return", u"then", u"true",
    u"until", u"while"
};
constexpr std::u16string_view kRWords[] = {
    u"FALSE", u"Inf", u"NA", u"NA_character_", u"NA_integer_", u"NA_real_", u"NULL", u"NaN",
    u"TRUE", u"break", u"else", u"for", u"function", u"if", u"in", u"library", u"next", u"repeat",
    u"require", u"return", u"while"
};
constexpr std::u16string_view kScalaWords[] = {
    u"abstract", u"case", u"catch", u"class", u"def", u"do", u"else", u"enum", u"export",
    u"extends", u"false", u"final", u"finally", u"for", u"forSome", u"given", u"if", u"implicit",
    u"import", u"lazy", u"match", u"new", u"null", u"object", u"override", u"package", u"private",
    u"protected", u"return", u"sealed", u"super", u"then", u"this", u"throw", u"trait", u"true",
    u"try", u"type", u"using", u"val", u"var", u"while", u"with", u"yield"
};
constexpr std::u16string_view kPhpWords[] = {
    u"abstract", u"and", u"array", u"as", u"break", u"callable", u"case", u"catch", u"class",
    u"clone", u"const", u"continue", u"declare", u"default", u"do", u"echo", u"else", u"elseif",
    u"empty", u"enddeclare", u"endfor", u"endforeach", u"endif", u"endswitch", u"endwhile",
    u"enum", u"extends", u"false", u"final", u"finally", u"fn", u"for", u"foreach", u"function",
    u"global", u"goto", u"if", u"implements", u"include", u"include_once", u"instanceof",
    u"insteadof", u"interface", u"isset", u"list", u"match", u"namespace", u"new", u"null", u"or",
    u"print", u"private", u"protected", u"public", u"readonly", u"require", u"require_once",
    u"return", u"static", u"switch", u"throw", u"trait", u"true", u"try", u"unset", u"use", u"var",
    u"while", u"xor", u"yield"
};
constexpr std::u16string_view kMesonWords[] = {
    u"and", u"break", u"continue", u"elif", u"else", u"endforeach", u"endif", u"false", u"foreach",
    u"if", u"in", u"not", u"or", u"true"
};
constexpr std::u16string_view kGoModuleWords[] = {
    u"exclude", u"go", u"godebug", u"module", u"replace", u"require", u"retract", u"tool",
    u"toolchain"
};
// Words after which a slash starts a regular expression rather than a division.
constexpr std::u16string_view kJavaScriptRegexAfter[] = {
    u"await", u"case", u"delete", u"do", u"else", u"in", u"instanceof", u"new", u"of", u"return",
    u"throw", u"typeof", u"void", u"yield"
};
constexpr std::u16string_view kPerlRegexAfter[] = {
    u"and", u"cmp", u"eq", u"ge", u"grep", u"gt", u"if", u"join", u"le", u"lt", u"map", u"ne",
    u"not", u"or", u"return", u"split", u"unless", u"until", u"when", u"while", u"x", u"xor"
};
constexpr std::u16string_view kRubyRegexAfter[] = {
    u"and", u"elsif", u"if", u"in", u"not", u"or", u"return", u"then", u"unless", u"until",
    u"when", u"while"
};
// clang-format on

struct Keywords {
    const std::u16string_view* words;
    int count;
};

template <std::size_t N>
constexpr Keywords TableOf(const std::u16string_view (&words)[N]) {
    static_assert(N > 0);
    return {words, static_cast<int>(N)};
}

template <std::size_t N>
constexpr bool Sorted(const std::u16string_view (&words)[N]) {
    return std::is_sorted(std::begin(words), std::end(words));
}
static_assert(Sorted(kJavaScriptWords) && Sorted(kTypeScriptWords) && Sorted(kGoWords) &&
              Sorted(kRustWords) && Sorted(kKotlinWords) && Sorted(kSwiftWords) &&
              Sorted(kObjectiveCWords) && Sorted(kPythonWords) && Sorted(kShellWords) &&
              Sorted(kPerlWords) && Sorted(kRubyWords) && Sorted(kCMakeWords) &&
              Sorted(kMakefileWords) && Sorted(kYamlWords) && Sorted(kTomlWords) &&
              Sorted(kDockerfileWords) && Sorted(kJsonWords) && Sorted(kSqlWords) &&
              Sorted(kJavaScriptRegexAfter) && Sorted(kPerlRegexAfter) && Sorted(kRubyRegexAfter) &&
              Sorted(kLuaWords) && Sorted(kRWords) && Sorted(kScalaWords) && Sorted(kPhpWords) &&
              Sorted(kMesonWords) && Sorted(kGoModuleWords));

// How a quote character behaves.
struct Quote {
    bool string = false;     // it opens a string at all
    bool multiLine = false;  // the string may run over line ends
    bool escapes = false;    // a backslash takes the next character with it
};

constexpr Quote kNoQuote{};
constexpr Quote kLineQuote{true, false, true};      // "..." closed by the line end
constexpr Quote kRawLineQuote{true, false, false};  // as above, without escapes
constexpr Quote kSpanQuote{true, true, true};       // may span lines
constexpr Quote kRawSpanQuote{true, true, false};   // may span lines, no escapes

enum RuleFlags : unsigned {
    kSlashComments = 1u << 0,       // "//" to the line end
    kBlockComments = 1u << 1,       // "/* ... */", not nested
    kHashComments = 1u << 2,        // '#' to the line end
    kHashAfterBlank = 1u << 3,      // ... only at the line start or after a blank or operator
    kHashFirstOnLine = 1u << 4,     // ... only as the first thing on the line
    kHashNotAfterDollar = 1u << 5,  // "$#" is a variable
    kDashComments = 1u << 6,        // "--" to the line end
    kPreprocessor = 1u << 7,        // '#' first on the line starts a preprocessor line
    kTripleQuotes = 1u << 8,        // """ and ''' open strings that span lines
    kRawStrings = 1u << 9,          // r"...", r#"..."#, br"..."
    kLifetimes = 1u << 10,          // 'a is a lifetime unless it is 'x' or '\...'
    kQuoteAfterNonWord = 1u << 11,  // a quote right after a letter is a letter (it's)
    kNumbers = 1u << 12,            // a word that starts with a digit
    kBackslashInCode = 1u << 13,    // \" \' \# outside strings are plain characters
    kHereDocs = 1u << 14,           // <<WORD starts a here-document on the next line
    kPodBlocks = 1u << 15,          // a line "=word" starts a comment block up to "=cut"
    kBeginEndBlocks = 1u << 16,     // a line "=begin" starts a comment block up to "=end"
    kBracketComments = 1u << 17,    // #[[ ... ]] and #[==[ ... ]==] may span lines
    kRegexLiterals = 1u << 18,      // /re/ where an operand may start
    kSpacedOperand = 1u << 19,      // ... also after a word and a blank: split /,/ (not x / 2)
    kQuoteWords = 1u << 20,         // Perl's q(), qq{}, qw//, qr, m, s///, tr///, y///
    kPercentLiterals = 1u << 21,    // Ruby's %w(), %q{}, %r[], %()
    kCharLiterals = 1u << 22,       // Ruby's ?x, also ?" and ?'
    kDollarQuotes = 1u << 23,       // $' $" $` are variables
    kAnsiCQuotes = 1u << 24,        // shell's $'...' with backslash escapes
    kDataEnd = 1u << 25,            // a line __END__ (or __DATA__) ends the code
    kLongBrackets = 1u << 26,     // Lua's [[ ... ]], [==[ ... ]==] strings and --[[ ... ]] comments
    kPercentComments = 1u << 27,  // '%' to the line end
    kBackslashWords = 1u << 28,   // \word is a keyword (TeX's commands)
    kPhpTags = 1u << 29,          // "?>" leaves the code up to the next "<?"; #[ is an attribute
};

constexpr unsigned kDelimitedLiterals = kQuoteWords | kPercentLiterals | kAnsiCQuotes;

// How "<<" opens a here-document.
enum class HereDocs {
    None,
    Shell,  // <<WORD, << WORD, <<-WORD, <<'WORD', <<\WORD; not in $(( ))
    Ruby,   // <<WORD, <<-WORD, <<~WORD, <<'WORD' right after an operand may start
    Perl,   // <<WORD, <<~WORD, <<'WORD', << "WORD"
    Php,    // <<<WORD, <<<'WORD', <<<"WORD"; the end line may be indented and go on after WORD
};

struct CodeChars {
    char16_t c[16] = {};
    int count = 0;
};

// The characters at which code can change its state under these rules.
constexpr CodeChars CodeCharsOf(unsigned flags, Quote dq, Quote sq, Quote bq) {
    CodeChars chars;
    auto add = [&](char16_t c) { chars.c[chars.count++] = c; };
    if ((flags & (kSlashComments | kBlockComments | kRegexLiterals)) != 0)
        add(u'/');
    if ((flags & kHashComments) != 0 && (flags & kHashFirstOnLine) == 0)
        add(u'#');
    if ((flags & kDashComments) != 0)
        add(u'-');
    if ((flags & kBackslashInCode) != 0)
        add(u'\\');
    if ((flags & kHereDocs) != 0)
        add(u'<');
    if ((flags & kLongBrackets) != 0)
        add(u'[');
    if ((flags & (kPercentComments | kPercentLiterals)) != 0)
        add(u'%');
    if ((flags & (kPhpTags | kCharLiterals)) != 0)
        add(u'?');
    if (dq.string)
        add(u'"');
    if (sq.string)
        add(u'\'');
    if (bq.string)
        add(u'`');
    return chars;
}

constexpr CharSet CharSetOf(const CodeChars& chars) {
    if (chars.count == 0)
        return Only(u'\0');  // nothing in code changes the state; a NUL stop costs nothing
    CharSet set{};
    for (int k = 0; k < 5; ++k)
        set.c[k] = chars.c[std::min(k, chars.count - 1)];
    return set;
}

// The state-only pass of rules with more stops than a CharSet holds: those
// stops, and with Perl's quote-like words also every word that may be one
// and every non-ASCII character (which may be a letter before one).
struct Walk {
    CodeChars stops;
    bool quoteWords = false;
};

struct Rules {
    unsigned flags;
    Quote doubleQuote;
    Quote singleQuote;
    Quote backQuote;
    Keywords keywords;
    bool ignoreCase;
    CharSet codeChars;  // what the state-only pass stops at in code
    bool walk = false;  // more stops than a CharSet holds: walk by `walkStops`
    Walk walkStops;
    HereDocs hereDocs = HereDocs::None;
    Keywords regexAfter{nullptr, 0};  // words after which a slash opens a regular expression
};

// With several bits in `flag` the answer is yes when at least one is set, which the test for
// documentation blocks relies on.
constexpr bool Has(const Rules& r, unsigned flag) {
    return (r.flags & flag) != 0;
}

// The characters at which code can change its state under these rules.
constexpr Rules MakeRules(unsigned flags, Quote dq, Quote sq, Quote bq, Keywords words,
                          bool ignoreCase = false) {
    const CodeChars chars = CodeCharsOf(flags, dq, sq, bq);
    // Perl's quote-like words start at letters: those rules walk too.
    const bool walk = (flags & kQuoteWords) != 0 || chars.count > 5;
    Rules rules{flags, dq, sq, bq, words, ignoreCase, CharSetOf(chars)};
    rules.walk = walk;
    rules.walkStops = Walk{chars, (flags & kQuoteWords) != 0};
    return rules;
}

// For rules made with kHereDocs.
constexpr Rules WithHereDocs(Rules r, HereDocs style) {
    r.hereDocs = style;
    return r;
}

constexpr Rules WithRegexAfter(Rules r, Keywords words) {
    r.regexAfter = words;
    return r;
}

constexpr unsigned kCShape = kSlashComments | kBlockComments | kNumbers;
constexpr unsigned kHashShape = kHashComments | kNumbers;
// A count of 0 makes InTable return before it touches the null pointer.
constexpr Keywords kNoKeywords{nullptr, 0};

// Indexed by language - JavaScript; Markdown, Ini and Diff have scanners of
// their own and hold a place here.
constexpr Rules kRules[] = {
    /* JavaScript */
    WithRegexAfter(MakeRules(kCShape | kRegexLiterals, kLineQuote, kLineQuote, kSpanQuote,
                             TableOf(kJavaScriptWords)),
                   TableOf(kJavaScriptRegexAfter)),
    /* TypeScript */
    WithRegexAfter(MakeRules(kCShape | kRegexLiterals, kLineQuote, kLineQuote, kSpanQuote,
                             TableOf(kTypeScriptWords)),
                   TableOf(kJavaScriptRegexAfter)),
    /* Go */ MakeRules(kCShape, kLineQuote, kLineQuote, kRawSpanQuote, TableOf(kGoWords)),
    /* Rust */
    MakeRules(kCShape | kRawStrings | kLifetimes, kSpanQuote, kLineQuote, kNoQuote,
              TableOf(kRustWords)),
    /* Kotlin */
    MakeRules(kCShape | kTripleQuotes, kLineQuote, kLineQuote, kNoQuote, TableOf(kKotlinWords)),
    /* Swift */
    MakeRules(kCShape | kTripleQuotes, kLineQuote, kNoQuote, kNoQuote, TableOf(kSwiftWords)),
    /* ObjectiveC */
    MakeRules(kCShape | kPreprocessor, kLineQuote, kLineQuote, kNoQuote, TableOf(kObjectiveCWords)),
    /* Css */ MakeRules(kBlockComments, kLineQuote, kLineQuote, kNoQuote, kNoKeywords),
    /* Python */
    MakeRules(kHashShape | kTripleQuotes, kLineQuote, kLineQuote, kNoQuote, TableOf(kPythonWords)),
    /* Shell */
    WithHereDocs(
        MakeRules(kHashShape | kHashAfterBlank | kBackslashInCode | kHereDocs | kAnsiCQuotes,
                  kSpanQuote, kRawSpanQuote, kNoQuote, TableOf(kShellWords)),
        HereDocs::Shell),
    /* Perl */
    WithRegexAfter(WithHereDocs(MakeRules(kHashShape | kHashNotAfterDollar | kPodBlocks |
                                              kHereDocs | kRegexLiterals | kSpacedOperand |
                                              kQuoteWords | kDollarQuotes | kDataEnd,
                                          kSpanQuote, kSpanQuote, kNoQuote, TableOf(kPerlWords)),
                                HereDocs::Perl),
                   TableOf(kPerlRegexAfter)),
    /* Ruby */
    WithRegexAfter(WithHereDocs(MakeRules(kHashShape | kBeginEndBlocks | kHereDocs |
                                              kRegexLiterals | kSpacedOperand | kPercentLiterals |
                                              kCharLiterals | kDollarQuotes | kDataEnd,
                                          kSpanQuote, kSpanQuote, kSpanQuote, TableOf(kRubyWords)),
                                HereDocs::Ruby),
                   TableOf(kRubyRegexAfter)),
    /* CMake */
    MakeRules(kHashShape | kBracketComments, kSpanQuote, kNoQuote, kNoQuote, TableOf(kCMakeWords),
              true),
    /* Makefile */
    MakeRules(kHashShape | kBackslashInCode, kLineQuote, kLineQuote, kNoQuote,
              TableOf(kMakefileWords)),
    /* Yaml */
    MakeRules(kHashShape | kHashAfterBlank | kQuoteAfterNonWord, kLineQuote, kRawLineQuote,
              kNoQuote, TableOf(kYamlWords), true),
    /* Toml */
    MakeRules(kHashShape | kTripleQuotes, kLineQuote, kRawLineQuote, kNoQuote, TableOf(kTomlWords)),
    /* Dockerfile */
    MakeRules(kHashShape | kHashFirstOnLine | kBackslashInCode, kLineQuote, kRawLineQuote, kNoQuote,
              TableOf(kDockerfileWords), true),
    /* Json */ MakeRules(kNumbers, kLineQuote, kNoQuote, kNoQuote, TableOf(kJsonWords)),
    /* Sql */
    MakeRules(kDashComments | kBlockComments | kNumbers, kRawLineQuote, kRawSpanQuote, kNoQuote,
              TableOf(kSqlWords), true),
    /* Markdown */ MakeRules(0, kNoQuote, kNoQuote, kNoQuote, kNoKeywords),
    /* Lua */
    MakeRules(kDashComments | kLongBrackets | kNumbers, kLineQuote, kLineQuote, kNoQuote,
              TableOf(kLuaWords)),
    /* Tex */
    MakeRules(kPercentComments | kBackslashInCode | kBackslashWords | kNumbers, kNoQuote, kNoQuote,
              kNoQuote, kNoKeywords),
    /* RLanguage */
    MakeRules(kHashShape, kSpanQuote, kSpanQuote, kNoQuote, TableOf(kRWords)),
    /* Scala */
    MakeRules(kCShape | kTripleQuotes | kLifetimes, kLineQuote, kLineQuote, kNoQuote,
              TableOf(kScalaWords)),
    /* Php */
    WithHereDocs(MakeRules(kCShape | kHashComments | kHereDocs | kPhpTags, kSpanQuote, kSpanQuote,
                           kNoQuote, TableOf(kPhpWords), true),
                 HereDocs::Php),
    /* Meson */
    MakeRules(kHashShape | kTripleQuotes, kNoQuote, kLineQuote, kNoQuote, TableOf(kMesonWords)),
    /* GoModule */
    MakeRules(kSlashComments | kNumbers, kLineQuote, kNoQuote, kRawLineQuote,
              TableOf(kGoModuleWords)),
    /* Ini */ MakeRules(0, kNoQuote, kNoQuote, kNoQuote, kNoKeywords),
    /* Diff */ MakeRules(0, kNoQuote, kNoQuote, kNoQuote, kNoKeywords),
};
static_assert(std::size(kRules) == kLanguageCount - JavaScript);

inline bool IsAsciiDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Looks a word up by halves, in lower case when the language ignores case. `text` need not end in
// a NUL; the length alone bounds it.
bool InTable(const Keywords& table, bool ignoreCase, const char16_t* text, int length) {
    if (table.count == 0 || length <= 0)
        return false;
    constexpr int kLongest = 40;  // no keyword is longer
    // Besides saving a search, this bound keeps the copy below inside its 40 places.
    if (length > kLongest)
        return false;
    char16_t lowered[kLongest];
    if (ignoreCase) {
        for (int k = 0; k < length; ++k) {
            const char16_t c = text[k];
            // Words with a character outside ASCII are turned down at once, since the lowering
            // below handles only A to Z and the lower-case tables are pure ASCII.
            if (c >= 0x80)
                return false;
            lowered[k] = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
        }
        text = lowered;
    }
    const std::u16string_view word(text, static_cast<std::size_t>(length));
    return std::binary_search(table.words, table.words + table.count, word);
}

inline uint32_t OpenOf(uint32_t s) {
    return s & RS_OPEN_MASK;
}

inline uint32_t WithOpen(uint32_t s, uint32_t open) {
    return (s & ~(RS_OPEN_MASK | RS_HASH_MASK | RS_DEPTH_MASK | RS_SECOND_PART)) | open;
}

inline int ColourOfState(uint32_t s) {
    switch (OpenOf(s)) {
        case RS_BLOCK_COMMENT:
        case RS_DOC_BLOCK:
        case RS_BRACKET_COMMENT:
            return CLR_COMMENT;
        case RS_DOUBLE_QUOTED:
        case RS_SINGLE_QUOTED:
        case RS_BACK_QUOTED:
        case RS_TRIPLE_DOUBLE:
        case RS_TRIPLE_SINGLE:
        case RS_RAW_STRING:
        case RS_DELIMITED:
        case RS_LONG_STRING:
            return CLR_STRING;
        case RS_HERE_DOC:
            return CLR_STRING;
        case RS_FENCE:
        case RS_TILDE_FENCE:
            return CLR_PREPROCESSOR;
        default:
            return (s & RS_PREPROCESSOR) ? CLR_PREPROCESSOR : CLR_TEXT;
    }
}

// Blocks for the painting pass: one per position at most (a later colour at
// the same position replaces the earlier one, as the painter would show it),
// none for a colour that does not change.
class Painter {
  public:
    Painter(ColourBlock* blocks, int& count, int room)
        : blocks_(blocks), count_(count), room_(room) {}
    void Set(int pos, int colour) {
        if (blocks_ == nullptr || count_ < 0)
            return;
        // Replacing comes before the room test, so it works even when the room is full. For "if("
        // the calls are text at 0, keyword at 0 and text at 2, and two blocks remain: keyword at
        // 0, text at 2.
        if (count_ > 0 && blocks_[count_ - 1].CharPos == pos) {
            blocks_[count_ - 1].ColourIndex = colour;
            current_ = colour;
            return;
        }
        // When a block is refused for lack of room or for its position, current_ keeps the colour
        // of the last one stored, so it still tells what is in force.
        if (colour == current_ || count_ >= room_)
            return;
        if (count_ > 0 && blocks_[count_ - 1].CharPos > pos)
            return;
        blocks_[count_++] = ColourBlock{pos, colour};
        current_ = colour;
    }

  private:
    ColourBlock* blocks_;
    int& count_;
    int room_;
    int current_ = -1;
};

// What is still open after the line: strings that may span lines and block
// comments stay; a line string or a preprocessor line stays only when the
// line ends in an escaping backslash.
uint32_t CarriedState(const Rules& r, uint32_t s, bool escapedEnd) {
    uint32_t keep = s;
    if (!escapedEnd)
        keep &= ~RS_PREPROCESSOR;
    const Quote* quote = nullptr;
    switch (OpenOf(s)) {
        case RS_DOUBLE_QUOTED:
            quote = &r.doubleQuote;
            break;
        case RS_SINGLE_QUOTED:
            quote = &r.singleQuote;
            break;
        case RS_BACK_QUOTED:
            quote = &r.backQuote;
            break;
        // Comments, triple-quoted and raw strings have no Quote to ask: they run over line ends
        // whatever the rules say.
        default:
            return keep;
    }
    // kLineQuote stays open only after an escaping backslash at the end, kRawLineQuote never,
    // kSpanQuote and kRawSpanQuote in every case.
    if (quote->multiLine || (quote->escapes && escapedEnd))
        return keep;
    return WithOpen(keep, 0);
}

inline bool IsAsciiWordChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_';
}

// A word character or one that makes the word after it a name ($s, @y, %m, &q, -s).
inline bool IsAsciiWordOrSigil(char16_t c) {
    return IsAsciiWordChar(c) || c == u'$' || c == u'@' || c == u'%' || c == u'&' || c == u'-';
}

// Whether a word that starts at i may be one of Perl's quote-like words
// (q qq qw qr m s tr y), judged by its first three characters: a word that
// goes on with a non-ASCII character counts, the scanner then looks at it.
bool MayStartQuoteWord(const char16_t* t, int i, int n) {
    const char16_t c = t[i];
    const char16_t a = i + 1 < n ? t[i + 1] : u' ';
    if ((c == u'q' || c == u'm' || c == u's' || c == u'y') && !IsAsciiWordChar(a))
        return true;
    const bool two =
        (c == u'q' && (a == u'q' || a == u'w' || a == u'r')) || (c == u't' && a == u'r');
    return two && !(i + 2 < n && IsAsciiWordChar(t[i + 2]));
}

// The next stop of a walk from i. A word is seen only from its start, as the
// painting pass sees it: a quote-like word after an ASCII word character or a
// sigil is no stop, and a non-ASCII character (which may be a letter before
// it, or one after) is one.
bool IsWalkStop(const Walk& walk, const char16_t* t, int i, int n) {
    const char16_t c = t[i];
    for (int k = 0; k < walk.stops.count; ++k) {
        if (c == walk.stops.c[k])
            return true;
    }
    return walk.quoteWords &&
           (c >= 0x80 || (MayStartQuoteWord(t, i, n) && (i == 0 || !IsAsciiWordOrSigil(t[i - 1]))));
}

#if defined(__SSE2__)
// The possible stops among the sixteen characters at p, one bit each (bit k
// for p[k]); reads p[-1] and, with quote-like words, p[16] too. The characters go to bytes with
// signed saturation: ASCII stays, any other character becomes 0x7F or 0x80, so no stop character
// matches one. With quote-like words `candidates` gets the bits of the q, m, s, t and y that start
// a word, which WalkToStop checks one by one.
int StopMask(const Walk& walk, const char16_t* p, int& candidates) {
    auto load = [](const char16_t* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    auto splat = [](char16_t c) { return _mm_set1_epi8(static_cast<char>(c)); };
    auto is = [&](__m128i v, char16_t c) { return _mm_cmpeq_epi8(v, splat(c)); };
    const __m128i bytes = _mm_packs_epi16(load(p), load(p + 8));
    __m128i m = _mm_setzero_si128();
    for (int k = 0; k < walk.stops.count; ++k)
        m = _mm_or_si128(m, is(bytes, walk.stops.c[k]));
    if (!walk.quoteWords) {
        candidates = 0;
        return _mm_movemask_epi8(m);
    }
    // x - low <= high - low, as unsigned bytes.
    auto within = [&](__m128i v, char16_t low, char16_t high) {
        const __m128i above = _mm_subs_epu8(_mm_sub_epi8(v, splat(low)), splat(high - low));
        return _mm_cmpeq_epi8(above, _mm_setzero_si128());
    };
    auto asciiWord = [&](__m128i v) {
        const __m128i letter = within(_mm_or_si128(v, splat(0x20)), u'a', u'z');
        return _mm_or_si128(_mm_or_si128(letter, within(v, u'0', u'9')), is(v, u'_'));
    };
    const __m128i prev = _mm_packs_epi16(load(p - 1), load(p + 7));
    __m128i prevWord = asciiWord(prev);
    for (char16_t c : {u'$', u'@', u'%', u'&', u'-'})
        prevWord = _mm_or_si128(prevWord, is(prev, c));
    // m s y alone, q followed by anything, t followed by r: the other words
    // that start with these letters (my, sub, text) are seen here already.
    const __m128i next = _mm_packs_epi16(load(p + 1), load(p + 9));
    __m128i letter = _mm_or_si128(_mm_or_si128(is(bytes, u'm'), is(bytes, u's')), is(bytes, u'y'));
    letter = _mm_andnot_si128(asciiWord(next), letter);
    letter = _mm_or_si128(letter, is(bytes, u'q'));
    letter = _mm_or_si128(letter, _mm_and_si128(is(bytes, u't'), is(next, u'r')));
    candidates = _mm_movemask_epi8(_mm_andnot_si128(prevWord, letter));
    // Any character that is not ASCII (and DEL) stops too.
    const int other = _mm_movemask_epi8(bytes) | _mm_movemask_epi8(is(bytes, 0x7F));
    return _mm_movemask_epi8(m) | other | candidates;
}

// The first stop among the sixteen characters at p, which stand at t + at,
// leaving out the first `skip` of them; -1 when there is none.
int FirstStopAt(const Walk& walk, const char16_t* p, const char16_t* t, int at, int skip, int n) {
    int candidates = 0;
    int mask = StopMask(walk, p, candidates) & (0xFFFF << skip);
    while (mask != 0) {
        const int k = __builtin_ctz(static_cast<unsigned>(mask));
        const int bit = 1 << k;
        if ((candidates & bit) == 0 || MayStartQuoteWord(t, at + k, n))
            return at + k;
        mask &= ~bit;
    }
    return -1;
}
#endif

int WalkToStop(const Walk& walk, const char16_t* t, int i, int n) {
#if defined(__SSE2__)
    if (i == 0 && n > 16) {
        if (IsWalkStop(walk, t, 0, n))
            return 0;
        i = 1;  // the vector steps read the character before each
    }
    const int after = walk.quoteWords ? 1 : 0;  // what StopMask reads after the sixteen
    for (; i + 16 + after <= n; i += 16) {
        if (const int stop = FirstStopAt(walk, t + i, t, i, 0, n); stop >= 0)
            return stop;
    }
    if (i >= n)
        return n;
    if (n > 16 + after) {
        // The last sixteen it can read, less those already seen.
        const int from = n - 16 - after;
        const int stop = FirstStopAt(walk, t + from, t, from, i - from, n);
        if (stop >= 0 || after == 0)
            return stop >= 0 ? stop : n;
        return IsWalkStop(walk, t, n - 1, n) ? n - 1 : n;
    }
    // A short line through the same step, from a copy that goes on with
    // blanks (which stop nothing).
    char16_t copy[1 + 16 + 1];
    std::fill(std::begin(copy), std::end(copy), u' ');
    if (i > 0)
        copy[0] = t[i - 1];
    for (int k = i; k < n; ++k)
        copy[1 + k - i] = t[k];
    const int stop = FirstStopAt(walk, copy + 1, t, i, 0, n);
    return stop >= 0 && stop < n ? stop : n;
#else
    for (; i < n; ++i) {
        if (IsWalkStop(walk, t, i, n))
            return i;
    }
    return n;
#endif
}

// The first character from i on that is no blank; indents of spaces four
// at a time.
int SkipBlanks(const char16_t* t, int i, int n) {
    constexpr uint64_t kFourSpaces = 0x0020002000200020ull;
    for (uint64_t four = 0; i + 4 <= n; i += 4) {
        std::memcpy(&four, t + i, sizeof four);
        if (four != kFourSpaces)
            break;
    }
    while (i < n && IsBlank(t[i]))
        ++i;
    return i;
}

// True when a '#' at i starts a comment under the rules.
bool HashStartsComment(const Rules& r, const char16_t* t, int i, int n) {
    if (Has(r, kHashNotAfterDollar) && i > 0 && t[i - 1] == u'$')
        return false;
    if (Has(r, kPhpTags) && i + 1 < n && t[i + 1] == u'[')
        return false;
    if (Has(r, kHashAfterBlank) && i > 0) {
        const char16_t before = t[i - 1];
        return IsBlank(before) || before == u';' || before == u'|' || before == u'&' ||
               before == u'(';
    }
    return true;
}

// The start of a raw string r"..." / r#"..."# / br"..." whose quote is at i,
// and its '#' count; -1 when the quote opens no raw string.
int RawStringStart(const char16_t* t, int i, int& hashes) {
    // Walks backwards from the quote. For br#"x" the quote is at 3: one '#' is counted, 'r' is
    // found at 1 and 'b' at 0, so the result is 0 with a count of 1.
    int j = i - 1;
    hashes = 0;
    while (j >= 0 && t[j] == u'#') {
        ++hashes;
        --j;
    }
    if (j < 0 || t[j] != u'r')
        return -1;
    if (j == 0 || !IsWordChar(t[j - 1]))
        return j;
    if (t[j - 1] == u'b' && (j == 1 || !IsWordChar(t[j - 2])))
        return j - 1;
    return -1;
}

// A Rust quote at i opens a character literal ('x', '\n', a pair) rather than
// naming a lifetime or label ('a).
bool OpensCharLiteral(const char16_t* t, int i, int n) {
    if (i + 1 >= n)
        return false;
    if (t[i + 1] == u'\\')
        return true;
    // A character beyond 16 bits takes two units, so its closing quote is three places on instead
    // of two. 'a' has a quote at i + 2 and is a literal; 'a followed by a comma has not and is a
    // lifetime.
    const bool pair = t[i + 1] >= 0xD800 && t[i + 1] <= 0xDBFF;
    const int close = i + (pair ? 3 : 2);
    return close < n && t[close] == u'\'';
}

// The state key of a here-document's end word: 16 bits of its FNV-1a hash.
// Two words rarely share one; when they do, a body line that is the other
// word ends the colouring of the body early.
uint32_t HereDocKey(const char16_t* word, int length) {
    uint32_t h = 2166136261u;
    for (int k = 0; k < length; ++k)
        h = (h ^ word[k]) * 16777619u;
    // Folds the upper half into the lower so that both take part in the 16 bits kept.
    return ((h >> 16) ^ h) & 0xFFFFu;
}

// A line of a here-document's body, wholly in the string colour; the line
// that is its end word alone closes it.
template <bool Paint>
uint32_t ScanHereDocLine(const Rules& r, const char16_t* t, int n, uint32_t s, ColourBlock* blocks,
                         int& blockCount, int room) {
    Painter paint(blocks, blockCount, room);
    if constexpr (Paint)
        paint.Set(0, CLR_STRING);
    const bool anyBlank = r.hereDocs != HereDocs::Shell;
    int k = 0;
    while ((s & RS_HERE_DOC_TABS) && k < n && (t[k] == u'\t' || (anyBlank && t[k] == u' ')))
        ++k;
    int end = n;
    if (r.hereDocs == HereDocs::Php) {
        // "EOT;" and "EOT)" end it too.
        end = k;
        while (end < n && IsWordChar(t[end]))
            ++end;
    }
    if (k < end && HereDocKey(t + k, end - k) == s >> RS_HERE_DOC_SHIFT)
        return 0;
    return s & (RS_OPEN_MASK | RS_HERE_DOC_TABS | (0xFFFFu << RS_HERE_DOC_SHIFT));
}

// Whether position i of a shell line lies inside "$(( ))" or "(( ))", where
// "<<" is a shift.
bool InShellArithmetic(const char16_t* t, int i) {
    int open = 0;
    for (int k = 0; k + 1 < i; ++k) {
        if (t[k] == u'(' && t[k + 1] == u'(') {
            ++open;
            ++k;
        } else if (t[k] == u')' && t[k + 1] == u')' && open > 0) {
            --open;
            ++k;
        }
    }
    return open > 0;
}

// The word that ends just before position `end` (blanks skipped), or "".
std::u16string_view WordBefore(const char16_t* t, int end) {
    int j = end - 1;
    while (j >= 0 && IsBlank(t[j]))
        --j;
    int w = j + 1;
    while (w > 0 && IsWordChar(t[w - 1]))
        --w;
    return std::u16string_view(t + w, static_cast<std::size_t>(j + 1 - w));
}

// The here-document a "<<" at i starts ("<<EOF", "<< 'EOF'", "<<-\"END\"";
// not the "<<<" of a here-string, but PHP's "<<<EOT"): its state for the next
// line, 0 when none, and in `after` where its end word ends.
uint32_t HereDocStart(const Rules& r, const char16_t* t, int i, int n, int& after) {
    int j = i + 2;
    after = j;
    const HereDocs style = r.hereDocs;
    uint32_t state = RS_HERE_DOC;
    if (style == HereDocs::Php) {
        if (j >= n || t[j] != u'<')
            return 0;
        after = ++j;
        state |= RS_HERE_DOC_TABS;  // the end word may be indented
    } else if (j < n && t[j] == u'<') {
        return 0;
    }
    if (style == HereDocs::Shell && InShellArithmetic(t, i))
        return 0;
    if (j < n && style != HereDocs::Php &&
        ((t[j] == u'-' && style != HereDocs::Perl) || (t[j] == u'~' && style != HereDocs::Shell))) {
        state |= RS_HERE_DOC_TABS;
        ++j;
    }
    if (style == HereDocs::Ruby && t[j - 1] != u'~') {
        // "x << y" appends and "class <<self" opens a singleton class: a
        // here-document follows only where an operand may start.
        const char16_t before = i > 0 ? t[i - 1] : u' ';
        if (!(IsBlank(before) || before == u'(' || before == u',' || before == u'=') ||
            WordBefore(t, i) == u"class"sv)
            return 0;
    }
    const int blanksFrom = j;
    if (style != HereDocs::Ruby) {
        while (j < n && (t[j] == u' ' || t[j] == u'\t'))
            ++j;
    }
    char16_t quote = 0;
    if (j < n && (t[j] == u'\'' || t[j] == u'"'))
        quote = t[j++];
    else if (style == HereDocs::Shell && j < n && t[j] == u'\\')
        ++j;  // <<\EOF quotes the word as 'EOF' does
    else if (j > blanksFrom && style == HereDocs::Perl)
        return 0;  // a bare word must follow at once
    const int start = j;
    // A word that starts with a letter: "x << 2" in arithmetic is a shift.
    if (j < n && (t[j] == u'_' || (IsWordChar(t[j]) && !IsAsciiDigit(t[j])))) {
        while (j < n && IsWordChar(t[j]))
            ++j;
    }
    if (j == start || (quote != 0 && (j == n || t[j] != quote)))
        return 0;
    after = quote != 0 ? j + 1 : j;
    return state | (HereDocKey(t + start, j - start) << RS_HERE_DOC_SHIFT);
}

// The closing delimiter of a literal opened by `open`: brackets pair, any
// other character closes itself.
char16_t CloserOf(char16_t open) {
    const char16_t close = bracket_pairs::ClosingOf(open);
    return close != 0 ? close : open;
}

char16_t OpenerOf(char16_t close) {
    const char16_t open = bracket_pairs::OpeningOf(close);
    return open != 0 ? open : close;
}

// Whether c may open a delimited literal: ASCII punctuation (the state keeps
// the delimiter in eight bits), and none that more often ends a term.
bool IsLiteralDelimiter(char16_t c, bool afterBlank) {
    if (c >= 0x80 || c <= u' ' || IsWordChar(c))
        return false;
    if (afterBlank && c == u'#')
        return false;  // "q #..." is a word and a comment
    return u",;)]}>=.:"sv.find(c) == std::u16string_view::npos;
}

// The body of a delimited literal from i: the index after its closing
// delimiter, or -1 when the line ends first (depth then says how many
// brackets are still open). A backslash takes the next character with it.
int ScanDelimited(const char16_t* t, int i, int n, char16_t close, int& depth) {
    const char16_t open = OpenerOf(close);
    const CharSet ends{{close, open, u'\\', u'\\', u'\\'}};
    while (i < n) {
        i = FindFirstOf(t, i, n, ends);
        if (i == n)
            break;
        const char16_t c = t[i];
        if (c == u'\\') {
            i += 2;
            continue;
        }
        if (c == close) {
            if (--depth <= 0)
                return i + 1;
        } else if (c == open) {
            ++depth;
        }
        ++i;
    }
    return -1;
}

// The end of a regular expression whose slash is at i: after its closing
// slash and flags, or -1 when the line ends first (then the slash divides).
int RegexEnd(const char16_t* t, int i, int n) {
    bool inClass = false;
    for (int j = i + 1; j < n; ++j) {
        const char16_t c = t[j];
        if (c == u'\\') {
            ++j;
        } else if (inClass) {
            inClass = c != u']';
        } else if (c == u'[') {
            inClass = true;
        } else if (c == u'/') {
            ++j;
            while (j < n && IsWordChar(t[j]) && !IsAsciiDigit(t[j]))
                ++j;
            return j;
        }
    }
    return -1;
}

// Whether an operand may start at i, so that a slash (or Ruby's '%') there
// opens a literal: at the line start, after an operator or an opening
// bracket, after a word such as "return"; not after a name, a number, a
// closing bracket or a string, where it divides. With kSpacedOperand a word,
// a blank and then no blank also count ("split /,/" but not "x / 2").
bool OperandMayStart(const Rules& r, const char16_t* t, int i, int n) {
    int j = i - 1;
    while (j >= 0 && IsBlank(t[j]))
        --j;
    if (j < 0)
        return true;
    const char16_t p = t[j];
    if (IsWordChar(p)) {
        const std::u16string_view word = WordBefore(t, i);
        const int w = j + 1 - static_cast<int>(word.size());
        const bool sigil = w > 0 && (t[w - 1] == u'$' || t[w - 1] == u'@' || t[w - 1] == u'.');
        if (!sigil && InTable(r.regexAfter, false, word.data(), static_cast<int>(word.size())))
            return true;
        return Has(r, kSpacedOperand) && j < i - 1 && i + 1 < n && !IsBlank(t[i + 1]) &&
               t[i + 1] != u'=' && t[i + 1] != t[i];
    }
    if (p == u')' || p == u']' || p == u'"' || p == u'\'' || p == u'`')
        return false;
    if (p == u'}')
        return !Has(r, kSpacedOperand);  // a block in JavaScript, a subscript in Perl and Ruby
    if (p == u'$' && j == i - 1 && Has(r, kDollarQuotes))
        return false;  // $/ is a variable
    return true;
}

int FindFirstNonBlank(const char16_t* t, int from, int n) {
    while (from < n && IsBlank(t[from]))
        ++from;
    return from;
}

// Whether the last thing before i is "=~" or "!~".
bool AfterBindOperator(const char16_t* t, int i) {
    int j = i - 1;
    while (j >= 0 && IsBlank(t[j]))
        --j;
    return j >= 1 && t[j] == u'~' && (t[j - 1] == u'=' || t[j - 1] == u'!');
}

// Whether the last thing before i is '=', '(', ',' or "=~".
bool AfterAssignmentOrBracket(const char16_t* t, int i) {
    int j = i - 1;
    while (j >= 0 && IsBlank(t[j]))
        --j;
    return j >= 0 && (t[j] == u'=' || t[j] == u'(' || t[j] == u',' || t[j] == u'~');
}

// Perl's quote-like words: 1 for one part (q qq qw qr m), 2 for a pattern and
// its replacement (s tr y), 0 for any other word or one used as a name
// ($s, ->y, Foo::m, -s FILE, sub q).
int QuoteWordParts(const char16_t* t, int i, int end) {
    const std::u16string_view w(t + i, static_cast<std::size_t>(end - i));
    int parts = 0;
    if (w == u"q"sv || w == u"qq"sv || w == u"qw"sv || w == u"qr"sv || w == u"m"sv)
        parts = 1;
    else if (w == u"s"sv || w == u"tr"sv || w == u"y"sv)
        parts = 2;
    if (parts == 0 || i == 0)
        return parts;
    const char16_t before = t[i - 1];
    if (before == u'$' || before == u'@' || before == u'%' || before == u'&' || before == u'*' ||
        before == u'-' || (before == u'>' && i > 1 && t[i - 2] == u'-') ||
        (before == u':' && i > 1 && t[i - 2] == u':') || WordBefore(t, i) == u"sub"sv)
        return 0;
    return parts;
}

// A line that ends the code: "__END__" (and in Perl "__DATA__") alone.
bool IsDataEnd(const Rules& r, const char16_t* t, int n) {
    if (n < 7 || t[0] != u'_')
        return false;
    int end = n;
    while (end > 0 && IsBlank(t[end - 1]))
        --end;
    const std::u16string_view line(t, static_cast<std::size_t>(end));
    return line == u"__END__"sv || (Has(r, kPodBlocks) && line == u"__DATA__"sv);
}

// Whether these rules ever leave `open` (one of the later open values) at a
// line end.
bool WritesOpenValue(const Rules& r, uint32_t open) {
    switch (open) {
        case RS_BRACKET_COMMENT:
            return Has(r, kBracketComments | kLongBrackets);
        case RS_LONG_STRING:
            return Has(r, kLongBrackets);
        case RS_OUTSIDE:
            return Has(r, kPhpTags);
        default:
            return false;
    }
}

// The '=' count of a Lua long bracket "[[", "[=[", ... at i, or -1.
int LongBracketAt(const char16_t* t, int i, int n) {
    if (i >= n || t[i] != u'[')
        return -1;
    int k = i + 1;
    while (k < n && t[k] == u'=')
        ++k;
    return k < n && t[k] == u'[' ? k - i - 1 : -1;
}

// Whether a line is the directive `word` ("=cut", "=begin"): '=' first on the
// line, then the word, then the line end or a blank.
bool IsDocDirective(const char16_t* t, int n, std::u16string_view word) {
    const int length = static_cast<int>(word.size());
    // The length test comes first because it makes the reads after it valid: for "cut", n must be
    // at least 4. "=cutter" fails since its fifth character is neither the end nor a blank.
    return n > length && t[0] == u'=' && std::u16string_view(t + 1, word.size()) == word &&
           (n == length + 1 || IsBlank(t[length + 1]));
}

// Perl's documentation and Ruby's =begin blocks: the lines from the one that
// opens the block to the one that closes it, both included, are a comment.
// Returns false when the line is code.
template <bool Paint>
bool ScanDocBlockLine(const Rules& r, const char16_t* t, int n, uint32_t& s, Painter& paint) {
    // The two styles differ in how they open: a '=' followed by a letter or underscore is enough
    // for Perl, while Ruby needs the exact word "begin".
    const bool pod = Has(r, kPodBlocks);
    if (OpenOf(s) != RS_DOC_BLOCK) {
        const bool opens = pod ? n > 1 && t[0] == u'=' && IsWordChar(t[1]) && !IsAsciiDigit(t[1])
                               : IsDocDirective(t, n, u"begin");
        if (!opens)
            return false;
        // A stray "=cut" is a comment line of its own.
        s = pod && IsDocDirective(t, n, u"cut") ? 0 : RS_DOC_BLOCK;
    } else if (IsDocDirective(t, n, pod ? u"cut" : u"end")) {
        s = 0;
    }
    if constexpr (Paint)
        paint.Set(0, CLR_COMMENT);
    return true;
}

// Part of a line: a pass that starts at a point and, state-only, reports
// points to `stops`, or, painting, ends at the first step from `to` on.
struct Span {
    const ParsePoint* from = nullptr;
    ParseStops* stops = nullptr;
    bool stopped = false;
    int to = INT_MAX;
    int end = -1;  // where a painting pass ended
};

template <bool Paint>
uint32_t ScanLineFrom(const Rules& r, const char16_t* t, int n, const ParsePoint& from,
                      ColourBlock* blocks, int& blockCount, int room, Span& span);

template <bool Paint>
uint32_t ScanLine(const Rules& r, LineSource& source, uint32_t s, int line, ColourBlock* blocks,
                  int& blockCount, int room, Span* span = nullptr) {
    // The line is read once; every step below works on it. A state-only
    // pass takes it as the source can give it without keeping a copy.
    const int n = source.LineLength(line);
    const char16_t* t = nullptr;
    if (n > 0) {
        if constexpr (Paint) {
            t = source.LineText(line);
        } else {
            thread_local std::u16string scratch;
            t = source.LineTextIn(line, scratch).data();
        }
    }
    if (span != nullptr && span->from->Pos > 0)
        return ScanLineFrom<Paint>(r, t, n, *span->from, blocks, blockCount, room, *span);
    if (Has(r, kHereDocs) && OpenOf(s) == RS_HERE_DOC)
        return ScanHereDocLine<Paint>(r, t, n, s, blocks, blockCount, room);
    if (Has(r, kDataEnd)) {
        const bool data = OpenOf(s) == RS_DOC_BLOCK && (s & RS_TO_END);
        if (data || (OpenOf(s) == 0 && !(s & RS_PREPROCESSOR) && IsDataEnd(r, t, n))) {
            Painter paint(blocks, blockCount, room);
            if constexpr (Paint)
                paint.Set(0, CLR_COMMENT);
            return RS_DOC_BLOCK | RS_TO_END;
        }
    }
    if (Has(r, kPodBlocks | kBeginEndBlocks) && (OpenOf(s) == 0 || OpenOf(s) == RS_DOC_BLOCK) &&
        !(s & RS_PREPROCESSOR)) {
        uint32_t doc = OpenOf(s);
        Painter paint(blocks, blockCount, room);
        if (t == nullptr && doc != 0) {
            if constexpr (Paint)
                paint.Set(0, CLR_COMMENT);
            return doc;
        }
        if (t != nullptr && ScanDocBlockLine<Paint>(r, t, n, doc, paint))
            return doc;
    }
    // Only this parser's bits mean anything here; an open value it never
    // writes counts as closed.
    const bool delimited = OpenOf(s) == RS_DELIMITED && Has(r, kDelimitedLiterals);
    s &= RS_OPEN_MASK | RS_PREPROCESSOR | RS_HASH_MASK |
         (delimited ? RS_DEPTH_MASK | RS_SECOND_PART : 0);
    if (OpenOf(s) > RS_RAW_STRING && !delimited && !WritesOpenValue(r, OpenOf(s)))
        s = WithOpen(s, 0);
    if (t == nullptr)
        return CarriedState(r, s, false);

    ParsePoint start;
    start.State = s;
    start.AtStart = OpenOf(s) == 0 && !(s & RS_PREPROCESSOR);
    if (span == nullptr) {
        Span whole;
        whole.from = &start;
        return ScanLineFrom<Paint>(r, t, n, start, blocks, blockCount, room, whole);
    }
    return ScanLineFrom<Paint>(r, t, n, start, blocks, blockCount, room, *span);
}

// The main loop of ScanLine, from a point of the line's main loop.
template <bool Paint>
uint32_t ScanLineFrom(const Rules& r, const char16_t* t, int n, const ParsePoint& from,
                      ColourBlock* blocks, int& blockCount, int room, Span& span) {
    uint32_t s = from.State;
    span.end = n;
    if (t == nullptr)
        return CarriedState(r, s, false);
    Painter paint(blocks, blockCount, room);
    if constexpr (Paint)
        paint.Set(from.Pos, ColourOfState(s));

    bool atStart = from.AtStart;
    bool escapedEnd = from.Escaped;
    uint32_t hereDoc = from.Carry;  // a here-document that starts on the next line
    int i = std::min(from.Pos, n);
    int nextStop = !Paint && span.stops != nullptr ? span.stops->NextStop() : INT_MAX;
    // Whether the step at `p` in code can still colour the character before
    // it: the r# of a raw string, the $ of $'...'.
    auto coloursBack = [&](int p) {
        const char16_t before = t[p - 1];
        return before == u'$' || (Has(r, kRawStrings) && (before == u'#' || IsWordChar(before)));
    };
    // Reports a point at each position in [first, last] the stops ask for
    // (in code only after a character that can be no part of a word or a
    // number and that no later step colours); true when they end the pass.
    auto report = [&](int first, int last, bool anywhere) {
        if (span.stops == nullptr)
            return false;
        for (int p = std::max(first, nextStop); p <= last; ++p) {
            // Never between the halves of a surrogate pair.
            const char16_t before = t[p - 1];
            if (platform::IsHighSurrogate(before) ||
                (!anywhere && (IsWordChar(before) || before == u'.' || before == u'+' ||
                               before == u'-' || coloursBack(p))))
                continue;
            ParsePoint point;
            point.Pos = p;
            point.State = s;
            point.AtStart = atStart;
            point.Escaped = escapedEnd;
            point.Carry = hereDoc;
            if (span.stops->Stop(point)) {
                span.stopped = true;
                return true;
            }
            nextStop = span.stops->NextStop();
            if (nextStop > last)
                break;
            p = std::max(p, nextStop - 1);
        }
        return false;
    };

    auto open = [&](int at, uint32_t what, int colour) {
        if constexpr (Paint)
            paint.Set(at, colour);
        s = WithOpen(s, what);
    };
    auto close = [&](int after) {
        s = WithOpen(s, 0);
        i = after;
        if constexpr (Paint)
            paint.Set(after, ColourOfState(s));
    };
    // A literal closed by the partner of `opener`, its body from `body` on.
    auto openDelimited = [&](int at, int body, char16_t opener, bool twoParts) {
        open(at, RS_DELIMITED, CLR_STRING);
        s |= (static_cast<uint32_t>(CloserOf(opener)) << RS_HASH_SHIFT) | (1u << RS_DEPTH_SHIFT) |
             (twoParts ? RS_SECOND_PART : 0);
        i = body;
    };
    // A literal that ends on this line, in the string colour.
    auto literal = [&](int at, int after) {
        if constexpr (Paint) {
            paint.Set(at, CLR_STRING);
            paint.Set(after, ColourOfState(s));
        }
        i = after;
    };
    // The rest of the line is a comment.
    auto lineComment = [&](int at) {
        if constexpr (Paint)
            paint.Set(at, CLR_COMMENT);
        return hereDoc;
    };

    while (i < n) {
        if constexpr (Paint) {
            if (i >= span.to && (OpenOf(s) != 0 || !coloursBack(i))) {
                span.end = i;
                return 0;
            }
        } else if (i >= nextStop && i > 0 && report(i, i, OpenOf(s) != 0)) {
            return 0;
        }
        const uint32_t what = OpenOf(s);
        if (what == RS_DELIMITED) {
            const char16_t closer = static_cast<char16_t>((s & RS_HASH_MASK) >> RS_HASH_SHIFT);
            int depth = static_cast<int>((s & RS_DEPTH_MASK) >> RS_DEPTH_SHIFT);
            int j = ScanDelimited(t, i, n, closer, depth);
            if (j < 0) {
                s = (s & ~RS_DEPTH_MASK) |
                    (static_cast<uint32_t>(std::clamp(depth, 1, 255)) << RS_DEPTH_SHIFT);
                break;
            }
            if (s & RS_SECOND_PART) {
                // s/a/b/ goes on to the same delimiter; s{a}{b} opens a second pair.
                s &= ~(RS_SECOND_PART | RS_DEPTH_MASK);
                s |= 1u << RS_DEPTH_SHIFT;
                if (OpenerOf(closer) == closer) {
                    i = j;
                    continue;
                }
                int k = j;
                while (k < n && IsBlank(t[k]))
                    ++k;
                if (k < n && IsLiteralDelimiter(t[k], false)) {
                    s = (s & ~RS_HASH_MASK) |
                        (static_cast<uint32_t>(CloserOf(t[k])) << RS_HASH_SHIFT);
                    i = k + 1;
                    continue;
                }
            }
            while (j < n && t[j] < 0x80 && IsWordChar(t[j]) && !IsAsciiDigit(t[j]))
                ++j;  // the flags of m//x, s///g, %r{}i
            close(j);
            continue;
        }
        if (what == RS_OUTSIDE) {
            // Text up to the next "<?", which goes back into the code.
            int j = i;
            for (;; ++j) {
                j = FindFirstOf(t, j, n, Only(u'<'));
                if (j + 1 >= n || t[j + 1] == u'?')
                    break;
            }
            if (j + 1 >= n)
                break;
            s = WithOpen(s, 0);
            i = j + 2;
            continue;
        }
        if (what == RS_BRACKET_COMMENT || what == RS_LONG_STRING) {
            // Closed by ']', as many '=' as opened it, and ']'.
            const int equals = static_cast<int>((s & RS_HASH_MASK) >> RS_HASH_SHIFT);
            int j = i;
            for (;; ++j) {
                j = FindFirstOf(t, j, n, Only(u']'));
                if (j == n)
                    break;
                int k = j + 1;
                while (k < n && t[k] == u'=')
                    ++k;
                if (k - j - 1 == equals && k < n && t[k] == u']') {
                    j = k;
                    break;
                }
            }
            if (j == n)
                break;
            close(j + 1);
            continue;
        }
        if (what == RS_BLOCK_COMMENT) {
            int j = i;
            for (;;) {
                j = FindFirstOf(t, j, n, Only(u'/'));
                if (j == n || (j - 1 >= i && t[j - 1] == u'*'))
                    break;
                ++j;
            }
            if (j == n)
                break;
            close(j + 1);
            continue;
        }
        if (what != 0) {
            // Inside a string: find its end.
            char16_t q = u'"';
            bool escapes = true;
            bool triple = false;
            switch (what) {
                case RS_SINGLE_QUOTED:
                    q = u'\'';
                    escapes = r.singleQuote.escapes;
                    break;
                case RS_BACK_QUOTED:
                    q = u'`';
                    escapes = r.backQuote.escapes;
                    break;
                case RS_TRIPLE_DOUBLE:
                    triple = true;
                    escapes = r.doubleQuote.escapes;
                    break;
                case RS_TRIPLE_SINGLE:
                    q = u'\'';
                    triple = true;
                    escapes = r.singleQuote.escapes;
                    break;
                case RS_RAW_STRING:
                    escapes = false;
                    break;
                default:
                    escapes = r.doubleQuote.escapes;
                    break;
            }
            const int hashes = static_cast<int>((s & RS_HASH_MASK) >> RS_HASH_SHIFT);
            int j = i;
            bool closed = false;
            while (j < n) {
                j = FindFirstOf(t, j, n, escapes ? Either(q, u'\\') : Only(q));
                if (j == n)
                    break;
                if (t[j] == u'\\') {
                    if (j == n - 1)
                        escapedEnd = true;
                    j += 2;
                    continue;
                }
                if (triple) {
                    if (j + 2 < n && t[j + 1] == q && t[j + 2] == q) {
                        close(j + 3);
                        closed = true;
                        break;
                    }
                    ++j;
                    continue;
                }
                if (what == RS_RAW_STRING) {
                    int k = 0;
                    while (k < hashes && j + 1 + k < n && t[j + 1 + k] == u'#')
                        ++k;
                    if (k < hashes) {
                        ++j;
                        continue;
                    }
                    close(j + 1 + hashes);
                    closed = true;
                    break;
                }
                close(j + 1);
                closed = true;
                break;
            }
            if (!closed)
                break;
            continue;
        }

        // Code, or a preprocessor line.
        if (atStart) {
            i = SkipBlanks(t, i, n);
            if (i == n)
                break;
            const char16_t c = t[i];
            atStart = false;
            if (c == u'#') {
                if (Has(r, kPreprocessor)) {
                    open(i, 0, CLR_PREPROCESSOR);
                    s |= RS_PREPROCESSOR;
                    ++i;
                    continue;
                }
                if (Has(r, kHashFirstOnLine))
                    return lineComment(i);
            }
        }
        if (s & RS_PREPROCESSOR) {
            const int j = FindFirstOf(t, i, n, Only(u'/'));
            if (!Paint && nextStop <= j && report(i + 1, std::min(j, n - 1), true))
                return 0;
            i = j;
            if (i == n)
                break;
        } else if (!Paint) {
            const int j =
                r.walk ? WalkToStop(r.walkStops, t, i, n) : FindFirstOf(t, i, n, r.codeChars);
            if (nextStop <= j && report(i + 1, std::min(j, n - 1), false))
                return 0;
            i = j;
            if (i == n)
                break;
        }
        const char16_t c = t[i];
        const char16_t next = i + 1 < n ? t[i + 1] : u'\0';
        if (c == u'<' && next == u'<' && Has(r, kHereDocs)) {
            int after = 0;
            // The first of several here-documents is the one whose body comes next.
            if (const uint32_t doc = HereDocStart(r, t, i, n, after); doc != 0 && hereDoc == 0)
                hereDoc = doc;
            i = after;
            continue;
        }
        if (c == u'\\' && Has(r, kBackslashInCode) && !IsWordChar(next)) {
            i += 2;  // the escaped quote or '#' opens nothing
            continue;
        }
        if (c == u'\\' && Has(r, kBackslashWords) && IsWordChar(next)) {
            int end = i + 1;
            while (end < n && IsWordChar(t[end]) && !IsAsciiDigit(t[end]))
                ++end;
            if constexpr (Paint) {
                paint.Set(i, CLR_KEYWORD);
                paint.Set(end, CLR_TEXT);
            }
            i = std::max(end, i + 2);
            continue;
        }
        if (c == u'/' && next == u'/' && Has(r, kSlashComments))
            return lineComment(i);
        if (c == u'/' && next == u'*' && Has(r, kBlockComments)) {
            open(i, RS_BLOCK_COMMENT, CLR_COMMENT);
            i += 2;
            continue;
        }
        if (s & RS_PREPROCESSOR) {
            ++i;
            continue;
        }
        if (c == u'#' && next == u'[' && Has(r, kBracketComments)) {
            int k = i + 2;
            while (k < n && t[k] == u'=')
                ++k;
            if (k < n && t[k] == u'[') {
                open(i, RS_BRACKET_COMMENT, CLR_COMMENT);
                s |= static_cast<uint32_t>(std::min(k - i - 2, 255)) << RS_HASH_SHIFT;
                i = k + 1;
                continue;
            }
        }
        if (c == u'#' && Has(r, kHashComments) && !Has(r, kHashFirstOnLine) &&
            HashStartsComment(r, t, i, n))
            return lineComment(i);
        if (c == u'-' && next == u'-' && Has(r, kDashComments)) {
            if (const int equals = Has(r, kLongBrackets) ? LongBracketAt(t, i + 2, n) : -1;
                equals >= 0) {
                open(i, RS_BRACKET_COMMENT, CLR_COMMENT);
                s |= static_cast<uint32_t>(std::min(equals, 255)) << RS_HASH_SHIFT;
                i += 4 + equals;
                continue;
            }
            return lineComment(i);
        }
        if (c == u'[' && Has(r, kLongBrackets)) {
            if (const int equals = LongBracketAt(t, i, n); equals >= 0) {
                open(i, RS_LONG_STRING, CLR_STRING);
                s |= static_cast<uint32_t>(std::min(equals, 255)) << RS_HASH_SHIFT;
                i += 2 + equals;
                continue;
            }
        }
        if (c == u'%' && Has(r, kPercentComments))
            return lineComment(i);
        if (c == u'?' && next == u'>' && Has(r, kPhpTags)) {
            open(i + 2, RS_OUTSIDE, CLR_TEXT);
            i += 2;
            continue;
        }
        if (c == u'/' && next == u'/' && Has(r, kSpacedOperand) && !OperandMayStart(r, t, i, n)) {
            i += 2;  // Perl's defined-or: its second slash opens nothing
            continue;
        }
        if (c == u'/' && Has(r, kRegexLiterals) && OperandMayStart(r, t, i, n)) {
            if (const int end = RegexEnd(t, i, n); end > 0) {
                literal(i, end);
                continue;
            }
            // Ruby's and Perl's patterns may span lines (/x); one the line
            // does not close opens only last on its line, where no division
            // can be meant.
            if (Has(r, kSpacedOperand) && AfterAssignmentOrBracket(t, i) &&
                FindFirstNonBlank(t, i + 1, n) == n) {
                openDelimited(i, i + 1, u'/', false);
                continue;
            }
        }
        if (c == u'%' && Has(r, kPercentLiterals) && i + 1 < n) {
            int k = i + 1;
            if (u"qQwWiIrsx"sv.find(t[k]) != std::u16string_view::npos)
                ++k;
            // A bare '%' opens a literal only with a bracket-like delimiter: "x %(y)".
            if (k < n && IsLiteralDelimiter(t[k], false) &&
                (k > i + 1 || u"([{<|!/^"sv.find(t[k]) != std::u16string_view::npos) &&
                OperandMayStart(r, t, i, n)) {
                openDelimited(i, k + 1, t[k], false);
                continue;
            }
        }
        if (c == u'?' && Has(r, kCharLiterals) && i + 1 < n &&
            (i == 0 || !(IsWordChar(t[i - 1]) || t[i - 1] == u')' || t[i - 1] == u']'))) {
            // ?a, ?\n, ?" and ?' are characters; "x ? 'a' : 'b'" is not.
            const bool quote = next == u'"' || next == u'\'' || next == u'`';
            if (next == u'\\' && i + 2 < n) {
                literal(i, i + 3);
                continue;
            }
            if (quote && (i + 2 >= n || (!IsWordChar(t[i + 2]) && t[i + 2] != next))) {
                literal(i, i + 2);
                continue;
            }
        }
        const bool afterDollar = i > 0 && t[i - 1] == u'$' && (i < 2 || t[i - 2] != u'\\');
        if ((c == u'"' || c == u'\'' || c == u'`') && afterDollar && Has(r, kDollarQuotes)) {
            ++i;  // $' $" $` are variables
            continue;
        }
        if (c == u'\'' && afterDollar && Has(r, kAnsiCQuotes)) {
            openDelimited(i - 1, i + 1, c, false);
            continue;
        }
        if ((c == u'"' && r.doubleQuote.string) || (c == u'\'' && r.singleQuote.string)) {
            const bool dq = c == u'"';
            if (!dq && Has(r, kLifetimes) && !OpensCharLiteral(t, i, n)) {
                ++i;
                continue;
            }
            if (Has(r, kQuoteAfterNonWord) && i > 0 && IsWordChar(t[i - 1])) {
                ++i;
                continue;
            }
            if (Has(r, kTripleQuotes) && next == c && i + 2 < n && t[i + 2] == c) {
                open(i, dq ? RS_TRIPLE_DOUBLE : RS_TRIPLE_SINGLE, CLR_STRING);
                i += 3;
                continue;
            }
            int hashes = 0;
            const int raw = dq && Has(r, kRawStrings) ? RawStringStart(t, i, hashes) : -1;
            if (raw >= 0) {
                open(raw, RS_RAW_STRING, CLR_STRING);
                s |= static_cast<uint32_t>(std::min(hashes, 255)) << RS_HASH_SHIFT;
            } else {
                open(i, dq ? RS_DOUBLE_QUOTED : RS_SINGLE_QUOTED, CLR_STRING);
            }
            ++i;
            continue;
        }
        if (c == u'`' && r.backQuote.string) {
            open(i, RS_BACK_QUOTED, CLR_STRING);
            ++i;
            continue;
        }
        if (IsWordChar(c) && (Paint || Has(r, kQuoteWords))) {
            int end = i + 1;
            while (end < n && IsWordChar(t[end]))
                ++end;
            if (Has(r, kQuoteWords)) {
                if (const int parts = QuoteWordParts(t, i, end); parts > 0) {
                    int k = end;
                    while (k < n && IsBlank(t[k]))
                        ++k;
                    const bool fatComma = k + 1 < n && t[k] == u'=' && t[k + 1] == u'>';
                    // After =~ any punctuation delimits; a comma right after the
                    // word does too (s,a,b, - a list would have a blank or a sigil).
                    const bool bound = k < n && k == end &&
                                       ((AfterBindOperator(t, i) && t[k] < 0x80 &&
                                         !IsWordChar(t[k]) && !IsBlank(t[k])) ||
                                        t[k] == u',');
                    if (k < n && !fatComma && (bound || IsLiteralDelimiter(t[k], k > end))) {
                        openDelimited(i, k + 1, t[k], parts == 2);
                        continue;
                    }
                }
            }
            if constexpr (Paint) {
                if (Has(r, kNumbers) && IsAsciiDigit(c)) {
                    // 1.5, 1e-5 and 0x1F as one number.
                    while (end < n) {
                        const char16_t d = t[end];
                        const bool sign =
                            (d == u'+' || d == u'-') && (t[end - 1] == u'e' || t[end - 1] == u'E');
                        if ((d == u'.' || sign) && end + 1 < n && IsAsciiDigit(t[end + 1])) {
                            end += 2;
                        } else if (IsWordChar(d)) {
                            ++end;
                        } else {
                            break;
                        }
                    }
                    paint.Set(i, CLR_NUMBER);
                    paint.Set(end, CLR_TEXT);
                } else if (InTable(r.keywords, r.ignoreCase, t + i, end - i)) {
                    paint.Set(i, CLR_KEYWORD);
                    paint.Set(end, CLR_TEXT);
                }
            }
            i = end;
            continue;
        }
        ++i;
    }
    if (n > 0 && t[n - 1] == u'\\' && OpenOf(s) == 0)
        escapedEnd = true;  // a preprocessor line continued
    const uint32_t carried = CarriedState(r, s, escapedEnd);
    return hereDoc != 0 && OpenOf(carried) == 0 ? hereDoc : carried;
}

// Markdown: headings and fenced code blocks by line, code spans inside a line.
template <bool Paint>
uint32_t ScanMarkdownLine(LineSource& source, uint32_t s, int line, ColourBlock* blocks,
                          int& blockCount, int room) {
    const int n = source.LineLength(line);
    const char16_t* t = n > 0 ? source.LineText(line) : nullptr;
    // A fence longer than three keeps the extra length in the hash bits: only
    // a run at least as long closes it, so a block can show a shorter fence.
    const uint32_t fence = OpenOf(s) == RS_FENCE || OpenOf(s) == RS_TILDE_FENCE
                               ? s & (RS_OPEN_MASK | RS_HASH_MASK)
                               : 0;
    Painter paint(blocks, blockCount, room);
    if (t == nullptr) {
        return fence;
    }
    int k = 0;
    // Up to three blanks may precede a fence or heading. With four, t[k] is still a blank, the
    // runs counted from k are 0 long and the line is neither.
    while (k < n && k < 3 && t[k] == u' ')
        ++k;
    auto runOf = [&](char16_t c) {
        int j = k;
        while (j < n && t[j] == c)
            ++j;
        return j - k;
    };
    if (fence != 0) {
        if constexpr (Paint)
            paint.Set(0, CLR_PREPROCESSOR);
        const char16_t c = OpenOf(fence) == RS_FENCE ? u'`' : u'~';
        const int run = runOf(c);
        // A fence opened by five signs stored 5 - 3 = 2, so a run of at least 5 is needed to close
        // it; a run of 3 inside the block is text.
        if (run >= 3 + static_cast<int>((fence & RS_HASH_MASK) >> RS_HASH_SHIFT)) {
            int j = k + run;
            // Anything but blanks behind the run, such as a language name, keeps the block open.
            while (j < n && IsBlank(t[j]))
                ++j;
            if (j == n)
                return 0;  // the closing fence
        }
        return fence;
    }
    // What follows the run is not looked at, so a language name may stand there. The whole line,
    // the fence included, gets the block colour.
    if (k < n && (t[k] == u'`' || t[k] == u'~') && runOf(t[k]) >= 3) {
        if constexpr (Paint)
            paint.Set(0, CLR_PREPROCESSOR);
        const uint32_t extra = static_cast<uint32_t>(std::min(runOf(t[k]) - 3, 255));
        return (t[k] == u'`' ? RS_FENCE : RS_TILDE_FENCE) | (extra << RS_HASH_SHIFT);
    }
    // Headings and code spans end with their line and leave the state at 0, so the pass without
    // painting has nothing to do here.
    if constexpr (Paint) {
        const int hashes = runOf(u'#');
        // Needs a blank or the line end after one to six signs: "#tag" and seven signs are plain
        // text.
        if (hashes >= 1 && hashes <= 6 &&
            (k + hashes == n || t[k + hashes] == u' ' || t[k + hashes] == u'\t')) {
            paint.Set(0, CLR_KEYWORD);
            return 0;
        }
        paint.Set(0, CLR_TEXT);
        // A code span: a run of backquotes closed by a run of the same length.
        int i = 0;
        while (i < n) {
            i = FindFirstOf(t, i, n, Only(u'`'));
            if (i == n)
                break;
            int open = i;
            while (i < n && t[i] == u'`')
                ++i;
            const int length = i - open;
            int j = i;
            bool closed = false;
            while (j < n) {
                j = FindFirstOf(t, j, n, Only(u'`'));
                if (j == n)
                    break;
                int end = j;
                while (end < n && t[end] == u'`')
                    ++end;
                // In "``a`b``" the opening run has length 2; the single sign at 3 does not match,
                // the run at 5 and 6 does, so the span is coloured from 0 and text resumes at 7.
                if (end - j == length) {
                    paint.Set(open, CLR_STRING);
                    paint.Set(end, CLR_TEXT);
                    i = end;
                    closed = true;
                    break;
                }
                j = end;
            }
            // A run without a partner is plain text, and the search goes on behind it, so a later
            // pair of another length is still found.
            if (!closed)
                i = open + length;
        }
    }
    return 0;
}

// INI-style files (and ignore lists, unit files, desktop entries): a line is
// a comment ('#' or ';' first), a [section], or "key = value" with the value
// in the string colour. Nothing spans lines.
void PaintIniLine(const char16_t* t, int n, Painter& paint) {
    int k = 0;
    while (k < n && IsBlank(t[k]))
        ++k;
    paint.Set(0, CLR_TEXT);
    if (k == n)
        return;
    if (t[k] == u'#' || t[k] == u';') {
        paint.Set(k, CLR_COMMENT);
    } else if (t[k] == u'[') {
        const int close = FindFirstOf(t, k, n, Only(u']'));
        paint.Set(k, CLR_KEYWORD);
        paint.Set(std::min(close + 1, n), CLR_TEXT);
    } else if (const int equals = FindFirstOf(t, k, n, Only(u'=')); equals < n) {
        int value = equals + 1;
        while (value < n && IsBlank(t[value]))
            ++value;
        paint.Set(value, CLR_STRING);
    }
}

// A diff: added lines in the string colour, removed ones in the comment
// colour, hunk lines as preprocessor lines, file headers as keywords.
void PaintDiffLine(const char16_t* t, int n, Painter& paint) {
    const std::u16string_view line(t, static_cast<std::size_t>(n));
    int colour = CLR_TEXT;
    if (line.starts_with(u"+++ ") || line.starts_with(u"--- ") || line.starts_with(u"diff ") ||
        line.starts_with(u"index ") || line.starts_with(u"Index: ") || line.starts_with(u"==="))
        colour = CLR_KEYWORD;
    else if (line.starts_with(u"@@") || line.starts_with(u"***************"))
        colour = CLR_PREPROCESSOR;
    else if (n > 0 && (t[0] == u'+' || t[0] == u'>' || t[0] == u'!'))
        colour = CLR_STRING;
    else if (n > 0 && (t[0] == u'-' || t[0] == u'<'))
        colour = CLR_COMMENT;
    paint.Set(0, colour);
}

// The state-only pass of one language, with its rules known to the
// compiler: every test of a rule it does not have folds away, and the
// skipping step is built for its own stop characters.
template <int Lang>
[[gnu::flatten]] uint32_t StateOnlyLineOf(LineSource& source, uint32_t state, int line) {
    int none = 0;
    if constexpr (Lang == Markdown) {
        return ScanMarkdownLine<false>(source, state, line, nullptr, none, 0);
    } else if constexpr (Lang == Ini || Lang == Diff) {
        return 0;  // line by line: no state
    } else {
        return ScanLine<false>(kRules[Lang - JavaScript], source, state, line, nullptr, none, 0);
    }
}

template <std::size_t... I>
constexpr std::array<RuledStateScan, sizeof...(I)> StateOnlyTable(std::index_sequence<I...>) {
    return {&StateOnlyLineOf<JavaScript + static_cast<int>(I)>...};
}

}  // namespace

const std::array<RuledStateScan, kLanguageCount - JavaScript> kRuledStateOnly =
    StateOnlyTable(std::make_index_sequence<kLanguageCount - JavaScript>());

bool IsRuledKeyword(int language, const char16_t* text, int length) {
    // The language is checked first because it becomes an index into kRules, which has no row for
    // Markdown.
    if (!IsRuledLanguage(language) || language == Markdown || text == nullptr)
        return false;
    const Rules& r = kRules[language - JavaScript];
    return InTable(r.keywords, r.ignoreCase, text, length);
}

uint32_t ColourRuledLine(int language, LineSource& source, uint32_t state, int line,
                         ColourBlock* blocks, int& blockCount, int room) {
    if (!IsRuledLanguage(language))
        return 0;
    if (blocks == nullptr)
        return RuledLineState(language, source, state, line);
    if (language == Markdown)
        return ScanMarkdownLine<true>(source, state, line, blocks, blockCount, room);
    if (language == Ini || language == Diff) {
        // Line by line: no state, and nothing to colour in a state-only pass.
        const int n = source.LineLength(line);
        if (n > 0) {
            Painter paint(blocks, blockCount, room);
            const char16_t* t = source.LineText(line);
            if (language == Ini)
                PaintIniLine(t, n, paint);
            else
                PaintDiffLine(t, n, paint);
        }
        return 0;
    }
    return ScanLine<true>(kRules[language - JavaScript], source, state, line, blocks, blockCount,
                          room);
}

bool RuledLineStatePoints(int language, LineSource& source, const ParsePoint& from, int line,
                          ParseStops& stops, bool& stopped, uint32_t& endState) {
    if (!IsRuledLanguage(language) || language == Markdown)
        return false;
    Span span;
    span.from = &from;
    span.stops = &stops;
    int none = 0;
    const uint32_t state = ScanLine<false>(kRules[language - JavaScript], source, from.State, line,
                                           nullptr, none, 0, &span);
    stopped = span.stopped;
    if (!stopped)
        endState = state;
    return true;
}

int ColourRuledWindow(int language, LineSource& source, const ParsePoint& from, int line, int to,
                      ColourBlock* blocks, int& blockCount, int room) {
    if (!IsRuledLanguage(language) || language == Markdown)
        return -1;
    Span span;
    span.from = &from;
    span.to = std::max(to, from.Pos + 1);
    ScanLine<true>(kRules[language - JavaScript], source, from.State, line, blocks, blockCount,
                   room, &span);
    return span.end >= 0 ? span.end : source.LineLength(line);
}
