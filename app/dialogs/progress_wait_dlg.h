// The modeless progress dialog of a scan: a step text, a name text, a counter text, a progress
// bar, an animation and Cancel, which asks before it sends the stop request.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "app/busy_animation.h"
#include "store/progress_controls.h"

// A static text the store writes into: folder names and other text of the database, shown as
// plain text (a label would otherwise read text that looks like markup as HTML).
class CStaticText : public QLabel, public ITextControl {
    Q_OBJECT
  public:
    CStaticText(const QString& text, QWidget* parent) : QLabel(text, parent) {
        setTextFormat(Qt::PlainText);
    }
    void SetText(const std::u16string& text) override { setText(QString::fromStdU16String(text)); }
};

// A progress bar with positions 0 to 100.
class CProgressBarControl : public QProgressBar, public IProgressBar {
    Q_OBJECT
  public:
    explicit CProgressBarControl(QWidget* parent = nullptr);
    void SetPosition(int position) override { setValue(position); }
};

class CProgressWaitDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CProgressWaitDlg(QWidget* owner);

    CStaticText* CounterText() const { return counter_; }      // 1057
    CStaticText* StepText() const { return step_; }            // 1056
    CStaticText* NameText() const { return name_; }            // 1053
    CProgressBarControl* ProgressBar() const { return bar_; }  // 1055
    CBusyAnimation* Animation() const { return animation_; }   // 1054
    QPushButton* CancelButton() const { return cancel_; }

    // The dialog is meant to be visible; while it is false the one-second timer hides it.
    bool shownFlag = false;

    void OnCancel();
    void OnTimer();
    bool IsTimerRunning() const { return timer_.isActive(); }

  signals:
    // Sent after Cancel was confirmed.
    void StopRequested();

  public:
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    CStaticText* counter_;
    CStaticText* step_;
    CStaticText* name_;
    CProgressBarControl* bar_;
    CBusyAnimation* animation_;
    QPushButton* cancel_;
    QTimer timer_;
};
