/*
 * Turns device error numbers into English sentences for the user. FileErrorText picks a sentence
 * with a place for the file and has FormatMessageText put the path there, while ErrorText gives a
 * sentence that names no file. Both work from the number they are handed and do not read
 * LastError, so a caller can keep a number and ask for its text later. Nothing here keeps state
 * between calls.
 */
#include "platform/system/file_errors.h"

#include <initializer_list>
#include <string>

#include "platform/system/devicepath.h"
#include "platform/system/errors.h"

namespace platform {

// Builds the result in one pass and never scans inserted text again, so a path that itself
// contains "%1" comes out unchanged.
std::u16string FormatMessageText(std::u16string_view format,
                                 std::initializer_list<std::u16string_view> args) {
    std::u16string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char16_t c = format[i];
        // Just one digit is read: "%12" means argument 1 followed by a plain "2". A '%' at the
        // end, or before anything but 1 to 9, is copied as it stands.
        if (c == u'%' && i + 1 < format.size() && format[i + 1] >= u'1' && format[i + 1] <= u'9') {
            const std::size_t n = static_cast<std::size_t>(format[i + 1] - u'1');
            // A number with no argument behind it disappears from the text: with one argument,
            // "a%2b" gives "ab".
            if (n < args.size()) {
                out.append(*(args.begin() + n));
            }
            // Steps over the digit; the loop's own step then moves past the pair.
            ++i;
            continue;
        }
        out += c;
    }
    return out;
}

std::u16string FileErrorText(std::uint32_t deviceError, std::u16string_view path) {
    std::u16string_view format;
    switch (deviceError) {
        case ErrFileNotFound:
            format = u"%1 was not found.";
            break;
        case ErrPathNotFound:
            format = u"The folder of %1 was not found.";
            break;
        case ErrTooManyOpenFiles:
            format = u"%1 could not be opened: too many files are open.";
            break;
        case ErrAccessDenied:
            format = u"Access to %1 was denied.";
            break;
        case ErrNotEnoughMemory:
            format = u"There is not enough memory to work with %1.";
            break;
        case ErrWriteFault:
        case ErrReadFault:
            format = u"The device reported an error while accessing %1.";
            break;
        case ErrSharingViolation:
            format = u"%1 is in use by another program.";
            break;
        case ErrFileExists:
        case ErrAlreadyExists:
            format = u"%1 already exists.";
            break;
        case ErrDiskFull:
            format = u"Disk full while accessing %1.";
            break;
        case ErrInvalidName:
            format = u"%1 is not a valid file name.";
            break;
        case ErrFilenameTooLong:
            format = u"The name %1 is too long.";
            break;
        case ErrDirNotEmpty:
            format = u"%1 is a folder that is not empty.";
            break;
        case ErrFileTooLarge:
            format = u"%1 is too large.";
            break;
        case ErrCantResolveFilename:
            format = u"%1 cannot be reached: its links lead round in a circle.";
            break;
        // Numbers such as ErrInvalidHandle and ErrGenFailure land here, and the text does not show
        // the number.
        default:
            format = u"An unexpected error occurred while accessing %1.";
            break;
    }
    // The string from ShownPath lives until this whole statement ends, so the view of it in the
    // argument list stays valid during the call.
    return FormatMessageText(format, {ShownPath(path)});
}

std::u16string ErrorText(std::uint32_t deviceError) {
    switch (deviceError) {
        case ErrFileNotFound:
            return u"The file was not found.";
        case ErrPathNotFound:
            return u"The folder does not exist.";
        case ErrTooManyOpenFiles:
            return u"Too many files are open.";
        case ErrAccessDenied:
            return u"Access was denied.";
        case ErrInvalidHandle:
            return u"The file was not open.";
        case ErrNotEnoughMemory:
            return u"There is not enough memory.";
        case ErrInvalidData:
            return u"The data is not valid.";
        case ErrNotSameDevice:
            return u"The file cannot be moved to another disk.";
        case ErrWriteFault:
            return u"The device could not be written.";
        case ErrReadFault:
            return u"The device could not be read.";
        case ErrSharingViolation:
            return u"The file is in use by another program.";
        case ErrFileExists:
        case ErrAlreadyExists:
            return u"The file already exists.";
        case ErrDiskFull:
            return u"The disk is full.";
        case ErrInvalidName:
            return u"The file name is not valid.";
        case ErrFilenameTooLong:
            return u"The file name is too long.";
        case ErrDirNotEmpty:
            return u"The folder is not empty.";
        case ErrFileTooLarge:
            return u"The file is too large.";
        case ErrCantResolveFilename:
            return u"The file's links lead round in a circle.";
        // Keeps the number visible, so 31 gives "Error 31" and 0 gives "Error 0".
        default: {
            std::u16string text = u"Error ";
            // to_string yields plain ASCII digits here, so widening each char by itself gives the
            // right UTF-16 text.
            for (char c : std::to_string(deviceError))
                text += static_cast<char16_t>(c);
            return text;
        }
    }
}

}  // namespace platform
