#include "app/sample_doc.h"

#include "app/recent_places.h"

#include <new>

#include <algorithm>

#include "app/app_resources.h"
#include "app/file_dialogs.h"
#include "buffer/lineend.h"
#include "platform/framework/frame_wnd.h"
#include "platform/framework/win_app.h"
#include "platform/system/charclass.h"
#include "platform/system/devicepath.h"
#include "platform/system/errors.h"
#include "platform/system/file_errors.h"
#include "platform/system/files.h"
#include "platform/system/notify.h"
#include "platform/system/replacing_file.h"
#include "platform/system/splitpath.h"
#include "platform/ui/controls/message_box.h"
#include "syntax/colour_model.h"
#include "view/source_text_view.h"
#include "view/text_view.h"

namespace {

constexpr std::u16string_view kUntitled = u"Untitled.cpp";

// The caption follows the title; the frame's caption bar is told.
void RefreshCaption() {
    if (platform::CWinApp* app = platform::CWinApp::Current()) {
        if (auto* frame = dynamic_cast<DocumentCaption*>(app->MainWindow()))
            frame->RefreshCaption();
    }
}

bool IsReadOnlyFile(std::u16string_view path) {
    platform::FileAttributes attributes;
    return !path.empty() && platform::GetFileAttributes(path, attributes) && attributes.readOnly;
}

}  // namespace

void DocumentTextBuffer::SetModifiedState(bool modified) {
    // The buffer keeps its own copy too, so its IsModified() never disagrees.
    CTextBuffer::SetModifiedState(modified);
    Owner.SetModifiedFlag(modified);
}

CSampleDoc::CSampleDoc() : Buffer(*this) {
    Font.weight = platform::kFontWeightNormal;
    Font.SetFaceName(u"Tahoma");
}

CSampleDoc::~CSampleDoc() {
    if (Observer != nullptr)
        Observer->DocumentGone();
    Buffer.ReleaseAll();
}

const platform::CommandTable& CSampleDoc::ClassCommands() {
    static const platform::CommandTable table =
        platform::CommandTable(&platform::CDocument::ClassCommands())
            .On(ID_FILE_SAVE, &CSampleDoc::SaveCommand)
            .On(ID_FILE_SAVE_AS, &CSampleDoc::SaveAsCommand);
    return table;
}

void CSampleDoc::ChooseLanguage(std::u16string_view path) {
    CSourceTextView::ChooseLanguage(path);
}

void CSampleDoc::RecolourViews() {
    // Other rules: the views' parse states from the first line on are stale.
    for (platform::CView* view : Views()) {
        if (auto* textView = dynamic_cast<CTextView*>(view))
            textView->OnTextChanged(nullptr, nullptr, HINT_SINGLELINE, 0);
    }
}

void CSampleDoc::ClearContents() {
    // The file goes: where the user stood in it is kept for its next open.
    if (!PathName().empty() && Buffer.IsReady()) {
        for (platform::CView* view : Views()) {
            if (auto* textView = dynamic_cast<CTextView*>(view)) {
                RecentPlaces::Remember(
                    PathName(), {textView->CaretPosition(), textView->FirstVisibleLineIndex()});
                break;
            }
        }
    }
    Buffer.ReleaseAll();
}

void CSampleDoc::ResetToNew() {
    CDocument::InitNewDocument();
    Stamp = {};
    DeclinedStamp = {};
    SetTitle(kUntitled);
    Buffer.InitEmpty(LINEEND_CRLF);
    RefreshCaption();
}

bool CSampleDoc::InitNewDocument() {
    ResetToNew();
    return true;
}

namespace {
constexpr std::u16string_view kNoMemoryToOpen = u"There is not enough memory to open %1.";
}  // namespace

