// The item list written as an HTML report: a table fragment (no html, head or body elements) of a
// serial number and six value cells per grid row. Line breaks are CR LF; text is UTF-8 without an
// encoding declaration; '&', '<' and '>' of a cell are written as character references.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "store/item_grid.h"

// A grid column the report reads, with the name its cell is passed under.
struct ReportColumn {
    int gridColumn;
    const char* name;
};
inline constexpr std::array<ReportColumn, 6> kReportColumns{{
    {kGridType, "Item Type"},
    {kGridAttachment, "Attachment"},
    {kGridFrom, "From"},
    {kGridSubject, "Subject"},
    {kGridDate, "Date"},
    {kGridStatus, "STAT"},
}};

inline constexpr std::string_view kReportHead =
    "<TABLE BORDER=1>\r\n<TR>\r\n<TH>S.No</TH>\r\n<TH>Item Type</TH>\r\n<TH>Attachment</TH>\r\n"
    "<TH>From</TH>\r\n<TH>Subject</TH>\r\n<TH>Date/Time</TH>\r\n<TH>Stat</TH>\r\n</TR>\r\n";
inline constexpr std::string_view kReportTail = "</TABLE BORDER=1>\r\n";

// The word of an item type code (the type cell's image index): "Email" for every code without
// a word of its own, codes outside 0 to 11 included.
const char* ItemTypeWord(int image);

// Appends one value cell; `cell` is null for a cell the row does not have. Only the names
// "Item Type" and "Attachment" change what is written.
void AppendReportCell(std::string* html, const GridCell* cell, std::string_view columnName);

// Appends the line of one grid row: "<TR>", the number cell, the six value cells, "</TR>".
// Columns at or past the end of `row.cells` are missing cells.
void AppendReportRow(std::string* html, int serial, const GridRow& row);

// The report file: created exclusively under the first free name, filled in blocks and removed
// again when any write or the close fails, so that no cut report is left or opened.
class CReportFile {
  public:
    CReportFile() = default;
    CReportFile(const CReportFile&) = delete;
    CReportFile& operator=(const CReportFile&) = delete;
    ~CReportFile();  // removes a file that was created but not finished

    // Creates `folder` (ending in '/') + "TesselVantorReport.html", or, when that name is taken
    // by anything (a dangling symbolic link included), "TesselVantorReport(%d).html" with the
    // first free number counted from 0. Never writes through a link. False when no file could be
    // created.
    bool Create(const std::string& folder);
    const std::string& Path() const { return path_; }

    // Queues text for the file; it is written out in blocks.
    void Write(std::string_view text);
    // Writes what is queued and closes the file; true when every write and the close succeeded.
    // Otherwise the file is removed.
    bool Finish();

  private:
    void Flush();
    void Discard();

    int fd_ = -1;
    std::string path_;
    std::string pending_;
    bool failed_ = false;
};
