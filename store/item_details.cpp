/*
 * Turns one item row into a labelled details text. Each writer wraps the table, row and resolver
 * in a DetailsRow, passes label/column/fallback triples to AppendLines in a fixed order, and
 * assigns the result to the record's detailsText, replacing the old text. Every line goes through
 * FormatLabelLine, so an empty value adds nothing, and an item with no values gets the empty text.
 * Text and address columns pass through the resolver before they are read; date and file-time
 * columns are read by index directly. The contact writer also picks between columns, trims e-mail
 * values, lists a distribution list's members and adds the birthday lines.
 */
#include "store/item_details.h"

#include "platform/date_text.h"
#include "platform/local_time.h"

namespace {

// Reads the row's columns by name; a column the table lacks gives the empty text. Text columns
// go through the resolver first.
class DetailsRow {
  public:
    // Holds references only, so a DetailsRow must not outlive the table, row or resolver it was
    // given; each writer keeps it on its own stack for the one call.
    DetailsRow(const CTableDef& table, const CRowValues& row, const ColumnTextResolver& resolve)
        : table_(table), row_(row), resolve_(resolve) {}

    // Resolved runs the resolver on the column before GetText reads it, so the read sees whatever
    // the resolver filled in.
    std::u16string Text(const char16_t* column) const { return row_.GetText(Resolved(column)); }
    // The text of `column`, else that of `fallback`.
    std::u16string TextOr(const char16_t* column, const char16_t* fallback) const {
        // The fallback column is read, and resolved, only when the first column's text is empty.
        std::u16string text = Text(column);
        return text.empty() ? Text(fallback) : text;
    }
    // Dates skip the resolver and use the column index as found.
    std::u16string Date(const char16_t* column) const {
        return row_.GetDateText(table_.GetColumnIndex(column), false);
    }
    // The date of `column`, else that of `fallback`.
    std::u16string DateOr(const char16_t* column, const char16_t* fallback) const {
        std::u16string date = Date(column);
        return date.empty() ? Date(fallback) : date;
    }
    // Address lists are resolved the same way as text.
    std::u16string AddressList(const char16_t* column) const {
        return row_.GetAddressList(Resolved(column));
    }
    // The raw 64-bit value, read without a resolver call; FileTimeLine decides whether it is a
    // usable date.
    uint64_t FileTime(const char16_t* column) const {
        return row_.GetFileTime(table_.GetColumnIndex(column));
    }

  private:
    // The resolver is called only for a column the table has, and only when one was given; the
    // index, -1 included, is returned either way.
    int Resolved(const char16_t* column) const {
        const int index = table_.GetColumnIndex(column);
        if (index >= 0 && resolve_) resolve_(index);
        return index;
    }