bool CSampleDoc::LoadDocument(std::u16string_view path) {
    if (!CDocument::LoadDocument(path))
        return false;  // the framework has said why; nothing changed
    ChooseLanguage(path);
    // A save of a hard-linked file killed midway leaves it part written, its
    // old text whole beside it: the user chooses which one stays.
    if (platform::HasInterruptedRewrite(path)) {
        const bool restore =
            platform::AppMessageBox(
                platform::FormatMessageText(u"A save of %1 was interrupted. Do you want to "
                                            u"restore the text the file had before that save?",
                                            {platform::ShownPath(path)}),
                platform::MessageButtons::YesNo) == platform::ANSWER_YES;
        if (!platform::SettleInterruptedRewrite(path, restore))
            platform::ShowUserMessage(platform::FileErrorText(platform::LastError(), path));
    }
    platform::SetLastError(platform::ErrNone);
    // Taken before the read: a change made while it reads is a change since.
    platform::FileStamp stamp;
    platform::GetFileStamp(path, stamp);
    bool loaded = false;
    try {
        loaded = Buffer.LoadTextFile(path, LINEEND_DETECT);
    } catch (const std::bad_alloc&) {
        // The text does not fit: what was read goes, the file stays as it is.
        ResetToNew();
        UpdateAllViewsInitial();
        platform::ShowUserMessage(
            platform::FormatMessageText(kNoMemoryToOpen, {platform::ShownPath(path)}));
        return false;
    }
    if (loaded) {
        Stamp = stamp;
        DeclinedStamp = {};
        // A file its name does not place may name its interpreter on a "#!"
        // line, or its language on a mode line.
        const int languageByName = SourceLanguage;
        CSourceTextView::ChooseLanguage(path, Buffer);
        if (SourceLanguage != languageByName)
            RecolourViews();
        SetPathName(path);
        RefreshCaption();
        return true;
    }
    // A read that failed part way says why; a refusal the buffer explained
    // itself (a line too long) leaves no error behind.
    const std::uint32_t error = platform::LastError();
    // Never keep the failed file's path: a later save must not overwrite it.
    // The views stand on the empty text at once, as after File New, before
    // a message box lets anything paint: none may show what is gone.
    ResetToNew();
    UpdateAllViewsInitial();
    if (error != platform::ErrNone)
        platform::ShowUserMessage(platform::FileErrorText(error, path));
    return false;
}

std::u16string SaveFailureText(std::uint32_t lastError, std::u16string_view path) {
    const std::size_t slash = path.find_last_of(u"\\/");
    const std::u16string folder(slash == std::u16string_view::npos ? std::u16string_view(u"\\")
                                : slash == 0                       ? path.substr(0, 1)
                                                                   : path.substr(0, slash));
    if (lastError == platform::ErrAccessDenied) {
        const std::u16string_view denied = u"Error: Access denied.\r\n\r\nThe file was not saved.";
        // The read-only hint only where it is the cause; otherwise what was refused.
        platform::FileAttributes dir;
        if (IsReadOnlyFile(path))
            return std::u16string(denied) + u"\r\nPerhaps the read-only flag is set?";
        if (platform::GetFileAttributes(folder, dir) && dir.readOnly)
            return platform::FormatMessageText(u"%1\r\nThe folder %2 cannot be written to.",
                                               {denied, platform::ShownPath(folder)});
        return std::u16string(denied);
    }
    if (lastError == platform::ErrPathNotFound)
        return platform::FormatMessageText(
            u"The folder %1 does not exist.\r\nThe file was not saved.",
            {platform::ShownPath(folder)});
    return platform::ErrorText(lastError) + u"\r\nThe file was not saved.";
}

