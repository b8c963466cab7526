/*
 * Finds each column the item list reads by its name in the given table, once, when the columns
 * object is built; each appointment list keeps one entry per name, in the order the names are
 * tried.
 */
#include "store/item_list_columns.h"

namespace {

// A name the table lacks still adds its -1, so each position keeps its name's place in the list.
std::vector<int> IndexesOf(const CTableDef& table, std::initializer_list<const char16_t*> names) {
    std::vector<int> indexes;
    for (const char16_t* name : names) indexes.push_back(table.GetColumnIndex(name));
    return indexes;
}

}  // namespace

ItemListColumns::ItemListColumns(const CTableDef& table)
    : key(table.GetColumnIndex(u"N67b0")),
      folder(table.GetColumnIndex(u"Q6748")),
      messageClass(table.GetColumnIndex(u"S1a")),
      deletedMark(table.GetColumnIndex(u"T668f")),
      date(table.GetColumnIndex(u"T39")),
      dateFallback(table.GetColumnIndex(u"T3007")),
      subject(table.GetColumnIndex(u"S3d")),
      subjectSuffix(table.GetColumnIndex(u"Se1d")),
      from(table.GetColumnIndex(u"S42")),
      attachments(table.GetColumnIndex(u"Be1b")),
      taskStart(table.GetColumnIndex(u"S3704")),
      appointmentStarts(IndexesOf(table, {u"T814e", u"T10c3", u"S4031", u"S39ff", u"N7005",
                                          u"T809d", u"T8040", u"T803d", u"T60", u"T8032"})),
      appointmentEnds(IndexesOf(table, {u"T814d", u"T10c4", u"N65e3", u"Se04", u"N7004", u"T809c",
                                        u"T8041", u"T803e", u"T61"})) {}
