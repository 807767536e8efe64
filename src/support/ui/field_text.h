// One way for a text field's text to reach the page and one way for the page to put a value into it.
// A field's text is the operator's however it changed (keys, paste, an input method, the accessibility
// interface), so the page hears every change of it; a value the page itself shows is no change of the
// operator's, so it starts no settings write or action.
#pragma once

#include <QString>
#include <functional>

class QLineEdit;
class QObject;
class QPlainTextEdit;

namespace velmo
{

// From now on `onText` hears each text the field comes to show, but not one put there by showFieldText.
// It lives as long as both the field and `context`.
void bindFieldText(QLineEdit* field, const QObject* context, std::function<void(const QString&)> onText);
void bindFieldText(QPlainTextEdit* field, const QObject* context, std::function<void(const QString&)> onText);

// Whether the page is putting a value into `field` now (showFieldText or a ShownByPage), not the operator.
bool fieldBeingShown(const QObject* field);

// While it lives, what comes into `field` is a value the page shows: bindFieldText does not hear it and the
// field's door cuts it without a word.
class ShownByPage
{
  public:
    explicit ShownByPage(const QObject* field);
    ~ShownByPage();
    ShownByPage(const ShownByPage&) = delete;
    ShownByPage& operator=(const ShownByPage&) = delete;

  private:
    const QObject* field_;
};

// Shows `text` in the field only when it shows another one, so a field showing it already keeps its
// cursor, selection and undo and tells no change; a focused field keeps its cursor where it was. A bounded
// line shows the text cut as its door cuts it (FieldLimit::fitted), and says nothing of the cut.
void showFieldText(QLineEdit* field, const QString& text);
void showFieldText(QPlainTextEdit* field, const QString& text);

// The text an editor shows as pasted: its paragraphs as line feeds and nothing else converted (its plain
// text would turn no-break spaces into spaces and line separators into line feeds).
QString fieldText(const QPlainTextEdit* field);

} // namespace velmo
