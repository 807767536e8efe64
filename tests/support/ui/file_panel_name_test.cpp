// A file panel's name holding a NUL is refused where it was typed: the system would read the name only up to
// it and write or open another file than the one named. The panel says so until the name changes, and
// then takes the name.
#include "common/wait_until.h"
#include "support/ui/file_panel_dialog.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmo;

namespace
{

TEST(FilePanelName, ANameHoldingANulIsRefusedAndSaidUntilTheNameChanges)
{
    const QTemporaryDir dir;
    FilePanelDialog panel(nullptr, QStringLiteral("Export"), dir.path());
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.show();
    auto* field = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    const QString said = noteText(FilePanelNote::nameHoldsNul, {});

    for (const QString& name : {QStringLiteral("na") + QChar(0) + QStringLiteral("me.json"),
                                dir.filePath(QStringLiteral("na")) + QChar(0) + QStringLiteral(".json")}) {
        SCOPED_TRACE(name.toStdString());
        field->setText(name);
        panel.accept();
        EXPECT_FALSE(panel.chosen().has_value());
        EXPECT_TRUE(panel.isVisible());
        EXPECT_EQ(field->accessibleDescription(), said);
    }

    field->setText(QStringLiteral("name.json"));
    EXPECT_EQ(field->accessibleDescription(), QString()) << "withdrawn at the change";
    panel.accept();
    ASSERT_TRUE(test::waitUntil([&] { return panel.chosen().has_value(); }));
    EXPECT_EQ(*panel.chosen(), QDir(dir.path()).filePath(QStringLiteral("name.json")));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << "the panel writes nothing itself";
}

} // namespace
