// A caption bar: centred bold text with an optional icon, a 1-pixel border, light grey face.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QWidget>

class CCaptionBar : public QWidget {
    Q_OBJECT
  public:
    explicit CCaptionBar(const QString& text, QWidget* parent = nullptr);

    void SetCaption(const QString& text, const QIcon& icon);
    QString Text() const { return text_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString text_;
    QIcon icon_;
    QColor border_{0, 0, 0};
    QColor background_{0xE3, 0xE6, 0xE8};  // 0xE8E6E3 as a Windows colour value
    QColor textColor_{0, 0, 0};
};
