// A text drawn as a link (underlined, link colour, hover and visited colours, hand cursor, its
// target as tooltip). It never opens its target itself: every click inside its rectangle is
// reported to the dialog through Clicked(); a click over the text marks it visited.
#pragma once

#include <QColor>
#include <QLabel>

class CHyperLinkEx : public QLabel {
    Q_OBJECT
  public:
    explicit CHyperLinkEx(const QString& text, QWidget* parent = nullptr);

    void SetTarget(const QString& target);
    QString Target() const { return target_; }
    bool IsVisited() const { return visited_; }
    QColor CurrentColor() const;

  signals:
    void Clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void ApplyColor();
    bool OverText(const QPoint& pos) const;

    QString target_;
    bool visited_ = false;
    bool hover_ = false;
};
