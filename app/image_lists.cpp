/*
 * Loads the application's SVG artwork from the Qt resource system, registering the resource before
 * any lookup, and turns it into icons or into pixmaps rendered for a device pixel ratio. The three
 * image lists are built on their first call and kept in function-local statics, in the index order
 * the header gives.
 */
#include "app/image_lists.h"

#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>

namespace {

QList<QIcon> IconsOf(const QStringList& names) {
    QList<QIcon> icons;
    for (const QString& name : names) icons << ArtworkIcon(name);
    return icons;
}

}  // namespace

// The artwork is compiled into the application library; its registration is made explicit so
// that the linker keeps it.
static void EnsureArtwork() {
    // The lambda runs once, on the first call, through the one-time initialisation of a
    // function-local static; every artwork function calls this first.
    static const bool registered = [] {
        Q_INIT_RESOURCE(vantorview);
        return true;
    }();
    (void)registered;
}

QPixmap ArtworkPixmap(const QString& name, QSize size, qreal devicePixelRatio) {
    EnsureArtwork();
    // A ratio of zero or less counts as 1. A 16 × 16 request at ratio 1.5 makes a 24 × 24 pixmap
    // that still measures 16 × 16 once its ratio is set, and the SVG is drawn into the logical
    // rectangle, so the painter spreads it over all 24 × 24 pixels.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QPixmap pixmap((QSizeF(size) * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/images/%1.svg").arg(name));
    // A missing or unreadable SVG leaves a transparent pixmap of the requested size.
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    return pixmap;
}

QIcon ArtworkIcon(const QString& name) {
    EnsureArtwork();
    // The icon is built from the SVG file itself, so Qt renders it fresh at each size it is asked
    // for.
    return QIcon(QStringLiteral(":/images/%1.svg").arg(name));
}

const QList<QIcon>& FolderImages() {
    static const QList<QIcon> icons = IconsOf(
        {"tree_emblem", "tree_calendar", "tree_folder_pencil", "tree_folder_letter",
         "tree_journal_clock", "tree_note", "tree_folder_arrow", "tree_folder_outgoing",
         "tree_clipboard_tick", "tree_database", "tree_folder", "icon_contact", "icon_mailbox"});
    return icons;
}

const QList<QIcon>& RowImages() {
    static const QList<QIcon> icons =
        IconsOf({"row_mail_closed", "row_mail_open", "row_importance", "row_arrow_down", "row_flag",
                 "row_paperclip", "icon_journal", "icon_task", "icon_calendar", "icon_contact",
                 "icon_note", "icon_contact"});
    return icons;
}

const QList<QIcon>& HeaderImages() {
    static const QList<QIcon> icons =
        IconsOf({"hdr_page", "hdr_importance", "hdr_paperclip", "hdr_flag"});
    return icons;
}