bool CSampleDoc::StoreDocument(std::u16string_view path) {
    if (IsReadOnlyFile(path)) {
        platform::ShowUserMessage(
            u"The file was not saved.\r\n\r\nThe existing file is read-only.");
        return false;
    }
    if (!MayReplaceFileOnDisk(path))
        return false;  // the text and the modified flag stay as they are
    const int languageBefore = SourceLanguage;
    // By the text too: saving a script without an extension keeps its colours.
    CSourceTextView::ChooseLanguage(path, Buffer);
    if (SourceLanguage != languageBefore)
        RecolourViews();
    platform::SetLastError(platform::ErrNone);
    if (Buffer.StoreTextFile(path, LINEEND_DETECT, true)) {
        platform::GetFileStamp(path, Stamp);
        DeclinedStamp = {};
        if (Observer != nullptr)
            Observer->ChangesSettled();
        SetPathName(path);
        if (platform::CWinApp* app = platform::CWinApp::Current())
            app->AddToRecentFileList(path);
        RefreshCaption();
        return true;
    }
    const std::uint32_t error = platform::LastError();
    if (platform::CWinApp* app = platform::CWinApp::Current())
        app->EndWaitCursor();
    // A refusal the buffer explained itself leaves no error behind.
    if (error != platform::ErrNone)
        platform::ShowUserMessage(SaveFailureText(error, path));
    return false;
}

bool CSampleDoc::SaveModified() {
    if (!CDocument::SaveModified())
        return false;
    if (Observer != nullptr)
        Observer->ChangesSettled();
    return true;
}

void CSampleDoc::SaveCommand() {
    if (Title() == kUntitled || IsReadOnlyFile(PathName())) {
        SaveAsCommand();
        return;
    }
    SaveCurrent();
}

void CSampleDoc::SaveAsCommand() {
    FileDialogs* app = FileDialogs::OfProgram();
    if (app == nullptr)
        return;
    // In the document's folder, on its own name (Untitled.cpp for a new one),
    // also when its file has gone from the disk.
    std::u16string path;
    std::u16string filter;
    if (app->AskSaveAsPath(PathName().empty() ? Title() : PathName(), path, filter))
        StoreDocument(path);
    // Also after a cancel: the next Open starts on "All Files".
    app->SetRememberedFilter(filter);
}

bool CSampleDoc::MayReplaceFileOnDisk(std::u16string_view path) {
    // Only the file this text came from; a file that has gone is written again unasked.
    if (!Stamp.exists || platform::CompareNoCase(path, PathName()) != 0)
        return true;
    platform::FileStamp now;
    if (!platform::GetFileStamp(path, now) || !now.exists || now == Stamp)
        return true;
    if (platform::CWinApp* app = platform::CWinApp::Current())
        app->EndWaitCursor();
    return platform::AppMessageBox(
               platform::FormatMessageText(
                   u"%1 was changed by another program since it was opened. Do you want to "
                   u"replace it?",
                   {platform::ShownPath(path)}),
               platform::MessageButtons::YesNo) == platform::ANSWER_YES;
}

void CSampleDoc::CheckDiskChange() {
    if (!Stamp.exists || PathName().empty())
        return;
    platform::FileStamp now;
    // A file that has gone is left alone: the next save writes it again.
    if (!platform::GetFileStamp(PathName(), now) || !now.exists || now == Stamp ||
        now == DeclinedStamp)
        return;
    if (IsModified() &&
        platform::AppMessageBox(
            platform::FormatMessageText(u"%1 was changed by another program. Do you want to "
                                        u"reload it and lose your changes?",
                                        {platform::ShownPath(PathName())}),
            platform::MessageButtons::YesNo) != platform::ANSWER_YES) {
        DeclinedStamp = now;
        return;
    }
    Reload();
}

void CSampleDoc::Reload() {
    TextPos caret;
    for (platform::CView* view : Views()) {
        if (auto* textView = dynamic_cast<CTextView*>(view))
            caret = textView->CaretPosition();
    }
    const std::u16string path = PathName();
    if (Observer != nullptr)
        Observer->ChangesSettled();  // the changes are given up for the file's text
    if (!LoadDocument(path))
        return;  // said why; the document is a new one now
    UpdateAllViewsInitial();
    // The same line, or the last one when the file got shorter.
    caret.y = std::min(caret.y, Buffer.LineCount() - 1);
    caret.x = std::min(caret.x, Buffer.LineLength(caret.y));
    for (platform::CView* view : Views()) {
        if (auto* textView = dynamic_cast<CTextView*>(view))
            textView->MoveCaret(caret);
    }
}
