// The item preview as the store feeds it: the header view and the host of the body controls.
#pragma once

#include <string>
#include <vector>

class IMailPreviewView {
  public:
    virtual ~IMailPreviewView() = default;
    virtual void SetDateText(const std::u16string& text) = 0;
    virtual void SetToText(const std::u16string& text) = 0;
    virtual void SetHeader(const std::u16string& from, const std::u16string& subject,
                           int itemType) = 0;
    virtual void FillAttachmentList(const std::vector<std::u16string>& names) = 0;
    virtual void SetItemDetailsText(const std::u16string& text) = 0;
    // A note, in plain words, of what the item's files left out (bodies cut, attachments without
    // a file); shown with the attachment names until the next FillAttachmentList.
    virtual void SetLeftOutNote(const std::u16string& text) = 0;
};

class IPreviewHost {
  public:
    virtual ~IPreviewHost() = default;
    // Shows a file (text, HTML or MIME) in the web view; the rich-text control is hidden.
    virtual void NavigateContentBrowser(const std::string& path) = 0;
    // Shows an RTF file in the rich-text control; the web view is hidden.
    virtual void ShowRtfFile(const std::string& path) = 0;
    // Shows a plain text in the rich-text control; the web view is hidden.
    virtual void ShowPlainText(const std::u16string& text) = 0;
};
