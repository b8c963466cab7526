/*
 * Lays out a fixed-size modeless dialog whose texts, bar and animation are handed out through
 * accessors for the scan to write into. Every way of ending it (Cancel, the close box, reject)
 * leads to OnCancel, which asks first and only then emits StopRequested. A one-second timer hides
 * the dialog whenever shownFlag is false, so a caller must set the flag before showing it.
 */
#include "app/dialogs/progress_wait_dlg.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "app/dialogs/dialog_units.h"
#include "app/image_lists.h"
#include "app/shell_services.h"

CProgressBarControl::CProgressBarControl(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
}

CProgressWaitDlg::CProgressWaitDlg(QWidget* owner) : QDialog(owner) {
    setWindowTitle("Please wait while current process finishes...");
    const CDialogUnits du(font());
    setFixedSize(du.Size(266, 182));
    setModal(false);

    auto* picture = new QLabel(this);
    picture->setGeometry(du.Rect(0, 0, 267, 25));
    picture->setPixmap(ArtworkPixmap("progress_header", picture->size(), devicePixelRatioF()));
    animation_ = new CBusyAnimation(this);
    animation_->setGeometry(du.Rect(0, 25, 266, 40));
    name_ = new CStaticText("Static", this);
    name_->setGeometry(du.Rect(7, 78, 252, 12));
    step_ = new CStaticText("Static", this);
    step_->setGeometry(du.Rect(7, 100, 252, 16));
    counter_ = new CStaticText("Static", this);
    counter_->setGeometry(du.Rect(7, 119, 252, 14));
    bar_ = new CProgressBarControl(this);
    bar_->setGeometry(du.Rect(7, 141, 252, 10));
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setGeometry(du.Rect(107, 160, 50, 14));
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &CProgressWaitDlg::OnCancel);

    connect(&timer_, &QTimer::timeout, this, &CProgressWaitDlg::OnTimer);
    // The timer runs from construction for the dialog's whole life, not only while it is shown.
    timer_.start(1000);
}

void CProgressWaitDlg::OnCancel() {
    if (AskYesNo(this, "Do you really want to stop current process?")) emit StopRequested();
}

void CProgressWaitDlg::OnTimer() {
    if (!shownFlag) hide();
}

void CProgressWaitDlg::reject() {
    // A reject asks whether to stop instead of ending the dialog.
    OnCancel();
}

void CProgressWaitDlg::keyPressEvent(QKeyEvent* event) {
    // Escape and Enter neither cancel nor close: only the Cancel button and the close box stop.
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void CProgressWaitDlg::closeEvent(QCloseEvent* event) {
    // The dialog stays open; the close box only asks whether to stop.
    event->ignore();
    OnCancel();
}
