// MIME files of an item: the web archive built from its HTML body and attachment files, and the
// attachment names of a MIME file (the raw content of the streaming file). Built on GMime; no
// call here throws, a failure gives the fallback result that each function names.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "store/attachment_list.h"

typedef struct _GMimeMessage GMimeMessage;

struct MimeMessageRelease {
    void operator()(GMimeMessage* message) const;
};
using MimeMessagePtr = std::unique_ptr<GMimeMessage, MimeMessageRelease>;

// Writes `folder` + a new GUID text + ".mht": a multipart/mixed message (From, Subject, To and,
// when `dateText` is given, Date) holding one container part with the HTML body (text/html,
// quoted-printable) followed by one base64 part per attachment whose file name is not empty, in
// list order, each taken from the next path of `attachmentPaths` (MIME type, content id or else
// the second name, disposition "attachment" with the path's file name). Lines end in CR LF;
// attachment data is streamed from its file. Values from the database never add a header or a
// part: CR and LF are removed from them. A path whose file cannot be read drops that part only.
// Returns the archive's path, or `htmlPath` itself when the archive cannot be written.
std::string BuildMhtFile(const std::string& folder, const std::string& htmlPath,
                         const CAttachmentList& attachments,
                         const std::vector<std::string>& attachmentPaths,
                         const std::u16string& dateText, const std::u16string& to,
                         const std::u16string& from, const std::u16string& subject);

// Appends to `names` the file name of every attachment of the MIME file at `path`: each leaf
// part that has a file name, in order, an attached message counted as one leaf. A file that
// cannot be read or parsed appends nothing.
void ListEmlAttachmentNames(const std::string& path, std::vector<std::u16string>* names);

// The MIME message parsed from the file at `path`; null when it cannot be read or parsed.
MimeMessagePtr LoadEmlMessage(const std::string& path);

// A new GUID in registry form (38 characters, braces, upper-case hexadecimal digits).
std::string NewGuidText();

// The text after the last path separator of `path` (the whole text when it has none).
std::string GetFileNamePart(const std::string& path);
