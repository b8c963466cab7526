/*
 * Builds the HTML text of the item report and writes it to a file. AppendReportRow emits one table
 * row per grid row and passes each kReportColumns cell to AppendReportCell. That function writes a
 * word for the type and attachment columns and escapes all other text with AppendReportText.
 * CReportFile creates the file under a free name, gathers text in pending_ and writes it in
 * blocks. Finish, or else the destructor, must follow a successful Create; either one removes the
 * file if anything went wrong.
 */
#include "app/grid/html_list_report.h"

#include <errno.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/descriptor_io.h"
#include "platform/disk_folders.h"
#include "platform/text_codec.h"
#include "store/message_class.h"

namespace {

constexpr std::string_view kEmptyCell = "<TD>&nbsp;</TD>\r\n";
// Queued text is written once it reaches this size.
constexpr size_t kWriteBlock = 64 * 1024;

// Appends a cell text in UTF-8 with its markup characters as character references and each line
// break as CR LF (the report's line break). A lone surrogate becomes U+FFFD.
void AppendReportText(std::string* html, std::u16string_view text) {
    // Text between markup characters is converted in whole runs, so one conversion covers each
    // unescaped stretch; surrogate code units never equal these four characters, so a pair is
    // never split across runs.
    size_t runStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        std::string_view replacement;
        switch (text[i]) {
            case u'&':
                replacement = "&amp;";
                break;
            case u'<':
                replacement = "&lt;";
                break;
            case u'>':
                replacement = "&gt;";
                break;
            case u'\n':
                replacement = "\r\n";
                break;
            default:
                // Other characters stay in the current run; for "a<b" the runs are "a" and "b"
                // around "&lt;".
                continue;
        }
        html->append(Utf16ToUtf8(text.substr(runStart, i - runStart)));
        html->append(replacement);
        runStart = i + 1;
    }
    html->append(Utf16ToUtf8(text.substr(runStart)));
}

std::string ReportFileName(int number) {
    // Create counts from -1, so the unnumbered name is tried first, then "(0)", "(1)" and so on.
    if (number < 0) return "TesselVantorReport.html";
    return "TesselVantorReport(" + std::to_string(number) + ").html";
}

}  // namespace

const char* ItemTypeWord(int image) {
    switch (image) {
        case kItemJournal:
            return "Journal";
        case kItemTask:
            return "Task";
        case kItemAppointment:
            return "Calendar";
        case kItemContact:
        case kItemDistributionList:
            return "Contact";
        default:
            return "Email";
    }
}

void AppendReportCell(std::string* html, const GridCell* cell, std::string_view columnName) {
    const char* word = nullptr;
    // The type word depends only on the image index, even when the cell has text; the attachment
    // column shows "Yes" only for the attachment image and falls back to the cell's own text
    // otherwise.
    if (cell != nullptr && columnName == "Item Type") {
        word = ItemTypeWord(cell->image);
    } else if (cell != nullptr && columnName == "Attachment" && cell->image == kImageAttachment) {
        word = "Yes";
    }
    // A missing cell, or one with neither a word nor text, gets a non-breaking space instead of an
    // empty TD.
    if (cell == nullptr || (word == nullptr && cell->text.empty())) {
        html->append(kEmptyCell);
        return;
    }
    html->append("<TD>");
    if (word != nullptr) {
        html->append(word);
    } else {
        AppendReportText(html, cell->text);
    }
    html->append("</TD>\r\n");
}

void AppendReportRow(std::string* html, int serial, const GridRow& row) {
    html->append("<TR><TD>");
    html->append(std::to_string(serial));
    html->append("</TD>\r\n");
    for (const ReportColumn& column : kReportColumns) {
        // A row shorter than a report column's grid index yields a null cell, which is written as
        // an empty cell.
        const size_t index = static_cast<size_t>(column.gridColumn);
        AppendReportCell(html, index < row.cells.size() ? &row.cells[index] : nullptr, column.name);
    }
    html->append("</TR>\r\n");
}

CReportFile::~CReportFile() {
    // Finish sets fd_ to -1, so only a report that was created but never finished is closed and
    // unlinked here.
    if (fd_ >= 0) Discard();
}

bool CReportFile::Create(const std::string& folder) {
    // Any existing name is refused, a symbolic link (dangling or not) included; only "taken"
    // moves on to the next number. The report is a document for other programs to open: its mode
    // is what the umask leaves of 0666.
    for (int number = -1; number < INT_MAX; ++number) {
        const std::string path = folder + ReportFileName(number);
        const int fd = CreateNewFile(path, 0666);
        if (fd >= 0) {
            fd_ = fd;
            path_ = path;
            // State is reset so that an object reused after Finish starts without an old failure
            // or queued text.
            failed_ = false;
            pending_.clear();
            return true;
        }
        // Any error other than EEXIST, such as a missing folder or no write permission, ends the
        // search at once.
        if (errno != EEXIST) return false;
    }
    return false;
}

void CReportFile::Write(std::string_view text) {
    pending_.append(text);
    // Text is held until the queue reaches kWriteBlock, so small cell appends do not each cost a
    // system call.
    if (pending_.size() >= kWriteBlock) Flush();
}

void CReportFile::Flush() {
    // After the first failed write, later blocks are dropped instead of written; the failure shows
    // up only in Finish's result.
    if (!failed_ &&
        !WriteAllBytes(fd_, reinterpret_cast<const uint8_t*>(pending_.data()), pending_.size()))
        failed_ = true;
    pending_.clear();
}

bool CReportFile::Finish() {
    if (fd_ < 0) return false;
    Flush();
    // fd_ is cleared before the close so that the destructor never closes or unlinks this file a
    // second time.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) failed_ = true;
    if (failed_) {
        ::unlink(path_.c_str());
        return false;
    }
    return true;
}

// Reached only from the destructor with an open descriptor; it removes the partly written report.
void CReportFile::Discard() {
    ::close(fd_);
    fd_ = -1;
    ::unlink(path_.c_str());
}
