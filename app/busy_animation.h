// A painted spinner standing for the animations of the busy indicator and the progress dialog.
// It turns all the time, also while hidden or squeezed to no size.
#pragma once

#include <QTimer>
#include <QWidget>

class CBusyAnimation : public QWidget {
    Q_OBJECT
  public:
    explicit CBusyAnimation(QWidget* parent = nullptr);
    bool IsPlaying() const { return timer_.isActive(); }
    int Frame() const { return frame_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QTimer timer_;
    int frame_ = 0;
};
