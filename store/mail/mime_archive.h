// MIME files of an item: the web archive built from its HTML body and attachment files, and the
// attachment names of a MIME file (the raw content of the streaming file). Built on GMime; no
// call here throws, a failure gives the fallback result that each function names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _GMimeMessage GMimeMessage;

struct MimeMessageRelease {
    void operator()(GMimeMessage* message) const;
};
using MimeMessagePtr = std::unique_ptr<GMimeMessage, MimeMessageRelease>;

// One attachment part of an archive: its MIME type and content id (either may be empty), and the
// file that holds its data.
struct MhtAttachment {
    std::u16string mimeType;
    std::u16string contentId;
    std::string path;
};

// Writes `folder` + a new GUID text + ".mht": a multipart/mixed message (From, Subject, To and,
// when `dateText` is given, Date) holding one container part with the HTML body (text/html,
// quoted-printable) followed by one base64 part per attachment, in list order (MIME type,
// content id, disposition "attachment" with the last component of the attachment's path as its
// file name). Lines end in CR LF; attachment data is streamed from its file. Values from the
// database never add a header or a part: CR and LF are removed from them. An attachment whose
// file cannot be read, or has an empty path, drops that part only; so does one whose file was
// embedded already (the same device and inode: a hard link to an earlier attachment's file), which
// the archive carries once. Returns the archive's path, or `htmlPath` itself
// when the archive cannot be written.
std::string BuildMhtFile(const std::string& folder, const std::string& htmlPath,
                         const std::vector<MhtAttachment>& attachments,
                         const std::u16string& dateText, const std::u16string& to,
                         const std::u16string& from, const std::u16string& subject);

// The most BuildMhtFile writes for the HTML body of `htmlBytes` bytes with the message's own
// headers and boundaries: quoted-printable gives at most three bytes for one, and a soft line
// break of three bytes ends each line of at most 76.
uint64_t MhtHtmlBytesMost(uint64_t htmlBytes);
// The most one attachment part of `fileBytes` bytes adds to the archive: base64 gives four bytes
// for three in lines of at least 72 characters, each ended by CR LF; its headers (type, content
// id, file name, each perhaps encoded) take at most four bytes for each byte of their values.
uint64_t MhtPartBytesMost(uint64_t fileBytes, const MhtAttachment& attachment);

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
