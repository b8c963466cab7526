// The image lists of the panes, drawn from the artwork in res/images.
#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QSize>

// The folder tree's thirteen images: 0 round emblem, 1 calendar, 2 folder with pencil, 3 folder
// with letter, 4 journal with clock, 5 note, 6 folder with arrow, 7 folder with outgoing letter,
// 8 clipboard with tick, 9 database, 10 plain folder, 11 contact card, 12 mailbox.
const QList<QIcon>& FolderImages();

// The item grid's twelve row images, indexed by item type: 0 closed letter, 1 open letter,
// 2 exclamation mark, 3 down arrow, 4 flag, 5 paper clip, 6 journal, 7 task, 8 appointment,
// 9 contact, 10 note, 11 contact card (distribution list).
const QList<QIcon>& RowImages();

// The grid's header images: 0 page, 1 exclamation mark, 2 paper clip, 3 flag.
const QList<QIcon>& HeaderImages();

// A picture of the artwork (the name without folder and extension) at a size in
// device-independent pixels, drawn at a device pixel ratio: a picture for a scaled screen is
// rendered with that screen's pixels, not enlarged from a smaller one.
QPixmap ArtworkPixmap(const QString& name, QSize size, qreal devicePixelRatio = 1.0);
QIcon ArtworkIcon(const QString& name);
