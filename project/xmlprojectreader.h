#pragma once
// Reads an XML project file with the Expat parser and hands its elements on
// as they come: start (name and attributes), text, end. The file's encoding
// comes from its byte-order mark or its declaration (UTF-8, UTF-16, and the
// single-byte code pages the desktop tools declare, read as Windows-1252);
// a file with neither that is not valid UTF-8 is read as Windows-1252 too.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class XmlProjectReader {
  public:
    using Attributes = std::vector<std::pair<std::u16string, std::u16string>>;

    struct Handlers {
        std::function<void(std::u16string_view name, const Attributes& attributes)> start;
        std::function<void(std::u16string_view name)> end;
        std::function<void(std::u16string_view text)> text;  // may come in pieces
    };

    enum class Result {
        Read,       // the whole document was read
        NotOpened,  // the file does not exist or cannot be opened or read
        Malformed,  // not well-formed XML; elements before the fault were handed on
    };

    Result ReadFile(std::u16string_view path, const Handlers& handlers);
    // The same for a document in memory.
    Result ReadBytes(std::string_view bytes, const Handlers& handlers);

    // The value of an attribute by name, or null.
    static const std::u16string* Find(const Attributes& attributes, std::u16string_view name);

  private:
    static constexpr std::size_t kPiece = 1 << 20;
    // Hands the next piece of the document on; an empty one is the end.
    // False when it cannot be read.
    using Source = std::function<bool(std::string_view& piece)>;
    Result Parse(const char* encoding, const Source& source, const Handlers& handlers);

    Attributes attributes_;  // reused from element to element
};
