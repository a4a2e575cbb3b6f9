#pragma once
// Where the caret and the top of the window stood in the files last closed,
// most recent first, at most 50, kept beside the recent-file list (section
// "Recent File Places", values "Place1".."Place50", each "LINE CHAR TOP|PATH"
// with numbers from 0), so that reopening a file puts both back.

#include <cstddef>
#include <string>
#include <string_view>

#include "buffer/textpos.h"

class RecentPlaces {
  public:
    static constexpr std::size_t kCapacity = 50;
    struct Place {
        TextPos caret;
        int top = 0;
    };

    // Records where `view` stands in the file at `path` (device path); the
    // entry moves to the front and the oldest beyond 50 goes. Read, changed
    // and written as one step, so other copies' places stay.
    static void Remember(std::u16string_view path, const Place& place);
    static bool Find(std::u16string_view path, Place& place);
};
