#include "operating/ui/operating_panel_parts.h"

#include "digital/ui/panel_text.h"
#include "support/ui/style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace velmo::OperatingParts
{

QHBoxLayout* headerRow(const QString& title, const QString& badge)
{
    auto* row = new QHBoxLayout;
    auto* heading = new QLabel(title);
    heading->setObjectName("panelTitle");
    Style::headline(heading);
    row->addWidget(heading);
    row->addStretch(1);
    QLabel* tag = PanelText::small(badge);
    tag->setObjectName("panelBadge");
    tag->setWordWrap(false);
    QFont bold = tag->font();
    bold.setBold(true);
    tag->setFont(bold);
    Style::secondary(tag);
    row->addWidget(tag);
    return row;
}

QLineEdit* field(const QString& prompt, int maximumWidth, const char* objectName)
{
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(prompt);
    edit->setAccessibleName(prompt);
    edit->setMaximumWidth(maximumWidth);
    edit->setMinimumWidth(maximumWidth * 3 / 4);
    edit->setObjectName(objectName);
    return edit;
}

void showFieldText(QLineEdit* field, const QString& text)
{
    if (field->text() != text)
        field->setText(text);
}

} // namespace velmo::OperatingParts
