#pragma once
// The host window's title: the caption of the window on top, worded by a format the
// program sets, sent to the host only when it changes. May call: the backend.

#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/backend.h"

namespace platform {

class HostTitle {
  public:
    using Format = std::function<std::u16string(std::u16string_view caption)>;

    explicit HostTitle(Backend& backend) : backend_(backend) {}

    // Without a format the caption itself is the title.
    void SetFormat(Format format) { format_ = std::move(format); }
    const std::u16string& Title() const { return title_; }
    // The title for the caption on top now, sent when it differs from the last.
    void Update(std::u16string_view caption);

  private:
    Backend& backend_;
    Format format_;
    std::u16string title_;
    bool set_ = false;
};

}  // namespace platform