    const CTableDef& table_;
    const CRowValues& row_;
    const ColumnTextResolver& resolve_;
};

struct LabelledColumn {
    const char16_t* label;
    const char16_t* column;
    const char16_t* fallback;  // null: none
};

// Takes the text by value and returns it extended, with one FormatLabelLine per entry in list
// order. For example, an empty text and the entry {"Company", "MS813a", nullptr} with the value
// "Acme" give "Company : Acme\r\n".
std::u16string AppendLines(std::u16string text, const DetailsRow& row,
                           std::initializer_list<LabelledColumn> lines) {
    for (const LabelledColumn& line : lines) {
        const std::u16string value =
            line.fallback ? row.TextOr(line.column, line.fallback) : row.Text(line.column);
        text = FormatLabelLine(text, value, line.label);
    }
    return text;
}

// "S81b0" (or "S81b1" when that is the address type "SMTP"), else the first non-empty of the
// other e-mail columns; "name (address)" gives the address alone.
std::u16string FirstEmailAddress(const DetailsRow& row) {
    std::u16string value = row.Text(u"S81b0");
    // When the first column holds just the address type, the address itself is read from the next
    // column.
    if (value == u"SMTP") value = row.Text(u"S81b1");
    static constexpr const char16_t* kFallbacks[] = {u"S818c", u"S818f", u"S802f", u"S802c",
                                                     u"S803b", u"N81dc", u"N81cf", u"S801f",
                                                     u"S8010", u"S3003"};
    // The emptiness check comes before each read, so once a value is found no later column is read
    // or resolved.
    for (const char16_t* column : kFallbacks) {
        if (!value.empty()) break;
        value = row.Text(column);
    }
    // Only a "(" after at least one character counts, so a value starting with "(" stays whole.
    // For "A (b)", open is 2, and dropping every parenthesis from there on leaves "b"; any text
    // after the ")" is kept.
    const size_t open = value.find(u'(');
    if (open != std::u16string::npos && open >= 1) {
        std::u16string address;
        for (char16_t c : value.substr(open))
            if (c != u'(' && c != u')') address.push_back(c);
        value = address;
    }
    return value;
}

// A column that is exactly "SMTP" (an address type) names its address in the next column.
std::u16string EmailOrAddress(const DetailsRow& row, const char16_t* column,
                              const char16_t* address) {
    std::u16string value = row.Text(column);
    // Any value other than exactly "SMTP" is returned as read, the empty text included.
    return value == u"SMTP" ? row.Text(address) : value;
}

// "label" + the date (of any year) + CR LF, when both halves of the file time are non-zero.
std::u16string FileTimeLine(const std::u16string& text, uint64_t fileTime,
                            const std::u16string& label) {
    // A time with either 32-bit half equal to zero gives no line; this covers a zero time too.
    if ((fileTime >> 32) == 0 || (fileTime & 0xFFFFFFFFU) == 0) return text;
    CivilTime local;
    // A time that does not convert to local time also gives no line.
    if (!FileTimeToLocalCivil(fileTime, &local)) return text;
    return text + label + FormatDateTextAnyYear(local) + u"\r\n";
}

}  // namespace

std::u16string FormatLabelLine(const std::u16string& text, const std::u16string& value,
                               const std::u16string& label) {
    if (value.empty()) return text;
    return text + label + u" : " + value + u"\r\n";
}

void WriteJournalDetails(const CTableDef* table, const CRowValues* row, CItemRecord* record,
                         const ColumnTextResolver& resolve) {
    // Any null input returns before the record is touched, so the record keeps its old details
    // text.
    if (table == nullptr || row == nullptr || record == nullptr) return;
    const DetailsRow r(*table, *row, resolve);
    // The entry type falls back to S82c0 and the start date to T8240, each only when the first
    // column is empty.
    std::u16string text =
        AppendLines({}, r, {{u"Entry Type", u"S8242", u"S82c0"}, {u"Company", u"MS813a", nullptr}});
    text = FormatLabelLine(text, r.DateOr(u"T8241", u"T8240"), u"Start Date Time");
    record->detailsText = AppendLines(text, r, {{u"Catgories", u"MS80db", nullptr}});
}

void WriteTaskDetails(const CTableDef* table, const CRowValues* row, CItemRecord* record,
                      const ColumnTextResolver& resolve) {
    if (table == nullptr || row == nullptr || record == nullptr) return;
    const DetailsRow r(*table, *row, resolve);
    // Only the Contacts line has a fallback here: S8231 is read when MS819b is empty.
    std::u16string text = AppendLines({}, r,
                                      {{u"Onower", u"S8122", nullptr},
                                       {u"Milage", u"S814a", nullptr},
                                       {u"Billing Information", u"S808b", nullptr},
                                       {u"Compnies", u"MS813a", nullptr},
                                       {u"Contacts", u"MS819b", u"S8231"},
                                       {u"Catagories", u"MS80db", nullptr}});
    // The two dates come after all the text lines, and each is skipped when its column gives the
    // empty text.
    text = FormatLabelLine(text, r.Date(u"T8198"), u"Start Date time");
    text = FormatLabelLine(text, r.Date(u"T811f"), u"Due Date Time");
    record->detailsText = text;
}

