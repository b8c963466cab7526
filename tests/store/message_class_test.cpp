#include "store/message_class.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageClass, ItemTypesFirstMatchWins) {
    const struct {
        const char16_t* cls;
        ItemType type;
    } cases[] = {
        {u"IPM.Note", 0},
        {u"ipm.post", 0},
        {u"IPM.Appointment", 8},
        {u"IPM.Activity", 6},
        {u"IPM.StickyNote", 10},
        {u"IPM.DistList", 11},
        {u"IPM.Contact", 9},
        {u"IPM.Task", 7},
        {u"IPM.TaskRequest", 7},
        {u"REPORT.IPM.Note.NDR", 0},
        {u"", 0},
        {u"IPM.Schedule.Meeting.Request", 0},
        // Contact is tested first, so it wins over a note word later in the class.
        {u"IPM.Contact.IPM.Note", 9},
    };
    for (const auto& c : cases) EXPECT_EQ(GetItemTypeFromClass(c.cls), c.type) << c.type;
}

TEST(MessageClass, SystemClasses) {
    EXPECT_TRUE(IsSystemMessageClass(u"IPM.Microsoft.FolderDesign.NamedView"));
    EXPECT_TRUE(IsSystemMessageClass(u"IPM.Schedule.Meeting.Request"));
    EXPECT_TRUE(IsSystemMessageClass(u"IPC.MS.Outlook"));
    EXPECT_TRUE(IsSystemMessageClass(u"ipm.rule.message"));
    EXPECT_TRUE(IsSystemMessageClass(u"xRULEx"));
    EXPECT_TRUE(IsSystemMessageClass(u"IPM.Configuration.Calendar"));
    EXPECT_TRUE(IsSystemMessageClass(u"IPM.ExtendedRule.Message"));
    // "MICROSOFT" at the start does not count; after the start it does.
    EXPECT_FALSE(IsSystemMessageClass(u"Microsoft.Note"));
    EXPECT_TRUE(IsSystemMessageClass(u"XMicrosoft"));
    EXPECT_FALSE(IsSystemMessageClass(u"IPM.Note"));
    EXPECT_FALSE(IsSystemMessageClass(u"REPORT.IPM.Note.NDR"));
}

TEST(MessageClass, ListedClassesAndReports) {
    // Reports: listed when the class also holds "IPM.NOT" or "@", or when all are shown.
    EXPECT_TRUE(IsListedMessageClass(u"REPORT.IPM.Note.NDR", false));
    EXPECT_FALSE(IsListedMessageClass(u"REPORT.IPM.Post.DR", false));
    EXPECT_TRUE(IsListedMessageClass(u"REPORT.IPM.Post.DR", true));
    EXPECT_TRUE(IsListedMessageClass(u"Report@x", false));
    EXPECT_TRUE(IsListedMessageClass(u"IPM.Appointment", false));
    EXPECT_TRUE(IsListedMessageClass(u"IPM.NOTE.RULE", false));
    EXPECT_FALSE(IsListedMessageClass(u"IPM.Post.Rule", false));
    EXPECT_TRUE(IsListedMessageClass(u"IPM.Post.Rule", true));
}

}  // namespace
