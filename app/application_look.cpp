/*
 * Maps each look id to a table entry holding a name and three palette colours. A look is applied
 * by switching the application to the Fusion style and overriding the window, button and highlight
 * colours of that style's standard palette. The name of the last look applied is kept in a
 * function-local static that CurrentLookName returns. An unknown id leaves both the style and that
 * name untouched.
 */
#include "app/application_look.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace {

struct LookStyle {
    int id;
    const char* name;
    QColor window;
    QColor button;
    QColor highlight;
};

// The four Office 2007 ids carry identical entries, so they look the same; FindLook returns the
// first entry whose id matches.
const LookStyle kLooks[] = {
    {ID_VIEW_APPLOOK_2000, "Office 2000", QColor(212, 208, 200), QColor(212, 208, 200),
     QColor(10, 36, 106)},
    {ID_VIEW_APPLOOK_XP, "Office XP", QColor(236, 233, 216), QColor(240, 238, 230),
     QColor(49, 106, 197)},
    {ID_VIEW_APPLOOK_2003, "Office 2003", QColor(227, 239, 255), QColor(195, 218, 249),
     QColor(0, 45, 150)},
    {ID_VIEW_APPLOOK_WIN_XP, "Windows XP", QColor(236, 233, 216), QColor(244, 243, 238),
     QColor(49, 106, 197)},
    {ID_VIEW_APPLOOK_VS2005, "VS 2005", QColor(238, 237, 229), QColor(243, 242, 236),
     QColor(51, 94, 168)},
    {ID_VIEW_APPLOOK_2007_1, "Office 2007", QColor(213, 228, 242), QColor(221, 233, 248),
     QColor(51, 153, 255)},
    {ID_VIEW_APPLOOK_2007_2, "Office 2007", QColor(213, 228, 242), QColor(221, 233, 248),
     QColor(51, 153, 255)},
    {ID_VIEW_APPLOOK_2007_3, "Office 2007", QColor(213, 228, 242), QColor(221, 233, 248),
     QColor(51, 153, 255)},
    {ID_VIEW_APPLOOK_2007_4, "Office 2007", QColor(213, 228, 242), QColor(221, 233, 248),
     QColor(51, 153, 255)},
    {ID_VIEW_APPLOOK_VS2008, "VS 2008", QColor(233, 236, 250), QColor(240, 242, 252),
     QColor(51, 94, 168)},
};

const LookStyle* FindLook(int look) {
    for (const LookStyle& style : kLooks)
        if (style.id == look) return &style;
    return nullptr;
}

QString& CurrentName() {
    static QString name;
    return name;
}

}  // namespace

QString LookName(int look) {
    const LookStyle* style = FindLook(look);
    return style ? QString(style->name) : QString();
}

// Relies on the four Office 2007 ids being consecutive, 32838 to 32841; any id given a number
// inside that range would also count as a banner look.
bool IsBannerLook(int look) {
    return look >= ID_VIEW_APPLOOK_2007_1 && look <= ID_VIEW_APPLOOK_2007_4;
}

bool ApplyLookStyle(int look) {
    const LookStyle* style = FindLook(look);
    if (style == nullptr) return false;
    // If the Fusion style cannot be created, the current style stays and only the palette changes.
    if (QStyle* fusion = QStyleFactory::create("Fusion")) QApplication::setStyle(fusion);
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, style->window);
    palette.setColor(QPalette::Button, style->button);
    palette.setColor(QPalette::Highlight, style->highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    QApplication::setPalette(palette);
    CurrentName() = style->name;
    return true;
}

QString CurrentLookName() {
    return CurrentName();
}
