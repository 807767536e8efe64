// What a voice control or screen reader does to a text field through the accessibility interface (the
// bus's EditableText: setTextContents, insertText, deleteText).
#pragma once

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleInterface>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

namespace velmo::test
{

inline QAccessibleInterface* accessible(QWidget* field)
{
    QAccessible::setActive(true);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(field);
    return face && face->editableTextInterface() && face->textInterface() ? face : nullptr;
}

// What EditableText.setTextContents comes to on the bus: the whole text replaced.
inline void replaceOverAccessibility(QWidget* field, const QString& text)
{
    QAccessibleInterface* face = accessible(field);
    ASSERT_NE(face, nullptr);
    face->editableTextInterface()->replaceText(0, face->textInterface()->characterCount(), text);
}

inline void insertOverAccessibility(QWidget* field, int offset, const QString& text)
{
    QAccessibleInterface* face = accessible(field);
    ASSERT_NE(face, nullptr);
    face->editableTextInterface()->insertText(offset, text);
}

inline void deleteOverAccessibility(QWidget* field, int start, int end)
{
    QAccessibleInterface* face = accessible(field);
    ASSERT_NE(face, nullptr);
    face->editableTextInterface()->deleteText(start, end);
}

} // namespace velmo::test
