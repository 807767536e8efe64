// A text area bounded at its door: keys, a paste or a drop and an input method's text are refused whole
// when the text would outgrow the field's limit (in its unit: user-perceived characters or bytes) or hold a
// letter under more than 30 marks, before the document changes, so nothing beyond the limit is laid out or
// told on the accessibility bus; the field says so, naming each cause, until a later text is taken. A paste
// or a drop is read once and its own copy inserted. The accessibility interface's set, insert and replace are
// bounded the same way (support/ui/bounded_text_accessible.h).
#pragma once

#include "support/ui/bounded_field.h"

#include <QClipboard>
#include <QPlainTextEdit>

#include <optional>

namespace velmo
{

class BoundedTextEdit : public QPlainTextEdit
{
    Q_OBJECT
  public:
    BoundedTextEdit(FieldLimit limit, QWidget* parent = nullptr);

    FieldLimit limit() const { return limit_; }
    // Whether the field stays within its limit once the text between document positions `from` and `to`
    // is replaced by `inserted`; when it would not, the field says it refused the text.
    bool takes(int from, int to, QStringView inserted);
    // Before `text` comes in: a run too long to break at a word is wrapped anywhere, which Qt lays out in
    // time that grows with its length, not its square; words wrap again once the field is short.
    void wrapFor(QStringView text);
    // What a paste by keys, by the middle button or by the context menu brought, in place of the selection
    // when it fits, or why nothing.
    void pasteOffered(const ClipboardOffer& offer);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void dropEvent(QDropEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;

  private:
    bool takesAtSelection(QStringView inserted);
    // A paste from the clipboard or the selection: read once, then inserted as any offered text is.
    void pasteFrom(QClipboard::Mode mode);
    // The offered text in place of the selection, when it fits; none offered is told.
    void insertOffered(const std::optional<QString>& text);

    FieldLimit limit_;
    QString told_; // the refusal last told
    bool dropping_ = false;
    QTextOption::WrapMode wordWrap_; // Qt's own: at a word, else anywhere
};

} // namespace velmo
