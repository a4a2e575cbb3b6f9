#pragma once
// The outline heuristics: whole-line scans that pick out function headers
// (C family) or procedure lines (Basic). Braces are counted without regard to
// strings or comments; the text is never changed.

#include <string>
#include <vector>

class CTextBuffer;

struct OutlineEntry {
    std::u16string Text;
    int Line = 0;  // zero-based
};

std::vector<OutlineEntry> BuildCFamilyOutline(const CTextBuffer& buffer);
std::vector<OutlineEntry> BuildBasicOutline(const CTextBuffer& buffer);
// The header of a body that opens at or below `start`: looks back at most 15
// lines; the text returned is the header line's whole text.
OutlineEntry FindHeaderLine(const CTextBuffer& buffer, int start);
// BuildBasicOutline for SourceLanguage Basic, BuildCFamilyOutline otherwise.
std::vector<OutlineEntry> BuildOutline(const CTextBuffer& buffer);