void WriteAppointmentDetails(const CTableDef* table, const CRowValues* row, CItemRecord* record,
                             const ColumnTextResolver& resolve) {
    if (table == nullptr || row == nullptr || record == nullptr) return;
    const DetailsRow r(*table, *row, resolve);
    // Each of the three lines has its own fallback column, so the text has at most three lines.
    record->detailsText = AppendLines({}, r,
                                      {{u"Contact", u"MS819b", u"S8231"},
                                       {u"Location", u"S810c", u"S812c"},
                                       {u"Gmt", u"S8201", u"S81da"}});
}

void WriteContactDetails(const CTableDef* table, const CRowValues* row, CItemRecord* record,
                         bool contact, const ColumnTextResolver& resolve) {
    if (table == nullptr || row == nullptr || record == nullptr) return;
    const DetailsRow r(*table, *row, resolve);
    // The labels are the stored texts, blanks included: some pad to a common width.
    std::u16string text =
        AppendLines({}, r,
                    {{u"First Name", u"S3a06", nullptr},
                     {u"Last Name", u"S3a11", nullptr},
                     {u"Company", u"S3a16", nullptr},
                     {u"Job Title", u"S3a17", nullptr},
                     {u"Middle Name", u"S3a44", nullptr},
                     {u"File As 1", u"S81c2", nullptr},
                     {u"File As 2", u"S70", nullptr},
                     {u"Full Name", u"S3001", nullptr},
                     {u"Phone Number Callback    ", u"S3a02", nullptr},
                     {u"Phone Number Primary     ", u"S3a1a", nullptr},
                     {u"Phone Number Busness 2   ", u"S3a1b", nullptr},
                     {u"Phone Number Radio       ", u"S3a1d", nullptr},
                     {u"Phone Number Car         ", u"S3a1e", nullptr},
                     {u"Phone Number Other       ", u"S3a1f", nullptr},
                     {u"Phone Number Pager       ", u"S3a21", nullptr},
                     {u"Phone Number Other fax   ", u"S3a23", nullptr},
                     {u"Phone Number Home fax    ", u"S3a25", nullptr},
                     {u"Phone Number Telex       ", u"S3a2c", nullptr},
                     {u"Phone Number Isdn        ", u"S3a2d", nullptr},
                     {u"Phone Number Assistent   ", u"S3a2e", nullptr},
                     {u"Phone Number Home 2      ", u"S3a2f", nullptr},
                     {u"Phone Number Tty/dd      ", u"S3a4b", nullptr},
                     {u"Phone Number Company     ", u"S3a57", nullptr},
                     {u"Phone Number Busness     ", u"S3a08", nullptr},
                     {u"Phone Number Home        ", u"S3a09", nullptr},
                     {u"Phone Number Mobile      ", u"S3a1c", nullptr},
                     {u"Phone Number Busness fax  ", u"S3a24", nullptr},
                     {u"Busness Address po box        ", u"S3a2b", u"S809f"},
                     {u"Busness Address contry/region ", u"S3a26", u"S808d"},
                     {u"Busness Address city          ", u"S3a27", u"S8097"},
                     {u"Busness Address state/province ", u"S3a28", u"S80a5"},
                     {u"Busness Address street        ", u"S3a29", u"S80a6"},
                     {u"Busness Address zip/postal code       ", u"S3a2a", u"S809e"}});
    // There is at most one business full address line: S80a7 when it is non-empty, else S3a15
    // under the second label.
    const std::u16string fullAddress = r.Text(u"S80a7");
    if (!fullAddress.empty()) {
        text = FormatLabelLine(text, fullAddress, u"Busness Full Address 1");
    } else {
        text = FormatLabelLine(text, r.Text(u"S3a15"), u"Busness Full Address 2");
    }
    text = AppendLines(text, r,
                       {{u"Home Address street         ", u"S3a5d", nullptr},
                        {u"Home Address city         ", u"S3a59", nullptr},
                        {u"Home Address contry/region  ", u"S3a5a", nullptr},
                        {u"Home Address zip/postal code    ", u"S3a5b", nullptr},
                        {u"Home Address state/province ", u"S3a5c", nullptr},
                        {u"Home Address po box         ", u"S3a5e", nullptr},
                        {u"Home Address Full", u"S8095", nullptr},
                        {u"Home Address location\t", u"S3a0d", nullptr},
                        {u"Other Address street        ", u"S3a63", nullptr},
                        {u"Other Address city         ", u"S3a5f", nullptr},
                        {u"Other Address contry/region ", u"S3a60", nullptr},
                        {u"Other Address zip/postal code", u"S3a61", nullptr},
                        {u"Other Address stat/province  ", u"S3a62", nullptr},
                        {u"Other po box         ", u"S3a64", nullptr},
                        {u"Other Address Full", u"S809c", nullptr}});
    // The three e-mail lines come in a fixed order, and an empty one is skipped, so the second can
    // appear without the first.
    text = FormatLabelLine(text, FirstEmailAddress(r), u"Email Address 1   ");
    text = FormatLabelLine(text, EmailOrAddress(r, u"S81b5", u"S81b6"), u"Email Address 2   ");
    text = FormatLabelLine(text, EmailOrAddress(r, u"S81ba", u"S81bb"), u"Email Address 3 ");
    // Here MS819b and S8231 each get their own Contacts line, so both can show, unlike the
    // fallback pair in the task and appointment writers.
    text = AppendLines(text, r,
                       {{u"Email Address 2 display as ", u"S81b4", nullptr},
                        {u"Email Address 3 display as ", u"S81b9", nullptr},
                        {u"Webpage Address 1 ", u"S3a51", nullptr},
                        {u"Webpage Address 2", u"S8258", nullptr},
                        {u"Im Address", u"S824c", nullptr},
                        {u"Categories         ", u"MS80db", nullptr},
                        {u"Contacts         ", u"MS819b", nullptr},
                        {u"Contacts         ", u"S8231", nullptr},
                        {u"Department     ", u"S3a18", nullptr},
                        {u"Office         ", u"S3a19", nullptr},
                        {u"Profession     ", u"S3a46", nullptr},
                        {u"Manager's Name  ", u"S3a4e", nullptr},
                        {u"Assistent Name  ", u"S3a30", nullptr},
                        {u"Nicek Name         ", u"S3a4f", nullptr},
                        {u"Spouse Name        ", u"S3a48", nullptr},
                        {u"Nick name title    ", u"S3a45", nullptr},
                        {u"Nick name suffix   ", u"S3a05", nullptr},
                        {u"Interne Free busy address", u"S8106", nullptr},
                        {u"Goverment Id Number         ", u"S3a07", nullptr},
                        {u"Org Id Number         ", u"S3a10", nullptr},
                        {u"Hobbies      ", u"S3a43", nullptr},
                        {u"Referred By Name         ", u"S3a47", nullptr},
                        {u"Computer Network Name       ", u"S3a49", nullptr},
                        {u"Customer id         ", u"S3a4a", nullptr},
                        {u"Ftp", u"S3a4c", nullptr},
                        {u"Home Page", u"S3a50", nullptr},
                        {u"Children Name       ", u"MS3a58", nullptr},
                        {u"followup flag       ", u"S8027", nullptr},
                        {u"personal field language     ", u"S3a0c", nullptr}});
    // Only a distribution list, with `contact` false, gets the member line.
    if (!contact) {
        // At most one line: the addresses of "N67b6", else those of "N67b5".
        std::u16string members = r.AddressList(u"N67b6");
        if (members.empty()) members = r.AddressList(u"N67b5");
        text = FormatLabelLine(text, members, u"Distribution list email");
    }
    // These labels carry their own " : " because FileTimeLine, unlike FormatLabelLine, adds no
    // separator. The two date lines always come last.
    text = FileTimeLine(text, r.FileTime(u"T3a42"), u"Birthday : ");
    text = FileTimeLine(text, r.FileTime(u"T3a41"), u"Aniverciry : ");
    record->detailsText = text;
}
