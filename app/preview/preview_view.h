// The item preview pane: a header drawn by the view (subject, sender, date, recipients, an
// attachments label) inside a frame whose colour tells the item type, the attachment names,
// a details text for journal entries, tasks, appointments, contacts and distribution lists, and
// the body host.
#pragma once

#include <QColor>
#include <QListWidget>
#include <QString>
#include <QTextEdit>
#include <QWidget>

#include "app/preview/preview_host_dlg.h"
#include "store/preview_panes.h"

// The attachment names; double and right clicks do nothing.
class CPreviewListCtrl : public QListWidget {
    Q_OBJECT
  public:
    explicit CPreviewListCtrl(QWidget* parent = nullptr);

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// The icon the desktop associates with a file name's extension (the file need not exist).
QIcon IconForFileName(const QString& name);

class CTesselMailPreviewView : public QWidget, public IMailPreviewView {
    Q_OBJECT
  public:
    static constexpr int kBorder = 7;
    static constexpr int kHeaderLineBase = 100;
    static constexpr int kMinimumBodyHeight = 48;

    explicit CTesselMailPreviewView(QWidget* parent = nullptr);

    CPreviewHostDlg* GetHostDialog() const { return host_; }
    CPreviewListCtrl* AttachmentList() const { return list_; }
    QTextEdit* DetailsEdit() const { return details_; }

    void SetHeader(const std::u16string& from, const std::u16string& subject,
                   int itemType) override;
    void SetToText(const std::u16string& text) override;
    void SetDateText(const std::u16string& text) override;
    void FillAttachmentList(const std::vector<std::u16string>& names) override;
    void SetItemDetailsText(const std::u16string& text) override;
    void SetLeftOutNote(const std::u16string& text) override;
    // The note shown first in the attachment list; empty when there is none.
    QString LeftOutNote() const { return note_; }

    void LayoutPreviewPanes(bool list, int cx, int cy);

    // What the header shows.
    QString FromText() const { return from_; }
    QString ToText() const { return to_; }
    QString SubjectText() const { return subject_; }
    QString DateText() const { return date_; }
    int ItemType() const { return itemType_; }
    bool IsAttachmentListShown() const { return listShown_; }
    bool IsAttachmentsLabelShown() const { return labelShown_; }

    // Room for the header and a few lines of the body: the main window does not shrink the pane
    // below it.
    QSize minimumSizeHint() const override;

    static QColor FrameColor(int itemType);
    static bool HasDetailsColumn(int itemType);
    // The y of the separator line under the header.
    int SeparatorY() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // The header's texts: the view's font, regular or bold.
    QFont HeaderFont(bool bold) const;

    CPreviewHostDlg* host_;
    CPreviewListCtrl* list_;
    QTextEdit* details_;
    bool listShown_ = false;
    QString from_ = "From";
    QString to_ = "To";
    QString subject_;
    QString date_ = "Date";
    bool labelShown_ = false;
    QString note_;
    int itemType_ = 0;
};
