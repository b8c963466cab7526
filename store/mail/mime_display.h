// The form in which the preview shows a MIME file. A web view draws a MIME web archive only when
// the body it shows is the archive's first part and the pictures it names by content id are
// siblings of that part; a message nests its body in multipart/mixed, alternative and related
// parts, and an archive built from an HTML body keeps its parts in a container. The display
// form is a multipart/related archive of the body a reader shows first (HTML before plain text;
// plain text written as an HTML page) followed by the parts that this body names by "cid:" (up
// to a bound of size each).
#pragma once

#include <cstdint>
#include <string>

// Writes the display form of the MIME file at `mimePath` to a new file at `displayPath`. The
// parts' contents are streamed from the MIME file. False (and no file, or a partial one) when
// the MIME file cannot be read or parsed, holds no body to show, or the output cannot be made.
bool WriteMimeDisplayForm(const std::string& mimePath, const std::string& displayPath);

// How much of its body a display form shows: the decoded bytes of the body part written and the
// decoded length of the body part in the MIME file. Both 0 when the body was not read to be cut:
// it is stored in at most the bound's bytes, and shown whole.
struct MimeDisplayBody {
    uint64_t shownBytes = 0;
    uint64_t bodyBytes = 0;
};

// As above, with the body part cut to its first `bodyMost` decoded bytes (an HTML body is cut as
// bytes and left to the web engine, which reads a cut page as any other). `body` (may be null)
// is told how much of it is shown.
bool WriteMimeDisplayForm(const std::string& mimePath, const std::string& displayPath,
                          uint64_t bodyMost, MimeDisplayBody* body);
