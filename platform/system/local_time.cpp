/*
 * Formats a timestamp by the locale the environment names. Each call works out that name and
 * passes it to a cached locale, which is reloaded only when the name changes; the cached format
 * then drives strftime_l, and the result is converted to UTF-16.
 */
#include "platform/system/local_time.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <ctime>
#include <string_view>

#include "platform/system/codepage.h"

namespace platform {

namespace {

// The locale name setlocale(LC_TIME, "") would take.
std::string TimeLocaleName() {
    // The order is the precedence: LC_ALL overrides LC_TIME, which overrides LANG, and an empty
    // value counts as unset.
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* v = std::getenv(name);
        if (v != nullptr && *v != '\0')
            return v;
    }
    return "C";
}

bool IsCLocale(std::string_view name) {
    return name == "C" || name == "POSIX" || name.starts_with("C.");
}

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// The locale's time format with the seconds taken out ("%H:%M", "%I:%M %p").
std::string TimeWithoutSeconds(locale_t locale) {
    std::string format = nl_langinfo_l(T_FMT, locale);
    // The shorthands are expanded first, since their seconds are hidden. "%T" becomes "%H:%M:%S",
    // and removing ":%S" before the bare "%S" leaves "%H:%M" without a trailing colon.
    ReplaceAll(format, "%r", nl_langinfo_l(T_FMT_AMPM, locale));
    ReplaceAll(format, "%T", "%H:%M:%S");
    for (std::string_view seconds : {":%S", ".%S", "%S"})
        ReplaceAll(format, seconds, "");
    return format;
}

// One loaded locale, kept while the environment names the same one.
struct TimeLocale {
    std::string name;
    locale_t locale = nullptr;
    std::string format;

    ~TimeLocale() {
        if (locale != nullptr)
            freelocale(locale);
    }

    bool Load(const std::string& wanted) {
        if (wanted == name)
            return locale != nullptr;
        if (locale != nullptr)
            freelocale(locale);
        // The name is stored even when loading fails, so a missing locale is not tried again on
        // every call.
        name = wanted;
        locale = IsCLocale(wanted) ? nullptr : newlocale(LC_TIME_MASK, wanted.c_str(), nullptr);
        if (locale != nullptr)
            format = std::string(nl_langinfo_l(D_FMT, locale)) + " " + TimeWithoutSeconds(locale);
        return locale != nullptr;
    }
};

}  // namespace

bool LocaleDateTimeText(std::int64_t time, std::u16string& out) {
    static TimeLocale cached;
    if (!cached.Load(TimeLocaleName()))
        return false;
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr)
        return false;
    char text[128];
    const std::size_t n =
        strftime_l(text, sizeof text, cached.format.c_str(), &local, cached.locale);
    // Zero means the text did not fit in the buffer or came out empty.
    if (n == 0)
        return false;
    out = FromUtf8(std::string_view(text, n));
    return true;
}

}  // namespace platform
