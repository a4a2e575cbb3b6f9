/*
 * Compares each formatted caption with the stored title; set_ lets even an empty first title reach
 * the backend.
 */
#include "platform/ui/host_title.h"

namespace platform {

void HostTitle::Update(std::u16string_view caption) {
    std::u16string title = format_ ? format_(caption) : std::u16string(caption);
    if (set_ && title == title_) {
        return;
    }
    title_ = std::move(title);
    set_ = true;
    backend_.SetTitle(title_);
}

}  // namespace platform
